// The JSON layout of the level and configuration records, and their decoders. This is the only
// board source that includes nlohmann (it is slow to compile).
#include <fstream>
#include <sstream>

#include "board/FileUtils.h"
#include "board/GameConfiguration.h"
#include "board/Level.h"
#include "engine/FileRead.h"
#include "engine/JsonMapper.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace Tilecraft::Game::Common {
namespace {

// The table is built on the first call for each enum type and then kept in a function-local
// static. The returned span points into it, so it stays valid for the rest of the run; a plain
// local vector would leave the span dangling.
template <class E>
std::span<const Engine::JsonEnumName> JsonNamesOf() {
  static const std::vector<Engine::JsonEnumName> names = [] {
    std::vector<Engine::JsonEnumName> v;
    for (auto& n : EnumNames(E{})) v.push_back({n.name, n.value});
    return v;
  }();
  return names;
}

}  // namespace

// The pointer parameter is never read: it only carries the type, so that overload resolution picks
// the right enum. #E gives the bare name, "CandyColor" for CandyColor, while BV_JSON_NAME below
// puts the namespace in front.
#define BV_JSON_ENUM(E)                                                                \
  std::span<const Engine::JsonEnumName> JsonEnumNames(E*) { return JsonNamesOf<E>(); } \
  std::string_view JsonTypeName(E*) { return #E; }

BV_JSON_ENUM(CandyColor)
BV_JSON_ENUM(CandyType)
BV_JSON_ENUM(SpecialCandyType)
BV_JSON_ENUM(SpecialBlockType)
BV_JSON_ENUM(ElementType)
BV_JSON_ENUM(CollectableType)
BV_JSON_ENUM(LimitType)
BV_JSON_ENUM(AwardedSpecialCandyType)
BV_JSON_ENUM(BoosterType)
BV_JSON_ENUM(TileScoreType)
BV_JSON_ENUM(DailyBonusType)
#undef BV_JSON_ENUM

#define BV_JSON_NAME(R) \
  std::string_view JsonTypeName(R*) { return "Tilecraft.Game.Common." #R; }

BV_JSON_NAME(Level)
BV_JSON_NAME(LevelTile)
BV_JSON_NAME(CandyTile)
BV_JSON_NAME(SpecialCandyTile)
BV_JSON_NAME(SpecialBlockTile)
BV_JSON_NAME(CollectableTile)
BV_JSON_NAME(HoleTile)
BV_JSON_NAME(Goal)
BV_JSON_NAME(GameConfiguration)
BV_JSON_NAME(ScoreOverride)
BV_JSON_NAME(ResolutionOverride)
BV_JSON_NAME(DailyBonusItem)
BV_JSON_NAME(SpinWheelItem)
#undef BV_JSON_NAME

using F = Engine::JsonFieldReader;

// Each JsonFields overload pairs a JSON key with the member it belongs to. The quoted keys are the
// file format: renaming a member is harmless, but changing a key stops existing files from
// matching.
void JsonFields(F& f, LevelTile& t) { f("elementType", t.elementType); }
void JsonFields(F& f, CandyTile& t) {
  // The cast selects the LevelTile overload, which handles the shared "elementType". Without it
  // the call would resolve to this same function and recurse without end. The other derived
  // records below use the same pattern.
  JsonFields(f, static_cast<LevelTile&>(t));
  f("type", t.type);
}
void JsonFields(F& f, SpecialCandyTile& t) {
  JsonFields(f, static_cast<LevelTile&>(t));
  f("type", t.type);
}
void JsonFields(F& f, SpecialBlockTile& t) {
  JsonFields(f, static_cast<LevelTile&>(t));
  // "marshmallowStep" is listed for every special block, whatever its type.
  f("type", t.type)("marshmallowStep", t.marshmallowStep);
}
void JsonFields(F& f, CollectableTile& t) {
  JsonFields(f, static_cast<LevelTile&>(t));
  f("type", t.type);
}
void JsonFields(F& f, HoleTile& t) { JsonFields(f, static_cast<LevelTile&>(t)); }

// Ties each type name found in the JSON to the class to build for it. LevelTile itself is in the
// table, so a plain tile is a valid kind. A new tile class needs a row here as well as its own
// JsonFields overload.
std::span<const Engine::JsonKind<LevelTile>> JsonKinds(LevelTile*) {
  using Engine::MakeJsonKind;
  // Static, because the returned span refers to this array after the function has returned.
  static const Engine::JsonKind<LevelTile> kinds[] = {
      MakeJsonKind<LevelTile, LevelTile>("Tilecraft.Game.Common.LevelTile"),
      MakeJsonKind<LevelTile, CandyTile>("Tilecraft.Game.Common.CandyTile"),
      MakeJsonKind<LevelTile, SpecialCandyTile>("Tilecraft.Game.Common.SpecialCandyTile"),
      MakeJsonKind<LevelTile, SpecialBlockTile>("Tilecraft.Game.Common.SpecialBlockTile"),
      MakeJsonKind<LevelTile, CollectableTile>("Tilecraft.Game.Common.CollectableTile"),
      MakeJsonKind<LevelTile, HoleTile>("Tilecraft.Game.Common.HoleTile"),
  };
  return kinds;
}

// The goals call no base overload: Goal has no JsonFields of its own, so each goal lists all its
// keys itself.
void JsonFields(F& f, ReachScoreGoal& g) { f("score", g.score); }
void JsonFields(F& f, CollectCandyGoal& g) { f("candyType", g.candyType)("amount", g.amount); }
void JsonFields(F& f, CollectElementGoal& g) { f("elementType", g.elementType)("amount", g.amount); }
void JsonFields(F& f, CollectSpecialBlockGoal& g) { f("specialBlockType", g.specialBlockType)("amount", g.amount); }
void JsonFields(F& f, CollectCollectableGoal& g) { f("collectableType", g.collectableType)("amount", g.amount); }
void JsonFields(F& f, DestroyAllChocolateGoal& g) { f("completed", g.completed); }

// Goal is abstract: a goal without "$type" is refused.
std::span<const Engine::JsonKind<Goal>> JsonKinds(Goal*) {
  using Engine::MakeJsonKind;
  static const Engine::JsonKind<Goal> kinds[] = {
      MakeJsonKind<Goal, ReachScoreGoal>("Tilecraft.Game.Common.ReachScoreGoal"),
      MakeJsonKind<Goal, CollectCandyGoal>("Tilecraft.Game.Common.CollectCandyGoal"),
      MakeJsonKind<Goal, CollectElementGoal>("Tilecraft.Game.Common.CollectElementGoal"),
      MakeJsonKind<Goal, CollectSpecialBlockGoal>("Tilecraft.Game.Common.CollectSpecialBlockGoal"),
      MakeJsonKind<Goal, CollectCollectableGoal>("Tilecraft.Game.Common.CollectCollectableGoal"),
      MakeJsonKind<Goal, DestroyAllChocolateGoal>("Tilecraft.Game.Common.DestroyAllChocolateGoal"),
  };
  return kinds;
}

// The calls chain because the reader's call operator can be called again on its result; the split
// into several statements only keeps the lines short. This function only maps fields: the rules
// between them are left to ValidateLevel, which LoadLevelFile calls.
void JsonFields(F& f, Level& l) {
  f("id", l.id)("width", l.width)("height", l.height)("tiles", l.tiles)("limitType", l.limitType)("limit", l.limit);
  f("goals", l.goals)("availableColors", l.availableColors)("score1", l.score1)("score2", l.score2)("score3", l.score3);
  f("awardSpecialCandies", l.awardSpecialCandies)("awardedSpecialCandyType", l.awardedSpecialCandyType);
  f("collectableChance", l.collectableChance)("availableBoosters", l.availableBoosters);
}

void JsonFields(F& f, ScoreOverride& s) { f("score", s.score); }
// TileScore and ElementScore both use the key "type" next to the inherited "score". The kind name
// from the table below decides which of the two classes reads it.
void JsonFields(F& f, TileScore& s) {
  JsonFields(f, static_cast<ScoreOverride&>(s));
  f("type", s.type);
}
void JsonFields(F& f, ElementScore& s) {
  JsonFields(f, static_cast<ScoreOverride&>(s));
  f("type", s.type);
}
std::span<const Engine::JsonKind<ScoreOverride>> JsonKinds(ScoreOverride*) {
  using Engine::MakeJsonKind;
  // As with LevelTile, the base class has a row of its own and can be built directly.
  static const Engine::JsonKind<ScoreOverride> kinds[] = {
      MakeJsonKind<ScoreOverride, ScoreOverride>("Tilecraft.Game.Common.ScoreOverride"),
      MakeJsonKind<ScoreOverride, TileScore>("Tilecraft.Game.Common.TileScore"),
      MakeJsonKind<ScoreOverride, ElementScore>("Tilecraft.Game.Common.ElementScore"),
  };
  return kinds;
}

void JsonFields(F& f, ResolutionOverride& r) {
  f("name", r.name)("width", r.width)("height", r.height)("zoomLevel", r.zoomLevel);
  f("canvasScalingMatch", r.canvasScalingMatch);
}
void JsonFields(F& f, DailyBonusItem& d) { f("type", d.type)("amount", d.amount); }
void JsonFields(F& f, SpinWheelItem& d) { f("type", d.type)("amount", d.amount); }

// The "maxLives" and "timeToNextLife" decoded here are the file's values;
// PuzzleMatchManager::LoadGameConfiguration documents that it replaces both from the A/B record.
void JsonFields(F& f, GameConfiguration& c) {
  f("maxLives", c.maxLives)("timeToNextLife", c.timeToNextLife)("livesRefillCost", c.livesRefillCost);
  f("initialCoins", c.initialCoins)("numExtraMoves", c.numExtraMoves)("extraMovesCost", c.extraMovesCost);
  f("numExtraTime", c.numExtraTime)("extraTimeCost", c.extraTimeCost)("defaultTileScore", c.defaultTileScore);
  f("scoreOverrides", c.scoreOverrides)("ingameBoosterAmount", c.ingameBoosterAmount);
  f("ingameBoosterCost", c.ingameBoosterCost)("defaultZoomLevel", c.defaultZoomLevel);
  f("defaultCanvasScalingMatch", c.defaultCanvasScalingMatch)("resolutionOverrides", c.resolutionOverrides);
  f("adsGameIdIos", c.adsGameIdIos)("adsGameIdAndroid", c.adsGameIdAndroid)("adsTestMode", c.adsTestMode);
  f("rewardedAdCoins", c.rewardedAdCoins)("dailyBonus", c.dailyBonus)("spinWheelCost", c.spinWheelCost);
  f("spinWheelCostIncrement", c.spinWheelCostIncrement)("spinWheelItems", c.spinWheelItems);
  f("doubleClickDeadZone", c.doubleClickDeadZone)("gravitySpeed", c.gravitySpeed);
}

namespace FileUtils {

// Decodes text that is already in memory. error is assigned on success as well as on failure, so
// whatever the caller had in it is lost. No game rules are checked here, so a Level from this
// function has not been through ValidateLevel.
template <class T>
std::unique_ptr<T> LoadJsonData(std::string_view content, std::string_view source, std::string& error) {
  Engine::JsonMapper mapper{std::string(source)};
  auto out = mapper.DecodeText<T>(content);
  error = mapper.Error();
  return out;
}

// Loads a packaged resource in three steps: path check, text, decoding. Each of the first two
// failures returns null with a message that starts with the path, so the caller can tell a refused
// path from a missing resource.
template <class T>
std::unique_ptr<T> LoadJsonFile(std::string_view path, std::string& error) {
  // This comes before the load so that a refused path never reaches the resource lookup.
  if (!Engine::Resources::IsSafePath(path)) {
    error = std::string(path) + ": not a packaged resource path";
    return nullptr;
  }
  auto text = Engine::Resources::TryLoadText(path);
  if (!text) {
    error = std::string(path) + ": the resource is missing";
    return nullptr;
  }
  return LoadJsonData<T>(*text, path, error);
}

// A refused path answers false without any lookup. Otherwise the resource counts as present when
// it is found under either of the two extensions.
bool FileExists(std::string_view path) {
  return Engine::Resources::IsSafePath(path) && Engine::Resources::FindFile(path, {".json", ".txt"}).has_value();
}

// The template bodies live in this source alone, so other sources can link only against the types
// instantiated here. Another record type loaded from outside needs its own pair of lines.
template std::unique_ptr<Level> LoadJsonFile<Level>(std::string_view, std::string&);
template std::unique_ptr<GameConfiguration> LoadJsonFile<GameConfiguration>(std::string_view, std::string&);
template std::unique_ptr<Level> LoadJsonData<Level>(std::string_view, std::string_view, std::string&);
template std::unique_ptr<GameConfiguration> LoadJsonData<GameConfiguration>(std::string_view, std::string_view,
                                                                            std::string&);

}  // namespace FileUtils

// Reads a level through ReadFileBounded instead of Resources, and returns it only when it decodes
// and also passes ValidateLevel.
std::unique_ptr<Level> LoadLevelFile(const std::string& path, std::string& error) {
  // The size limit applies before any decoding, so an oversized file never reaches the JSON
  // parser.
  auto text = Engine::ReadFileBounded(path, Engine::kMaxLevelFileBytes, error);
  if (!text) return nullptr;
  auto level = FileUtils::LoadJsonData<Level>(*text, path, error);
  // A null level skips validation and falls through to the last return, leaving the decoder's
  // error in place. A level that fails validation is freed on return, and its message gets the
  // path in front.
  if (level && !ValidateLevel(*level, error)) {
    error = path + ": " + error;
    return nullptr;
  }
  return level;
}

}  // namespace Tilecraft::Game::Common
