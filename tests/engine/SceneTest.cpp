/*
 * Checks when scenes are swapped and in what order components hear about it. Each registered scene
 * is a function that fills a root node, and the probes it adds write their callbacks into one
 * shared log that the tests compare. A load is only a request until the end of a frame: the old
 * scene is then destroyed and the new one wakes, and its Start calls follow in the next frame. The
 * last test covers focus listeners and needs no scenes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Runtime.h"

using namespace Engine;

namespace {

// Writes its callbacks to a log it does not own, so the log must outlive the node that carries the
// probe.
class Probe : public Behaviour {
 public:
  Probe(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  void Awake() override { log_->push_back(name_ + ".Awake"); }
  void Start() override { log_->push_back(name_ + ".Start"); }
  void OnDestroy() override { log_->push_back(name_ + ".OnDestroy"); }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

// Ends the frame's Update by asking for a scene change, then checks it is still there.
class Switcher : public Behaviour {
 public:
  explicit Switcher(bool* stillHereAfterLoad) : flag_(stillHereAfterLoad) {}
  void Update() override {
    // Only records the request. Were the swap done here, the node running this Update would be
    // destroyed under it.
    Runtime::Current()->LoadScene("B");
    *flag_ = Runtime::Current()->FindNode("a") != nullptr;
  }

 private:
  bool* flag_;
};

struct SceneFixture : ::testing::Test {
  std::vector<std::string> log;  // before rt: the runtime's teardown still writes to it
  Runtime rt;
  void SetUp() override {
    // The builder runs anew on each load of the scene, so loading A twice gives two different
    // nodes named a.
    rt.RegisterScene("A", [this](Node& root) { root.CreateChild("a")->AddComponent<Probe>(&log, "a"); });
    rt.RegisterScene("B", [this](Node& root) { root.CreateChild("b")->AddComponent<Probe>(&log, "b"); });
  }
};

}  // namespace

TEST_F(SceneFixture, LoadSceneSwapsAtTheEndOfTheFrame) {
  std::vector<std::string> loaded;
  rt.AddSceneLoadedListener([&](const std::string& name) { loaded.push_back(name); });
  rt.LoadScene("A");
  EXPECT_EQ(rt.FindNode("a"), nullptr);  // not yet
  rt.Frame();
  ASSERT_NE(rt.FindNode("a"), nullptr);
  EXPECT_EQ(rt.ActiveSceneName(), "A");
  EXPECT_EQ(loaded, (std::vector<std::string>{"A"}));

  bool stillHere = false;
  rt.FindNode("a")->AddComponent<Switcher>(&stillHere);
  // a woke in the previous frame, so its Awake is dropped here and its Start is still to come.
  log.clear();
  rt.Frame();
  EXPECT_TRUE(stillHere);  // the old scene lives through the rest of the frame
  EXPECT_EQ(rt.FindNode("a"), nullptr);
  EXPECT_NE(rt.FindNode("b"), nullptr);
  // a started in this frame, before the swap.
  EXPECT_EQ(log, (std::vector<std::string>{"a.Start", "a.OnDestroy", "b.Awake"}));
  rt.Frame();
  EXPECT_EQ(log.back(), "b.Start");
  EXPECT_EQ(loaded, (std::vector<std::string>{"A", "B"}));
}

TEST_F(SceneFixture, PersistentNodesSurviveSceneChanges) {
  rt.LoadScene("A");
  rt.Frame();
  // Created while A is active, so without DontDestroyOnLoad it would go with that scene.
  Node* keeper = rt.CreateNode("keeper");
  keeper->AddComponent<Probe>(&log, "keeper");
  keeper->DontDestroyOnLoad();
  Node* nested = rt.FindNode("a")->CreateChild("nested");
  {
    // The block ends the capture once the message has been checked.
    Log::Capture cap;
    nested->DontDestroyOnLoad();  // only top-level nodes can be kept
    EXPECT_TRUE(cap.Contains("DontDestroyOnLoad"));
  }
  // The weak handle shows that the node itself lived on; a raw pointer cannot tell whether its
  // target was destroyed.
  Weak<Node> wKeeper(keeper);
  rt.LoadScene("B");
  rt.Frame();
  rt.LoadScene("A");
  rt.Frame();
  EXPECT_TRUE(wKeeper);
  EXPECT_EQ(rt.FindNode("keeper"), keeper);
  EXPECT_EQ(std::count(log.begin(), log.end(), "keeper.OnDestroy"), 0);
  // Two more scene loads must not start it again.
  EXPECT_EQ(std::count(log.begin(), log.end(), "keeper.Start"), 1);
}

TEST_F(SceneFixture, LoadSceneAsyncHoldsActivationUntilAllowed) {
  rt.LoadScene("A");
  rt.Frame();
  // A second frame lets a's Start run, so that it cannot show up in the log after the clear.
  rt.Frame();
  log.clear();
  AsyncSceneLoad* load = rt.LoadSceneAsync("B");
  ASSERT_NE(load, nullptr);
  for (int i = 0; i < 30; ++i) rt.Frame();
  // Built but held: nothing of it woke, the old scene still runs.
  EXPECT_FLOAT_EQ(load->progress, 0.9f);
  EXPECT_FALSE(load->isDone);
  EXPECT_NE(rt.FindNode("a"), nullptr);
  EXPECT_EQ(rt.FindNode("b"), nullptr);
  EXPECT_TRUE(log.empty());
  load->allowSceneActivation = true;
  // Setting the flag changes nothing by itself; the swap waits for the end of the next frame.
  EXPECT_FALSE(load->isDone);
  rt.Frame();
  EXPECT_TRUE(load->isDone);
  EXPECT_FLOAT_EQ(load->progress, 1.f);
  EXPECT_EQ(rt.ActiveSceneName(), "B");
  EXPECT_EQ(rt.FindNode("a"), nullptr);
  EXPECT_NE(rt.FindNode("b"), nullptr);
  // b.Start is absent because b woke at the end of this frame.
  EXPECT_EQ(log, (std::vector<std::string>{"a.OnDestroy", "b.Awake"}));
}

TEST_F(SceneFixture, UnknownSceneIsALoggedMiss) {
  rt.LoadScene("A");
  rt.Frame();
  Log::Capture cap;
  rt.LoadScene("Nowhere");
  rt.Frame();
  EXPECT_TRUE(cap.Contains("Nowhere"));
  EXPECT_EQ(rt.ActiveSceneName(), "A");
  EXPECT_NE(rt.FindNode("a"), nullptr);
  AsyncSceneLoad* load = rt.LoadSceneAsync("Elsewhere");
  // Even an unknown name gives an object, so a caller can set allowSceneActivation without a null
  // check.
  ASSERT_NE(load, nullptr);
  EXPECT_TRUE(cap.Contains("Elsewhere"));
  load->allowSceneActivation = true;
  rt.Frame();
  EXPECT_EQ(rt.ActiveSceneName(), "A");
}

TEST(Focus, ListenersHearOnlyChangesOfFocus) {
  Engine::Runtime rt;
  std::vector<bool> heard;
  int id = rt.AddFocusListener([&](bool f) { heard.push_back(f); });
  rt.NotifyFocus(true);  // already focused: nothing
  rt.NotifyFocus(false);
  rt.NotifyFocus(false);
  rt.NotifyFocus(true);
  // Removed before the last change, so the final loss of focus is not heard, yet HasFocus still
  // follows it.
  rt.RemoveFocusListener(id);
  rt.NotifyFocus(false);
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
  EXPECT_FALSE(rt.HasFocus());
}
