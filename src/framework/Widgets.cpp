/*
 * Implements small scene behaviours that pass template values on to their node or its renderers.
 */
#include "framework/Widgets.h"

#include <nlohmann/json.hpp>

#include "engine/Image.h"
#include "engine/ParticleEmitter.h"
#include "engine/SpriteRenderer.h"
#include "engine/Template.h"

namespace Brightvale {

void DontDestroyBehaviour::Awake() {
  // Only a node at the top of a scene can be moved to the persistent root.
  Engine::Node* n = GetNode();
  // True for a direct child of the scene root; the root itself and deeper nodes are left alone.
  if (n->Parent() && !n->Parent()->Parent()) n->DontDestroyOnLoad();
}

// The order is copied once, so later changes to sortingOrder have no effect.
void MeshRendererSorting::Start() {
  if (auto* s = GetNode()->GetComponent<Engine::SpriteRenderer>()) s->sortingOrder = sortingOrder;
  if (auto* p = GetNode()->GetComponent<Engine::ParticleEmitter>()) p->sortingOrder = sortingOrder;
}

void MeshRendererSorting::ReadTemplate(const nlohmann::json& f) {
  Engine::TemplateFields::Read(f, "sortingOrder", sortingOrder);
}

void ShaderEditor::Update() {
  // Overwrites a colour set directly on the image.
  if (auto* img = GetNode()->GetComponent<Engine::Image>()) img->color = main_color;
}

void ShaderEditor::ReadTemplate(const nlohmann::json& f) {
  Engine::TemplateFields::Read(f, "main_color", main_color);
  Engine::TemplateFields::Read(f, "main_tex_offset", main_tex_offset);
}

}  // namespace Brightvale
