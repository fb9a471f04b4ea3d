#include <cstdint>
#include <string>

#include "app/Scenes.h"
#include "economy/DailyRewardControl.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Runtime.h"
#include "flow/LevelScene.h"
#include "framework/TimeMgr.h"
#include "framework/TimeUtil.h"
#include "framework/Timers.h"
#include "network/HttpHelper.h"
#include "network/TimeHttpClient.h"

namespace App {
namespace {

using Common::GameCore::TimeMgr;
using Common::GameCore::TimeUtil;

// Asks the time service until it answers, anchors the game clock on its answer, then opens the
// calendar. The calendar's rules and its countdown read the game clock, so nothing opens before.
class DailyDoor final : public Engine::Behaviour {
 public:
  void Start() override { Ask(); }

 private:
  void Ask() {
    auto life = LifeToken();
    Network::WebTime::TimeHttpClient::Instance().RequestNetWorkTime([this, life](bool ok, int64_t serverMs) {
      if (life.expired()) return;
      if (!ok) {
        Engine::Log::Warning("daily door: the time service did not answer; asking again in 1 s");
        Common::GameCore::WaitForSeconds(1, [this, life] {
          if (!life.expired()) Ask();
        });
        return;
      }
      TimeMgr::Instance().SyncTime(TimeUtil::ToDateTime(serverMs).ToLocal());
      // The calendar's payouts are signed requests: their stamps follow the service's clock.
      Network::HttpClient::HttpHelper::AnchorTimeStamps(serverMs);
      Engine::Log::Info("daily door: game clock at " + TimeMgr::Instance().NowTime().ToString());
      Brightvale::DailyRewardControl::Instance().OpenCalendar();
    });
  }
};

}  // namespace

std::string RegisterDailyDoor(Engine::Runtime& rt) {
  rt.RegisterScene("DailyDoor", [](Engine::Node& root) {
    Tilecraft::Game::Scenes::BuildLevelScene(root);
    root.CreateChild("DailyDoor")->AddComponent<DailyDoor>();
  });
  return "DailyDoor";
}

}  // namespace App
