#include "app/StartupScenes.h"

#include "app/LoadingView.h"
#include "economy/CommonPrefsMgr.h"
#include "economy/ViewControl.h"
#include "engine/Device.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "framework/AppFace.h"
#include "framework/TimeUtil.h"
#include "framework/UIMgr.h"
#include "host/GameToPlatform.h"
#include "host/Statistic.h"

namespace Common::GameCore {

std::function<void()> InitMgr::afterRecordClean;

void InitMgr::Awake() {
  if (auto* rt = Engine::Runtime::Current()) rt->SetTargetFrameRate(60);
}

void InitMgr::Start() {
  auto& prefs = Common::CommonPrefsMgr::Instance();
  std::string device = Engine::Device::DeviceId();
  std::string stored = prefs.DeviceUniqueIdentifier();
  if (!stored.empty() && !Engine::Device::IsDeviceId(stored)) {
    // Damage, not another device's records: nothing is erased for it.
    Engine::Log::Warning("the stored device identifier (" + std::to_string(stored.size()) +
                         " characters) is not a device id; treated as absent");
    stored.clear();
  } else if (!stored.empty() && stored != device && Engine::Device::DeviceIdWasDamaged() &&
             Engine::Device::RestoreDeviceId(stored)) {
    // This device's id file was damaged and a new id made: the records' own copy of the id mends
    // it, so a broken file beside the store does not erase the player's progress.
    Engine::Log::Warning("the device id file was damaged; the id the records were written under is kept");
    device = stored;
  }
  if (stored.empty()) {
    prefs.SetDeviceUniqueIdentifier(device);
  } else if (stored != device) {
    // A store copied from another device: its progress is not this player's.
    std::string firstRun = TimeUtil::ToDateTime(prefs.FirstRunLocalTimestamp()).ToString();
    Common::AppFace::Instance().Upload(std::string(Brightvale::Statistic::AllLocalRecordClean), firstRun, "", "");
    Engine::Log::Warning("the stored records belong to another device; they are erased");
    prefs.CleanRecord();
    prefs.SetDeviceUniqueIdentifier(device);
    if (afterRecordClean) afterRecordClean();
  }
  if (prefs.VersionCodeForFirstInstall() == -1)
    prefs.SetVersionCodeForFirstInstall(Common::AppFace::Instance().GetVersionCode());
  if (prefs.FirstRunLocalTimestamp() == -1)
    prefs.SetFirstRunLocalTimestamp(TimeUtil::ToTimeStamp(TimeUtil::LocalNow()));
  Engine::Runtime::Current()->LoadScene(Brightvale::Splash::SplashMgr::kSceneName);
}

}  // namespace Common::GameCore

namespace Brightvale::Splash {

bool SplashMgr::seedFromClock = true;
std::function<void()> SplashMgr::installInterfaces;
bool SplashMgr::started_ = false;

void SplashMgr::Start() {
  if (started_) return;
  started_ = true;
  if (seedFromClock)
    Engine::Random::SeedShared(static_cast<uint64_t>(Common::GameCore::TimeUtil::LocalNow().Millisecond()));
  Statistic::Upload(Statistic::Enter(), "", "");
  GameToPlatform::EnterGame();
  // OpenViewWhenReady may have wrapped this hook, so one call can also post the requested reward
  // view.
  if (installInterfaces) installInterfaces();
  ViewControl::Instance();  // the dialog sounds from the first view on
  Common::GameCore::UIMgr::Instance()->GetView<LoadingView>().Open();
}

}  // namespace Brightvale::Splash
