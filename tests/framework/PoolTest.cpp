/*
 * Checks that objects built from a template are reused instead of rebuilt. One test goes through
 * the resource manager, which finds the pool by path, lends objects to a parent node and takes
 * them back by hand or after a time. The other drives a pool directly in both of its hiding modes.
 * Returned objects are recognised by pointer, by parent and by how they are hidden, and the
 * runtime must be advanced for timers and delayed destruction to take effect.
 */
#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "engine/CanvasGroup.h"
#include "engine/Log.h"
#include "framework/ObjectPool.h"
#include "framework/ResMgr.h"

using namespace Common::GameCore;

namespace {

class PoolTest : public fwtest::FrameworkTest {
 protected:
  void SetUp() override {
    fwtest::FrameworkTest::SetUp();
    // The small template that both tests take their objects from.
    WriteContent("Fx/Star.json", R"({"name":"Star","children":[{"name":"Glow"}]})");
  }
};

TEST_F(PoolTest, PoolByPathReusesARecycledObjectAndReturnsTimedOnes) {
  auto& res = ResMgr::Instance();
  Engine::Node* parent = Rt().CreateNode("parent");
  Engine::Node* a = res.GetObjectFromPool("Fx/Star", parent);
  Engine::Node* b = res.GetObjectFromPool("Fx/Star", parent);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  ObjectPool* pool = res.GetPool("Fx/Star");
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->Objects().size(), 2u);
  EXPECT_EQ(a->Parent(), parent);
  EXPECT_TRUE(a->ActiveSelf());
  // Idle objects hang under "pool_container", which itself hangs under "pool".
  EXPECT_EQ(Rt().FindNode("pool"), pool->Parent()->Parent());
  EXPECT_EQ(pool->Parent()->Name(), "pool_container");

  res.RecycleObject(a);
  EXPECT_FALSE(a->ActiveSelf());
  EXPECT_EQ(a->Parent(), pool->Parent());
  EXPECT_EQ(res.GetObjectFromPool("Fx/Star", parent), a);

  // Both a and b are out, so this is another object. With a time of 1.5 s it is still out at 1.4 s
  // and back in the pool at 1.6 s.
  Engine::Node* timed = res.GetObjectFromPool("Fx/Star", parent, 1.5f);
  Rt().RunFor(1.4);
  EXPECT_EQ(timed->Parent(), parent);
  Rt().RunFor(0.2);
  EXPECT_EQ(timed->Parent(), pool->Parent());
  EXPECT_TRUE(timed->GetComponent<PoolObject>()->isInPool);

  // Taken again before its time ran out and returned by hand: the old timer is gone.
  Engine::Node* again = res.GetObjectFromPool("Fx/Star", parent, 1.0f);
  res.RecycleObject(again);
  Engine::Node* kept = res.GetObjectFromPool("Fx/Star", parent);
  EXPECT_EQ(kept, again);
  // Runs past the 1.0 s of the earlier loan. A timer that survived the return by hand would pull
  // the object away from its new user here.
  Rt().RunFor(2.0);
  EXPECT_EQ(kept->Parent(), parent);

  Engine::Log::Capture log;
  EXPECT_EQ(res.GetObjectFromPool("Fx/Missing", parent), nullptr);
  EXPECT_TRUE(log.Contains("Fx/Missing"));
  Engine::Node* loose = Rt().CreateNode("loose");
  res.RecycleObject(loose);  // no pool: destroyed
  // The node is gone only after a frame has run, so the lookup has to wait for one.
  Rt().Frame();
  EXPECT_EQ(Rt().FindNode("loose"), nullptr);
}

TEST_F(PoolTest, BothBehavioursHideAndShowTheirWay) {
  Engine::Node* holder = ObjectPool::CreatePoolContainer(Rt().CreateNode("c"), "holder");
  EXPECT_FALSE(holder->ActiveSelf());
  for (PoolBehaviour mode : {PoolBehaviour::Deactivate, PoolBehaviour::CanvasGroup}) {
    SCOPED_TRACE(static_cast<int>(mode));
    ObjectPool pool("Fx/Star", 2, holder, mode);
    EXPECT_EQ(pool.Objects().size(), 2u);
    // Starts as true so that the check for false proves GetObject wrote the flag.
    bool created = true;
    Engine::Node* target = Rt().CreateNode("target");
    Engine::Node* o = pool.GetObject(target, created);
    EXPECT_FALSE(created);
    EXPECT_EQ(o, pool.Objects()[0]);  // first in list order
    auto* group = o->GetComponent<Engine::CanvasGroup>();
    if (mode == PoolBehaviour::CanvasGroup) {
      ASSERT_NE(group, nullptr);
      EXPECT_EQ(group->alpha, 1.f);
      pool.ReturnObjectToPool(o);
      // In this mode the node stays active and is hidden by zero alpha, with input switched off as
      // well so that it can't catch clicks.
      EXPECT_TRUE(o->ActiveSelf());
      EXPECT_EQ(group->alpha, 0.f);
      EXPECT_FALSE(group->interactable);
      EXPECT_FALSE(group->blocksRaycasts);
    } else {
      EXPECT_TRUE(o->ActiveSelf());
      pool.ReturnObjectToPool(o);
      EXPECT_FALSE(o->ActiveSelf());
    }
    pool.GetObject(target);
    pool.GetObject(target);
    pool.GetObject(target, created);
    // The pool holds two idle objects here, so the first two requests use them up and the third
    // has to build one, giving the target three children.
    EXPECT_TRUE(created);
    EXPECT_EQ(target->ChildCount(), 3u);
    pool.ReturnChildObjectsToPool(target);
    EXPECT_EQ(target->ChildCount(), 0u);

    Engine::Log::Capture log;
    Engine::Node* stranger = Rt().CreateNode("stranger");
    pool.ReturnObjectToPool(stranger);
    EXPECT_TRUE(log.Contains("belongs to no pool"));
    // The holder serves both passes of the loop, so each pass clears away its objects before the
    // next pool is made under it.
    pool.DestroyAllObjects();
    Rt().Frame();
    EXPECT_TRUE(pool.Objects().empty());
  }
}

}  // namespace
