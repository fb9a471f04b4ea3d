/*
 * The text and button helpers look up a node by its path under "Panel" and do nothing when it is
 * missing, so a template may leave parts out. Leaving the scene is different: it falls back to a
 * default fade, so the player still gets away.
 */
#include "flow/StandInDialog.h"

#include "engine/Text.h"
#include "flow/Transition.h"
#include "framework/ConfigMgr.h"
#include "framework/UIButton.h"

namespace Tilecraft::Game::Scenes {

void StandInDialog::OnShow() {
  if (auto tab = Tab())
    Brightvale::Statistic::Upload(Brightvale::Statistic::SubUiShow(), "", std::string(Brightvale::Name(*tab)));
}

void StandInDialog::SetMessage(const std::string& path, const std::string& key) {
  SetText(path, ::Common::GameCore::ConfigMgr::Instance().GetMessage(key));
}

void StandInDialog::SetText(const std::string& path, const std::string& text) {
  if (auto* t = Find<Engine::Text>("Panel/" + path)) t->text = text;
}

void StandInDialog::OnButton(const std::string& path, std::function<void()> action) {
  if (auto* b = Find<Brightvale::UIButton>("Panel/" + path))
    b->OnClick([action = std::move(action)](Brightvale::UIButton&) { action(); });
}

void StandInDialog::LeaveTo(const std::string& path, const std::string& scene) {
  Engine::Node* n = root() ? root()->Find("Panel/" + path) : nullptr;
  // With this component the scene set in the template wins; the scene argument counts only without
  // it.
  if (auto* t = n ? n->GetComponent<Core::SceneTransition>() : nullptr) {
    t->PerformTransition();
    return;
  }
  Core::Transition::LoadLevel(scene, 1, Engine::Color::Black());
}

}  // namespace Tilecraft::Game::Scenes
