/*
 * Checks how notices travel from a sender to registered handlers, and how models and controls
 * behave as shared instances. Handlers are registered on a bus under a numeric id, and a send
 * passes the id and an optional payload to them in turn. The handlers write to counters and lists
 * owned by the test, which show who ran and in what order. The model test does the same with views
 * that receive update codes. Each bus is local to its test, while the model and control are
 * reached through Instance() and keep their state between calls.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "FrameworkFixture.h"
#include "framework/BaseModel.h"
#include "framework/BaseView.h"

using namespace Brightvale;

namespace {

// Turns each notice into a line of text, so that one list shows both the order and the content of
// the calls. Receiver A with id 2 and payload 3 writes "A:2:3", and without a payload "A:2". A
// payload must hold an int, or any_cast throws.
struct Recorder {
  std::vector<std::string>* out;
  std::string name;
  void OnNotice(int id, const std::any& payload) {
    out->push_back(name + ":" + std::to_string(id) +
                   (payload.has_value() ? ":" + std::to_string(std::any_cast<int>(payload)) : ""));
  }
};

TEST(NoticeCenter, DispatchFollowsRegistrationOrderAndRemovesTheLastEqualHandler) {
  NoticeCenter bus;
  std::vector<std::string> calls;
  Recorder a{&calls, "A"}, b{&calls, "B"};
  auto ha = NoticeHandler::Of(&a, &Recorder::OnNotice);
  auto hb = NoticeHandler::Of(&b, &Recorder::OnNotice);

  bus.SentNotification(ENotice::Lollipop, 1);  // nobody registered: nothing happens
  EXPECT_TRUE(calls.empty());

  bus.Register(ENotice::Lollipop, ha);
  bus.Register(ENotice::Lollipop, hb);
  // An equal handler may be registered twice and is then called twice, once at each of its places.
  bus.Register(ENotice::Lollipop, ha);
  bus.SentNotification(ENotice::Lollipop, 3);
  EXPECT_EQ(calls, (std::vector<std::string>{"A:2:3", "B:2:3", "A:2:3"}));

  calls.clear();
  // From A, B, A the last A goes, leaving A, B. Dropping the first one would leave B, A and fail
  // the order check below.
  bus.Remove(ENotice::Lollipop, ha);
  bus.SentNotification(ENotice::Lollipop, 4);
  EXPECT_EQ(calls, (std::vector<std::string>{"A:2:4", "B:2:4"}));

  calls.clear();
  bus.Remove(ENotice::Lollipop, ha);
  bus.Remove(ENotice::Lollipop, hb);
  bus.Remove(ENotice::Lollipop, hb);  // not registered any more: no change
  // Enum and plain number address the same list: Lollipop is id 2, as the recorded lines show.
  EXPECT_EQ(bus.HandlerCount(2), 0u);
  bus.SentNotification(ENotice::Lollipop, 5);
  EXPECT_TRUE(calls.empty());
}

TEST(NoticeCenter, DispatchUsesTheSetOfItsStartAndAThrowEndsIt) {
  NoticeCenter bus;
  std::vector<std::string> calls;
  Recorder late{&calls, "late"};
  auto hLate = NoticeHandler::Of(&late, &Recorder::OnNotice);
  int removedCalls = 0;
  // Kept in a variable because the first handler has to name this same handler again when it
  // removes it.
  NoticeHandler removed = NoticeHandler::Make(&removedCalls, 1, [&](int, const std::any&) { ++removedCalls; });
  bus.Register(107, NoticeHandler::Make(&bus, 1, [&](int, const std::any&) {
                 bus.Register(107, hLate);  // registered during dispatch: not called by it
                 bus.Remove(107, removed);  // removed during dispatch: still called by it
               }));
  bus.Register(107, removed);
  // The dispatch works on the two handlers present at its start, so the removed one still runs and
  // the late one does not. Afterwards the list holds the first handler and hLate.
  bus.SentNotification(ENotice::ABData);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(removedCalls, 1);
  // Now hLate runs once. The first handler registers it again during this send, but that second
  // entry has to wait for the next one, so one call is recorded.
  bus.SentNotification(ENotice::ABData);
  EXPECT_EQ(calls.size(), 1u);

  NoticeCenter bus2;
  int after = 0;
  bus2.Register(1, NoticeHandler::Make(&bus2, 1, [](int, const std::any&) { throw std::runtime_error("boom"); }));
  bus2.Register(1, NoticeHandler::Make(&after, 2, [&](int, const std::any&) { ++after; }));
  // The exception reaches the sender, and the handler registered after the throwing one is
  // skipped, so its counter stays 0.
  EXPECT_THROW(bus2.SentNotification(1), std::runtime_error);
  EXPECT_EQ(after, 0);
}

// A component that listens to the bus and is destroyed without removing itself.
class Listener : public Engine::Component {
 public:
  // Points at a counter in the test, which can still be read once the component is gone. It must
  // be set before the first notice, since OnNotice dereferences it unchecked.
  int* hits = nullptr;
  void OnNotice(int, const std::any&) { ++*hits; }
};

TEST(NoticeCenter, ADestroyedTargetIsNeverCalled) {
  Engine::Runtime rt;
  NoticeCenter bus;
  int hits = 0;
  Engine::Node* n = rt.CreateNode("listener");
  auto* l = n->AddComponent<Listener>();
  l->hits = &hits;
  bus.Register(3, NoticeHandler::Of(l, &Listener::OnNotice));
  bus.SentNotification(3);
  EXPECT_EQ(hits, 1);
  n->DestroyImmediate();
  bus.SentNotification(3);
  EXPECT_EQ(hits, 1);
  // Counted after another send, so the test leaves open whether the dead entry goes at destruction
  // or during the dispatch.
  EXPECT_EQ(bus.HandlerCount(3), 0u);

  // Destroyed by an earlier handler of the same dispatch.
  Engine::Node* m = rt.CreateNode("listener2");
  auto* l2 = m->AddComponent<Listener>();
  l2->hits = &hits;
  // This handler is bound to the bus, not to the node it destroys, and is registered first. The
  // listener is therefore alive when the send starts and gone when its turn comes.
  bus.Register(4, NoticeHandler::Make(&bus, 1, [&](int, const std::any&) { m->DestroyImmediate(); }));
  bus.Register(4, NoticeHandler::Of(l2, &Listener::OnNotice));
  bus.SentNotification(4);
  EXPECT_EQ(hits, 1);
}

TEST(Notice, PayloadConstructorsSetOneValue) {
  // The payload is not converted between types: 7 reads as false through GetBool, and the unset
  // quaternion has w = 1 rather than all zeros.
  Notice n(7);
  EXPECT_EQ(n.GetInt(), 7);
  EXPECT_FALSE(n.GetBool());
  EXPECT_EQ(n.GetQuaternion().w, 1.f);
  EXPECT_TRUE(Notice::TRUE.GetBool());
  EXPECT_FALSE(Notice::FALSE.GetBool());
}

// ---- models ----

class CountingView : public Common::GameCore::BaseView {
 public:
  std::vector<int>* codes = nullptr;
  bool throws = false;
  std::string Path() const override { return "UI/None"; }
  Common::GameCore::EViewType ViewType() const override { return Common::GameCore::EViewType::Dialog; }
  void Init() override {}
  void OnShow() override {}
  void UpdateData(int code) override {
    if (throws) throw std::runtime_error("view failed");
    codes->push_back(code);
  }
  void OnClose() override {}
  void OnDestroy() override {}
};

class TestModel : public BaseModel<TestModel> {
 public:
  // Lets the test trigger the update that a real model would send after changing its own data.
  void Change(int code) { DataUpdate(code); }
};

TEST(BaseModel, RegistersOnceShieldsViewsAndSkipsDestroyedOnes) {
  // Instance() returns the same model on every call, so registrations outlive a test unless
  // removed. That is why the test ends by bringing the count back to 0.
  auto& model = TestModel::Instance();
  std::vector<int> codes;
  auto a = std::make_unique<CountingView>();
  auto b = std::make_unique<CountingView>();
  CountingView bad;
  a->codes = b->codes = bad.codes = &codes;
  bad.throws = true;
  model.RegisterDataUpdate(a.get());
  model.RegisterDataUpdate(a.get());
  model.RegisterDataUpdate(nullptr);
  model.RegisterDataUpdate(&bad);
  model.RegisterDataUpdate(b.get());
  // The three are a, bad and b; the repeated a and the null add nothing.
  EXPECT_EQ(model.RegisteredCount(), 3u);

  Engine::Log::Capture log;
  // The failing view stands between a and b, so b getting its code shows that the exception was
  // contained for that one view.
  model.Change(static_cast<int>(ENotice::CoinCount));
  EXPECT_EQ(codes, (std::vector<int>{0, 0}));  // a and b, once each; bad's failure is logged
  EXPECT_TRUE(log.Contains("view failed"));

  codes.clear();
  a.reset();  // destroyed while registered
  model.Change(1);
  EXPECT_EQ(codes, (std::vector<int>{1}));
  model.UnRegisterDataUpdate(&bad);
  model.UnRegisterDataUpdate(b.get());
  // Only bad and b were unregistered by hand, so a count of 0 also shows that the entry of the
  // destroyed a has gone.
  EXPECT_EQ(model.RegisteredCount(), 0u);
}

class TestControl : public BaseControl<TestControl> {
 public:
  int inits = 0;

 protected:
  void Init() override { ++inits; }
};

// Reads the count through two Instance() calls: if Init ran on each access, the second would see
// 2.
TEST(BaseControl, InitRunsOnceOnFirstUse) {
  EXPECT_EQ(TestControl::Instance().inits, 1);
  EXPECT_EQ(TestControl::Instance().inits, 1);
}

}  // namespace
