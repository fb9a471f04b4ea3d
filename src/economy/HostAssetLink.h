// How the desktop host reaches the user-asset service: through the game's own client, as a
// phone's host talks to the same service. Only once the service knows the player (a stored
// service user id): the client keeps the id it was made with.
#pragma once

#include "host/desktop/DesktopHost.h"

namespace Brightvale {

class LuckyDogControl;

// The wallet the service keeps (none for a player it does not know yet).
Desktop::HostWalletSource HostWalletOf(LuckyDogControl& control);
// The redeem page's catalogue and orders; after a redemption the game's wallet is read again.
Desktop::HostAssetService HostAssetsOf(LuckyDogControl& control);

}  // namespace Brightvale
