/*
 * Passes an A/B test id to the host for its data.
 */
#include "economy/BaseABConfig.h"

#include "host/GameToPlatform.h"

namespace Brightvale {

std::string HostABData(int id) { return GameToPlatform::GetABDataById(id); }

}  // namespace Brightvale
