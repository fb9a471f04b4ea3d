// Registers the framework's behaviours with the template registry under their class names
// ("UIButton", "UIBlank", "TextArch", "TextSpacing", "DontDestroyBehaviour", "MeshRendererSorting",
// "ShaderEditor", "BackgroundMusic", "PlaySound", "CameraAdapter"), and the 9-slice borders of
// the UI kit sprites (docs/ui-art.md). Call once at start, before any template is built.
#pragma once

namespace Engine {
class TemplateRegistry;
}

namespace Common::GameCore {

void RegisterFrameworkComponents(Engine::TemplateRegistry& registry);
void RegisterUiKitBorders();

}  // namespace Common::GameCore
