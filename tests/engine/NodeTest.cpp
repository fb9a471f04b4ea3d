/*
 * Checks the node tree and the life of the behaviours attached to it. The tree tests build nodes
 * by hand and look at names, order and placement. The lifecycle tests use a Runtime, whose Frame
 * starts and updates behaviours, resumes sequences and carries out pending destruction. Recorder
 * writes each hook into a shared log, so the exact order across nodes can be compared. The log is
 * cleared between steps to leave only the calls of the step being checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Runtime.h"
#include "engine/Sequence.h"

using namespace Engine;

namespace {

// Records its lifecycle calls as "<name>.<hook>".
class Recorder : public Behaviour {
 public:
  Recorder(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  // All recorders of a test append to the same list, which is what makes the order between
  // different nodes visible.
  void Note(const char* hook) { log_->push_back(name_ + "." + hook); }
  std::vector<std::string>* log_;
  std::string name_;
};

// The names of the direct children in sibling order; deeper nodes are left out.
std::vector<std::string> Names(const Node& n) {
  std::vector<std::string> out;
  for (auto& c : n.Children()) out.push_back(c->Name());
  return out;
}

}  // namespace

TEST(Node, HierarchyAndSlashPathLookup) {
  Node root("root");
  Node* panel = root.CreateChild("Panel");
  Node* slider = panel->CreateChild("Slider");
  Node* mask = slider->CreateChild("mask");
  Node* fg = mask->CreateChild("fg");
  Node* second = panel->CreateChild("Slider");  // duplicate name: the first one wins

  EXPECT_EQ(root.Find("Panel/Slider/mask/fg"), fg);
  EXPECT_EQ(root.Find("Panel/Slider"), slider);
  EXPECT_EQ(root.Find("Panel/Slider/missing"), nullptr);
  EXPECT_EQ(root.Find("Nope/Slider"), nullptr);
  EXPECT_EQ(root.Find("Panel//Slider/"), slider);  // empty steps are skipped
  EXPECT_EQ(root.FindDeep("fg"), fg);
  // Path starts with the root's own name, while Find starts below the node it is called on, so the
  // two texts are not interchangeable.
  EXPECT_EQ(fg->Path(), "root/Panel/Slider/mask/fg");
  EXPECT_TRUE(fg->IsDescendantOf(panel));
  EXPECT_FALSE(second->IsDescendantOf(slider));
  EXPECT_EQ(panel->Child(1), second);
  EXPECT_EQ(panel->Child(7), nullptr);

  // Detach hands the ownership to the caller. The result must be kept, or mask and its children
  // would be destroyed with it; here they stay usable as a tree of their own.
  auto detached = mask->Detach();
  EXPECT_EQ(detached.get(), mask);
  EXPECT_EQ(mask->Parent(), nullptr);
  EXPECT_EQ(root.Find("Panel/Slider/mask"), nullptr);
  EXPECT_EQ(mask->Find("fg"), fg);
}

TEST(Node, SiblingOrder) {
  Node root("root");
  for (const char* n : {"a", "b", "c", "d"}) root.CreateChild(n);
  Node* c = root.Find("c");
  EXPECT_EQ(c->GetSiblingIndex(), 2);
  c->SetAsFirstSibling();
  EXPECT_EQ(Names(root), (std::vector<std::string>{"c", "a", "b", "d"}));
  c->SetAsLastSibling();
  EXPECT_EQ(Names(root), (std::vector<std::string>{"a", "b", "d", "c"}));
  // The index is the place after the move. Taking "a" out of a, b, d, c leaves b, d, c, and
  // position 2 there lies between "d" and "c".
  root.Find("a")->SetSiblingIndex(2);
  EXPECT_EQ(Names(root), (std::vector<std::string>{"b", "d", "a", "c"}));
  root.AddChild(std::make_unique<Node>("e"), 1);
  EXPECT_EQ(Names(root), (std::vector<std::string>{"b", "e", "d", "a", "c"}));
}

TEST(Node, ReparentKeepingWorldPlacement) {
  Node root("root");
  Node* a = root.CreateChild("a");
  a->localPosition = {10, 0, 0};
  a->localScale = {2, 2, 1};
  Node* child = a->CreateChild("child");
  child->localPosition = {1, 3, 0};
  Node* b = root.CreateChild("b");
  b->localPosition = {-4, 5, 0};
  // With true the child stays where it is in the world. Under "a" it stood at 10 + 2 * 1 = 12 and
  // 0 + 2 * 3 = 6 with scale 2. Under "b", which has no scale of its own, its local position has
  // to become (16, 1) and its local scale 2.
  child->SetParent(b, true);
  EXPECT_EQ(child->Parent(), b);
  Vec3 w = child->WorldPosition();
  EXPECT_FLOAT_EQ(w.x, 12);
  EXPECT_FLOAT_EQ(w.y, 6);
  EXPECT_FLOAT_EQ(child->LossyScale().x, 2);
}

TEST(Node, LifecycleOrderThroughActivationAndDestroy) {
  Runtime rt;
  std::vector<std::string> log;
  Node* parent = rt.CreateNode("parent");
  Node* child = parent->CreateChild("child");
  // Switched off before the behaviour is added, so that adding it doesn't wake it at once as it
  // does on the parent.
  child->SetActive(false);
  parent->AddComponent<Recorder>(&log, "p");
  child->AddComponent<Recorder>(&log, "c");
  // An inactive node's behaviour does not wake until its node becomes active.
  EXPECT_EQ(log, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));

  log.clear();
  rt.Frame();
  rt.Frame();
  // Start comes once, in the first frame and right before the first Update.
  EXPECT_EQ(log, (std::vector<std::string>{"p.Start", "p.Update", "p.Update"}));

  log.clear();
  child->SetActive(true);
  rt.Frame();
  // Activation wakes the behaviour inside SetActive, but Start waits for the frame. It runs when
  // the child's turn comes, after the parent's Update, not in a pass ahead of all updates.
  EXPECT_EQ(log, (std::vector<std::string>{"c.Awake", "c.OnEnable", "p.Update", "c.Start", "c.Update"}));

  log.clear();
  // The child's own flag stays on, but an inactive parent switches off everything below it, parent
  // first, and the frame updates neither.
  parent->SetActive(false);
  rt.Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"p.OnDisable", "c.OnDisable"}));
  log.clear();
  parent->SetActive(true);
  // Awake and Start are not repeated when a node comes back.
  EXPECT_EQ(log, (std::vector<std::string>{"p.OnEnable", "c.OnEnable"}));

  // Destroy is deferred: the frame still runs, the node is gone at its end, children first.
  log.clear();
  // These handles turn empty when their object goes, so they can be asked after the destruction,
  // when the plain pointers may no longer be used.
  Weak<Node> wParent(parent);
  Weak<Node> wChild(child);
  Weak<Recorder> wRec(child->GetComponent<Recorder>());
  parent->Destroy();
  EXPECT_TRUE(wParent);
  EXPECT_TRUE(parent->IsDestroyPending());
  rt.Frame();
  // The log holds no Update, so a node waiting for destruction is skipped in its last frame. Each
  // node is disabled before it is destroyed.
  EXPECT_EQ(log, (std::vector<std::string>{"c.OnDisable", "c.OnDestroy", "p.OnDisable", "p.OnDestroy"}));
  EXPECT_FALSE(wParent);
  EXPECT_FALSE(wChild);
  EXPECT_FALSE(wRec);
  EXPECT_EQ(wParent.Get(), nullptr);
  EXPECT_EQ(rt.FindNode("parent"), nullptr);
}

TEST(Node, DestroyedNodesDoNotUpdateAndNothingRunsAfterOnDestroy) {
  Runtime rt;
  std::vector<std::string> log;
  Node* a = rt.CreateNode("a");
  a->AddComponent<Recorder>(&log, "a");
  rt.Frame();
  log.clear();
  a->Destroy();
  // The second call must not queue the node again, or its hooks would run twice.
  a->Destroy();  // twice is once
  rt.Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
  log.clear();
  rt.Frame();
  EXPECT_TRUE(log.empty());

  // Immediate destruction of a child: OnDestroy is the last thing it hears.
  Node* b = rt.CreateNode("b");
  Node* bc = b->CreateChild("bc");
  bc->AddComponent<Recorder>(&log, "bc");
  log.clear();
  // Takes effect inside the call without a frame, so bc must not be touched afterwards; the check
  // goes through its parent.
  bc->DestroyImmediate();
  EXPECT_EQ(log, (std::vector<std::string>{"bc.OnDisable", "bc.OnDestroy"}));
  EXPECT_EQ(b->ChildCount(), 0u);
}

TEST(Node, DisabledComponentAndRemoval) {
  Runtime rt;
  std::vector<std::string> log;
  Node* n = rt.CreateNode("n");
  auto* r = n->AddComponent<Recorder>(&log, "r");
  // Adding has already run Awake and OnEnable. Disabling before the first frame holds Start back
  // until the behaviour is enabled again, and it then comes before the first Update.
  r->SetEnabled(false);
  rt.Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.OnDisable"}));
  log.clear();
  r->SetEnabled(true);
  rt.Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"r.OnEnable", "r.Start", "r.Update"}));
  log.clear();
  Weak<Recorder> w(r);
  // Removal also acts at once and ends the component, so only the weak handle is asked below.
  n->RemoveComponent(r);
  EXPECT_EQ(log, (std::vector<std::string>{"r.OnDisable", "r.OnDestroy"}));
  EXPECT_FALSE(w);
  EXPECT_EQ(n->GetComponent<Recorder>(), nullptr);
}

TEST(Node, ComponentLookupUpAndDown) {
  Node root("root");
  std::vector<std::string> log;
  Node* a = root.CreateChild("a");
  Node* b = a->CreateChild("b");
  auto* rb = b->AddComponent<Recorder>(&log, "b");
  EXPECT_EQ(root.GetComponentInChildren<Recorder>(), rb);
  // The search upwards begins at the node itself, so b finds its own component. It never looks
  // down, so a finds nothing.
  EXPECT_EQ(b->GetComponentInParent<Recorder>(), rb);
  EXPECT_EQ(a->GetComponentInParent<Recorder>(), nullptr);
  a->SetActive(false);
  // The search downwards passes over inactive nodes unless true is given. Here b is inactive only
  // through its parent.
  EXPECT_EQ(root.GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_EQ(root.GetComponentInChildren<Recorder>(true), rb);
  std::vector<Recorder*> all;
  root.GetComponentsInChildren(all, true);
  EXPECT_EQ(all.size(), 1u);
}

namespace {
// An endless sequence that counts the frames it is resumed in. It waits before counting, so
// starting it adds nothing. It ends only when it is dropped from outside, and the counter must
// stay valid until then.
Sequence Ticker(int* ticks) {
  for (;;) {
    co_await NextFrame();
    ++*ticks;
  }
}
}  // namespace

// Destroying the parent must silence the child at once, although the child's own Destroy was never
// called. Both its Update and its sequence are watched, since the two are run separately.
TEST(Node, NothingBelowADestroyedNodeRunsInTheRestOfTheFrame) {
  Runtime rt;
  std::vector<std::string> log;
  Node* parent = rt.CreateNode("parent");
  Node* child = parent->CreateChild("child");
  child->AddComponent<Recorder>(&log, "c");
  int ticks = 0;
  StartSequence(child, Ticker(&ticks));
  rt.Frame();
  rt.Frame();
  EXPECT_EQ(ticks, 2);
  log.clear();
  parent->Destroy();
  // The nodes still exist when this frame begins. Without a look at the parents the child would
  // tick a third time and log one more Update.
  rt.Frame();
  EXPECT_EQ(ticks, 2);  // the child's sequence no longer resumes
  EXPECT_EQ(log, (std::vector<std::string>{"c.OnDisable", "c.OnDestroy"}));
  // The sequence is removed along with its node, not merely paused.
  EXPECT_EQ(rt.Sequences().Count(), 0u);
  rt.Frame();
  EXPECT_EQ(ticks, 2);
}
