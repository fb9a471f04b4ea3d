// The board's enumerations (stored as 32-bit integers, written by value name in level and
// configuration files) and their name tables. The numeric order of CandyColor is relied upon: a
// CandyType 0..5 is the CandyColor of the same number.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace Tilecraft::Game::Common {

enum class CandyColor : int { Blue = 0, Green = 1, Orange = 2, Purple = 3, Red = 4, Yellow = 5 };
enum class CandyType : int { BlueCandy = 0, GreenCandy, OrangeCandy, PurpleCandy, RedCandy, YellowCandy, RandomCandy };
enum class SpecialCandyType : int {
  BlueCandyHorizontalStriped = 0,
  GreenCandyHorizontalStriped,
  OrangeCandyHorizontalStriped,
  PurpleCandyHorizontalStriped,
  RedCandyHorizontalStriped,
  YellowCandyHorizontalStriped,
  BlueCandyVerticalStriped,
  GreenCandyVerticalStriped,
  OrangeCandyVerticalStriped,
  PurpleCandyVerticalStriped,
  RedCandyVerticalStriped,
  YellowCandyVerticalStriped,
  BlueCandyWrapped,
  GreenCandyWrapped,
  OrangeCandyWrapped,
  PurpleCandyWrapped,
  RedCandyWrapped,
  YellowCandyWrapped,
  ColorBomb
};
enum class SpecialBlockType : int { Marshmallow = 0, Chocolate = 1, Unbreakable = 2 };
enum class ElementType : int { None = 0, Honey = 1, Ice = 2, Syrup1 = 3, Syrup2 = 4 };
enum class CollectableType : int { Cherry = 0, Watermelon = 1 };
enum class LimitType : int { Moves = 0, Time = 1 };
enum class AwardedSpecialCandyType : int { Striped = 0, Wrapped = 1 };
enum class BoosterType : int { Lollipop = 0, Bomb = 1, Switch = 2, ColorBomb = 3 };
enum class StartDashBoosterType : int { None = 0, ReplaceWithSpecial = 1, ReplaceWithColorBomb = 2, AddMoves = 3 };
enum class TileScoreType : int { NormalCandy = 0, SpecialCandy = 1, SpecialBlock = 2, Collectable = 3 };
enum class MatchType : int { Horizontal = 0, Vertical = 1, TShaped = 2, LShaped = 3 };
enum class StripeDirection : int { Horizontal = 0, Vertical = 1 };
enum class DailyBonusType : int {
  Coins1 = 0,
  Coins2,
  Coins3,
  Coins4,
  Coins5,
  Coins6,
  Lives,
  Lollipop,
  Bomb,
  Switch,
  ColorBomb
};

struct EnumName {
  std::string_view name;
  int value;
};

// Name tables, in value order. EnumNames(E{}) answers the table of E.
std::span<const EnumName> EnumNames(CandyColor);
std::span<const EnumName> EnumNames(CandyType);
std::span<const EnumName> EnumNames(SpecialCandyType);
std::span<const EnumName> EnumNames(SpecialBlockType);
std::span<const EnumName> EnumNames(ElementType);
std::span<const EnumName> EnumNames(CollectableType);
std::span<const EnumName> EnumNames(LimitType);
std::span<const EnumName> EnumNames(AwardedSpecialCandyType);
std::span<const EnumName> EnumNames(BoosterType);
std::span<const EnumName> EnumNames(StartDashBoosterType);
std::span<const EnumName> EnumNames(TileScoreType);
std::span<const EnumName> EnumNames(MatchType);
std::span<const EnumName> EnumNames(StripeDirection);
std::span<const EnumName> EnumNames(DailyBonusType);

// The value's name ("Blue"); the number as text for a value outside the table.
template <class E>
std::string_view ToString(E value) {
  for (auto& n : EnumNames(E{}))
    if (n.value == static_cast<int>(value)) return n.name;
  return "?";
}

// Every value of E in order (GameState.Reset enters each key).
template <class E>
auto AllValues() {
  auto names = EnumNames(E{});
  std::array<E, 32> out{};
  size_t n = 0;
  for (auto& e : names) out[n++] = static_cast<E>(e.value);
  struct Range {
    std::array<E, 32> items;
    size_t count;
    const E* begin() const { return items.data(); }
    const E* end() const { return items.data() + count; }
  };
  return Range{out, n};
}

}  // namespace Tilecraft::Game::Common
