// Template factories of the engine's render and UI components.
#include "engine/Template.h"

namespace Engine {

void RegisterEngineComponents(TemplateRegistry& registry) { (void)registry; }

}  // namespace Engine
