// Small framework behaviours: the dialog input blocker, a manual wait for timed sequences, and
// three one-liners for scenes.
#pragma once

#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "engine/Graphic.h"
#include "engine/Node.h"
#include "engine/Sequence.h"

namespace Brightvale {

// Draws nothing, takes part in hit-testing: swallows touches (the dialog blank).
class UIBlank : public Engine::RaycastArea {};

// A wait condition: a sequence awaiting Wait() resumes once Finish() was called.
//
//   InterruptOperation op;  op.Waiting();  ... co_await op.Wait(); ...  op.Finish();
class InterruptOperation {
 public:
  void Waiting() { *keepWaiting_ = true; }
  void Finish() { *keepWaiting_ = false; }
  bool keepWaiting() const { return *keepWaiting_; }
  // The awaitable; it shares the flag, so it stays valid even if the operation object goes first.
  Engine::WaitWhile Wait() const {
    auto flag = keepWaiting_;
    return Engine::WaitWhile([flag] { return *flag; });
  }

 private:
  std::shared_ptr<bool> keepWaiting_ = std::make_shared<bool>(true);
};

// Its node survives scene changes.
class DontDestroyBehaviour : public Engine::Behaviour {
 public:
  void Awake() override;
};

// Sets the sorting order of the node's world renderers (sprites, particles) when it starts.
class MeshRendererSorting : public Engine::Behaviour {
 public:
  int sortingOrder = 100;
  void Start() override;
  void ReadTemplate(const nlohmann::json& fields);
};

// Writes its colour into the node's image every frame (the animated light sweep of some panels).
// Texture offsets have no counterpart in our renderer; main_tex_offset is kept for content only.
class ShaderEditor : public Engine::Behaviour {
 public:
  Engine::Color main_color = Engine::Color::White();
  Engine::Vec2 main_tex_offset;
  void Update() override;
  void ReadTemplate(const nlohmann::json& fields);
};

}  // namespace Brightvale
