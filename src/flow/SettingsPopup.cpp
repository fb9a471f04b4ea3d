/*
 * Shows and changes the sound, music and motion switches and the two volumes. Awake finds the
 * nodes, wires the buttons and writes the fixed captions; Start reads the current settings into
 * the switches and bars. A press takes effect at once: the handler updates the picture and passes
 * the value on, so there is no apply step and Close has nothing to save.
 */
#include "flow/SettingsPopup.h"

#include <algorithm>
#include <cmath>

#include "economy/SmallDialogs.h"
#include "engine/Image.h"
#include "engine/Store.h"
#include "engine/Text.h"
#include "flow/LevelScene.h"
#include "framework/AudioMgr.h"
#include "framework/ConfigMgr.h"
#include "framework/Settings.h"
#include "framework/SoundManager.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"
#include "framework/Utils.h"
#include "host/Statistic.h"

namespace Tilecraft::Game::Scenes {

using Brightvale::UIButton;
using ::Common::GameCore::ConfigMgr;

namespace {

// Gives null for a missing node as well as for a node without the component, and the callers skip
// it. The root itself must not be null.
UIButton* ButtonAt(Engine::Node* root, const char* path) {
  Engine::Node* n = root->Find(path);
  return n ? n->GetComponent<UIButton>() : nullptr;
}

Engine::Text* TextAt(Engine::Node* root, const char* path) {
  Engine::Node* n = root->Find(path);
  return n ? n->GetComponent<Engine::Text>() : nullptr;
}

// The tag only makes the text a link. The press is handled by the UIButton on the same node, wired
// in Awake, so the href needs no target.
std::string Link(const std::string& key) { return "<a href=0>" + ConfigMgr::Instance().GetMessage(key) + "</a>"; }

}  // namespace

void SettingsToggle::Set(bool on) {
  // Recorded before the node check, because the click handlers work out the next state from isOn
  // and not from what is visible.
  isOn = on;
  if (!node) return;
  if (Engine::Node* n = node->Find("On")) n->SetActive(on);
  if (Engine::Node* n = node->Find("Off")) n->SetActive(!on);
}

void SettingsLevel::Show() {
  if (fill) fill->fillAmount = Engine::Audio::GroupVolume(group);
}

// A volume of 0.74 counts as 7 tenths, so up gives 0.8 and down gives 0.6. At full volume up gives
// 11, which is clamped to 10 and changes nothing.
void SettingsLevel::Step(int direction) {
  // Whole tenths, so ten presses go from silent to full whatever the level was.
  const float tenths = std::round(Engine::Audio::GroupVolume(group) * 10) + static_cast<float>(direction);
  Engine::Audio::SetGroupVolume(group, std::clamp(tenths, 0.f, 10.f) / 10);
  // Redraws from the group's volume instead of the computed value, so the bar shows what the audio
  // engine holds.
  Show();
}

void SettingsPopup::Awake() {
  Engine::Node* root = GetNode();
  soundToggle.node = root->Find("Frame/Body/Sound");
  musicToggle.node = root->Find("Frame/Body/Music");
  motionToggle.node = root->Find("Frame/Body/Motion");
  title = TextAt(root, "Frame/Header/Title");
  term = TextAt(root, "Frame/Body/Term");
  privacy = TextAt(root, "Frame/Body/Privacy");
  // isOn is read when the button is pressed, not when it is wired, so each press asks for the
  // opposite of the current state.
  if (auto* b = ButtonAt(root, "Frame/Body/Sound")) b->OnClick([this](UIButton&) { OnSoundToggle(!soundToggle.isOn); });
  if (auto* b = ButtonAt(root, "Frame/Body/Music")) b->OnClick([this](UIButton&) { OnMusicToggle(!musicToggle.isOn); });
  if (auto* b = ButtonAt(root, "Frame/Body/Motion"))
    b->OnClick([this](UIButton&) { OnMotionToggle(!motionToggle.isOn); });
  // One pass wires a whole volume row, with node names built from the base name: "MusicVolume"
  // gives "MusicVolumeBar/fg", "MusicVolumeDown", "MusicVolumeUp" and "MusicVolumeLabel". The
  // handlers keep a pointer to the member, so the popup must outlive them.
  for (auto [level, name] : {std::pair{&musicLevel, "MusicVolume"}, std::pair{&soundLevel, "SoundVolume"}}) {
    const std::string row = std::string("Frame/Body/") + name;
    if (Engine::Node* fg = root->Find(row + "Bar/fg")) level->fill = fg->GetComponent<Engine::Image>();
    if (auto* b = ButtonAt(root, (row + "Down").c_str())) b->OnClick([level](UIButton&) { level->Step(-1); });
    if (auto* b = ButtonAt(root, (row + "Up").c_str())) b->OnClick([level](UIButton&) { level->Step(1); });
    if (auto* t = TextAt(root, (row + "Label").c_str()))
      t->text =
          ConfigMgr::Instance().GetMessage(level == &musicLevel ? "setting_music_volume" : "setting_sound_volume");
  }
  if (auto* b = ButtonAt(root, "Frame/Body/btn_help")) b->OnClick([this](UIButton&) { OnHelpButtonPressed(); });
  if (auto* b = ButtonAt(root, "Frame/Body/Term")) b->OnClick([this](UIButton&) { OnTermsButtonPressed(); });
  if (auto* b = ButtonAt(root, "Frame/Body/Privacy")) b->OnClick([this](UIButton&) { OnPrivacyButtonPressed(); });
  if (auto* b = ButtonAt(root, "Frame/btn_close")) b->OnClick([this](UIButton&) { Close(); });
  auto& messages = ConfigMgr::Instance();
  if (auto* t = TextAt(root, "Frame/Body/SoundLabel")) t->text = messages.GetMessage("setting_sound");
  if (auto* t = TextAt(root, "Frame/Body/MusicLabel")) t->text = messages.GetMessage("setting_music");
  if (auto* t = TextAt(root, "Frame/Body/MotionLabel")) t->text = messages.GetMessage("setting_motion");
  if (auto* t = TextAt(root, "Frame/Body/btn_help/Label")) t->text = messages.GetMessage("setting_help");
}

void SettingsPopup::Start() {
  auto& store = Engine::Store::Shared();
  // A setting that was never stored counts as on; a stored value other than 1 shows as off.
  soundToggle.Set(store.GetInt("sound_enabled", 1) == 1);
  musicToggle.Set(store.GetInt("music_enabled", 1) == 1);
  // The switch says "motion" while the setting says "reduced", so the value is inverted here and
  // again in OnMotionToggle.
  motionToggle.Set(!::Common::GameCore::Motion::Reduced());
  musicLevel.Show();
  soundLevel.Show();
  if (title) title->text = ConfigMgr::Instance().GetMessage("setting_title");
  if (term) term->text = Link("setting_term_use");
  if (privacy) privacy->text = Link("setting_privacy");
  Brightvale::Statistic::Upload(Brightvale::Statistic::SubUiShow(), "",
                                std::string(Brightvale::Name(Brightvale::SubUiTabType::SettingDialog)));
}

void SettingsPopup::OnSoundToggle(bool on) {
  soundToggle.Set(on);
  // SoundManager and AudioMgr each take the setting, so both have to be told or they would
  // disagree. OnMusicToggle does the same for music.
  Tilecraft::Core::SoundManager::Instance().SetSoundEnabled(on);
  ::Common::GameCore::AudioMgr::Instance().SetSoundOn(on);
}

void SettingsPopup::OnMusicToggle(bool on) {
  musicToggle.Set(on);
  Tilecraft::Core::SoundManager::Instance().SetMusicEnabled(on);
  ::Common::GameCore::AudioMgr::Instance().SetMusicOn(on);
}

void SettingsPopup::OnMotionToggle(bool on) {
  motionToggle.Set(on);
  ::Common::GameCore::Motion::SetReduced(!on);
}

void SettingsPopup::OnHelpButtonPressed() {
  // Without a UIMgr the press does nothing.
  if (auto* ui = ::Common::GameCore::UIMgr::Instance()) ui->GetView<Brightvale::HelpDialog>().Open();
}

void SettingsPopup::OnTermsButtonPressed() { Brightvale::Utils::TermsOfUse(); }
void SettingsPopup::OnPrivacyButtonPressed() { Brightvale::Utils::PricacyPolicy(); }

void SettingsPopup::Close() {
  // With a LevelScene the popup is closed through the scene; elsewhere its node is destroyed
  // directly. This object is a component of that node, so no member may be used after either call.
  if (LevelScene::Instance)
    LevelScene::Instance->ClosePopup(GetNode());
  else
    GetNode()->Destroy();
}

}  // namespace Tilecraft::Game::Scenes
