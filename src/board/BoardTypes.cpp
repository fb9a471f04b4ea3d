/*
 * Pairs the values of the board's enums with their spelling, for turning one into the other.
 * ToString and AllValues find a table through the EnumNames overload of the enum's type and walk
 * it from first to last; ParseStartDashBooster walks one from name to number. The tables repeat
 * the numbers of the declarations by hand, so a new enumerator needs an entry here too: without it
 * ToString answers "?" and AllValues leaves the value out.
 */
#include "board/BoardTypes.h"

namespace Tilecraft::Game::Common {
namespace {
constexpr EnumName kCandyColor[] = {{"Blue", 0}, {"Green", 1}, {"Orange", 2}, {"Purple", 3}, {"Red", 4}, {"Yellow", 5}};
// RandomCandy, 6, lies past the last CandyColor, so it must be resolved to a real colour before
// any cast.
constexpr EnumName kCandyType[] = {{"BlueCandy", 0}, {"GreenCandy", 1},  {"OrangeCandy", 2}, {"PurpleCandy", 3},
                                   {"RedCandy", 4},  {"YellowCandy", 5}, {"RandomCandy", 6}};
// Three groups of six in CandyColor order, so a value is the group's start (0 horizontal, 6
// vertical, 12 wrapped) plus the colour: a wrapped red is 12 + 4 = 16. ColorBomb, 18, stands
// outside the pattern and has no colour.
constexpr EnumName kSpecialCandyType[] = {{"BlueCandyHorizontalStriped", 0},
                                          {"GreenCandyHorizontalStriped", 1},
                                          {"OrangeCandyHorizontalStriped", 2},
                                          {"PurpleCandyHorizontalStriped", 3},
                                          {"RedCandyHorizontalStriped", 4},
                                          {"YellowCandyHorizontalStriped", 5},
                                          {"BlueCandyVerticalStriped", 6},
                                          {"GreenCandyVerticalStriped", 7},
                                          {"OrangeCandyVerticalStriped", 8},
                                          {"PurpleCandyVerticalStriped", 9},
                                          {"RedCandyVerticalStriped", 10},
                                          {"YellowCandyVerticalStriped", 11},
                                          {"BlueCandyWrapped", 12},
                                          {"GreenCandyWrapped", 13},
                                          {"OrangeCandyWrapped", 14},
                                          {"PurpleCandyWrapped", 15},
                                          {"RedCandyWrapped", 16},
                                          {"YellowCandyWrapped", 17},
                                          {"ColorBomb", 18}};
constexpr EnumName kSpecialBlockType[] = {{"Marshmallow", 0}, {"Chocolate", 1}, {"Unbreakable", 2}};
constexpr EnumName kElementType[] = {{"None", 0}, {"Honey", 1}, {"Ice", 2}, {"Syrup1", 3}, {"Syrup2", 4}};
constexpr EnumName kCollectableType[] = {{"Cherry", 0}, {"Watermelon", 1}};
constexpr EnumName kLimitType[] = {{"Moves", 0}, {"Time", 1}};
constexpr EnumName kAwarded[] = {{"Striped", 0}, {"Wrapped", 1}};
// These numbers also end up in the store keys of the booster stocks (BoosterStoreKey), so
// renumbering would cut players off from what they own.
constexpr EnumName kBoosterType[] = {{"Lollipop", 0}, {"Bomb", 1}, {"Switch", 2}, {"ColorBomb", 3}};
constexpr EnumName kStartDash[] = {
    {"None", 0}, {"ReplaceWithSpecial", 1}, {"ReplaceWithColorBomb", 2}, {"AddMoves", 3}};
constexpr EnumName kTileScoreType[] = {
    {"NormalCandy", 0}, {"SpecialCandy", 1}, {"SpecialBlock", 2}, {"Collectable", 3}};
constexpr EnumName kMatchType[] = {{"Horizontal", 0}, {"Vertical", 1}, {"TShaped", 2}, {"LShaped", 3}};
constexpr EnumName kStripeDirection[] = {{"Horizontal", 0}, {"Vertical", 1}};
// Shares names with BoosterType but not numbers: Lollipop is 7 here and 0 there, so convert by
// name or by a switch, never by a cast.
constexpr EnumName kDailyBonusType[] = {{"Coins1", 0}, {"Coins2", 1}, {"Coins3", 2},    {"Coins4", 3},
                                        {"Coins5", 4}, {"Coins6", 5}, {"Lives", 6},     {"Lollipop", 7},
                                        {"Bomb", 8},   {"Switch", 9}, {"ColorBomb", 10}};
}  // namespace

// The argument only selects the overload; its value is not read. The spans point at constant
// tables that live as long as the program, so callers may keep them.
std::span<const EnumName> EnumNames(CandyColor) { return kCandyColor; }
std::span<const EnumName> EnumNames(CandyType) { return kCandyType; }
std::span<const EnumName> EnumNames(SpecialCandyType) { return kSpecialCandyType; }
std::span<const EnumName> EnumNames(SpecialBlockType) { return kSpecialBlockType; }
std::span<const EnumName> EnumNames(ElementType) { return kElementType; }
std::span<const EnumName> EnumNames(CollectableType) { return kCollectableType; }
std::span<const EnumName> EnumNames(LimitType) { return kLimitType; }
std::span<const EnumName> EnumNames(AwardedSpecialCandyType) { return kAwarded; }
std::span<const EnumName> EnumNames(BoosterType) { return kBoosterType; }
std::span<const EnumName> EnumNames(StartDashBoosterType) { return kStartDash; }
std::span<const EnumName> EnumNames(TileScoreType) { return kTileScoreType; }
std::span<const EnumName> EnumNames(MatchType) { return kMatchType; }
std::span<const EnumName> EnumNames(StripeDirection) { return kStripeDirection; }
std::span<const EnumName> EnumNames(DailyBonusType) { return kDailyBonusType; }

}  // namespace Tilecraft::Game::Common
