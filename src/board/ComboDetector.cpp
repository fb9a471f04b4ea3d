/*
 * Sorts a swapped pair into one of nine combos, or none. Seven of the rules are symmetric, testing
 * the pair both ways round, while two need the same kind on both sides. The first rule that fits
 * wins, so a pair meeting several conditions gets the earliest.
 */
#include "board/ComboDetector.h"

#include "board/Tile.h"

namespace Tilecraft::Game::Common {
namespace {
// The pieces are stored in the order given, without sorting by kind, so each Resolve must test
// which one is the special. The combo only borrows them.
template <class C>
std::unique_ptr<Combo> Make(Tile* a, Tile* b) {
  auto c = std::make_unique<C>();
  c->tileA = a;
  c->tileB = b;
  return c;
}
}  // namespace

std::unique_ptr<Combo> ComboDetector::GetCombo(Tile* a, Tile* b) const {
  if (!a || !b) return nullptr;
  bool bombA = IsColorBomb(a), bombB = IsColorBomb(b);
  bool wrapA = IsWrapped(a), wrapB = IsWrapped(b);
  bool stripeA = IsStriped(a), stripeB = IsStriped(b);
  bool candyA = IsCandy(a), candyB = IsCandy(b);
  if (bombA && bombB) return Make<TwoColorBombCombo>(a, b);
  if ((bombA && wrapB) || (wrapA && bombB)) return Make<ColorBombWithWrappedCandyCombo>(a, b);
  if ((bombA && stripeB) || (stripeA && bombB)) return Make<ColorBombWithStripedCandyCombo>(a, b);
  if ((bombA && candyB) || (candyA && bombB)) return Make<ColorBombWithCandyCombo>(a, b);
  if (wrapA && wrapB) return Make<TwoWrappedCandyCombo>(a, b);
  if ((wrapA && stripeB) || (stripeA && wrapB)) return Make<WrappedWithStripedCandyCombo>(a, b);
  if (stripeA && stripeB) return Make<TwoStripedCandyCombo>(a, b);
  if ((candyA && stripeB) || (stripeA && candyB)) return Make<StripedCandyWithCandyCombo>(a, b);
  if ((candyA && wrapB) || (wrapA && candyB)) return Make<WrappedCandyWithCandyCombo>(a, b);
  return nullptr;
}

}  // namespace Tilecraft::Game::Common
