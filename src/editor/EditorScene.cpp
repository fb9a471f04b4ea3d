/*
 * Builds the level editor's screen from UI templates and keeps it in step with one shared session.
 * Button callbacks change the session's document or flags rather than the widgets; each frame
 * Update handles painting and keys, runs the live estimate and redraws when the document's
 * revision differs from the one last shown. A change that leaves the document alone, such as
 * another tool, forces that redraw by setting shownRevision_ to -1. The session is a function
 * static, so the document, tool and status outlive the view while a play test runs.
 * RegisterEditorScene sets the path and the scene's builder, so it has to run before the scene is
 * entered.
 */
#include "editor/EditorScene.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <typeinfo>

#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Template.h"
#include "engine/Text.h"
#include "framework/AppFace.h"
#include "framework/ConfigMgr.h"
#include "framework/FrameworkComponents.h"
#include "framework/UIButton.h"

namespace Editor {
namespace {

using Common::GameCore::ConfigMgr;
using Engine::Node;

// How long the document stays unchanged before the bot starts on it (a drag is one edit).
constexpr double kEstimateDelay = 0.3;
// The score step is also the lowest value that a click can bring a star threshold or a score goal
// down to.
constexpr int kScoreStep = 100, kChanceStep = 5;

std::string Msg(const std::string& key) { return ConfigMgr::Instance().GetMessage(key); }
std::string Fmt(const std::string& key, const std::vector<std::string>& args) {
  std::vector<Common::FormatArg> a(args.begin(), args.end());
  return ConfigMgr::Instance().GetMessageFormat(key, a);
}
// Rounds as printf does: Fixed(66.67, 0) gives "67". Text longer than 31 characters would be cut,
// not overrun the buffer.
std::string Fixed(double v, int decimals) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// Keeps the message key and its arguments, not finished text; Update turns them into text each
// frame. So code without a view, such as RegisterEditorScene or the play-test callback, can leave
// a message for the next view to show.
void SetStatus(std::string key, std::vector<std::string> args = {}) {
  Session().statusKey = std::move(key);
  Session().statusArgs = std::move(args);
}

std::string ProblemText(const Problem& p) { return Fmt(p.key, p.args); }

// The sprites of a cell: the piece, the layer under it and the one over it.
std::string PieceSprite(const Cell& c) {
  // A random candy has no colour to show, so it borrows the purple picture; RefreshBoard turns on
  // the cell's "Random" node to tell it from a real purple candy.
  if (c.kind == "Candy") return c.type == "RandomCandy" ? "Sprites/Game/PurpleCandy" : "Sprites/Game/" + c.type;
  if (c.kind == "Special") {
    if (c.type == "ColorBomb") return "Sprites/Game/ColorBomb";
    // The colour is whatever stands before "Candy": "BlueCandyHorizontalStriped" gives "Blue" and
    // the sprite BlueCandyStripedH. A special that is neither the bomb nor striped is drawn as
    // wrapped.
    std::string colour = c.type.substr(0, c.type.find("Candy"));
    if (c.type.find("HorizontalStriped") != std::string::npos) return "Sprites/Game/" + colour + "CandyStripedH";
    if (c.type.find("VerticalStriped") != std::string::npos) return "Sprites/Game/" + colour + "CandyStripedV";
    return "Sprites/Game/" + colour + "CandyWrapped";
  }
  // There are three pictures, 0 to 2; a step outside that range shows the nearest one instead of
  // naming a sprite outside the set.
  if (c.kind == "Block" && c.type == "Marshmallow")
    return "Sprites/Game/Marshmallow" + std::to_string(std::clamp(c.marshmallowStep, 0, 2));
  if (c.kind == "Block" || c.kind == "Collectable") return "Sprites/Game/" + c.type;
  // Empty means there is no piece to draw, as for a hole; RefreshBoard then hides the piece node.
  return "";
}

// A null root, a missing path and a node without the component all give null, so callers need a
// single test.
template <class T>
T* Get(Node* root, std::string_view path) {
  Node* n = root ? root->Find(path) : nullptr;
  return n ? n->GetComponent<T>() : nullptr;
}

// A new view is added each time the scene is built, so it holds only widgets and drawing state.
// Anything that must survive a play test belongs in Session().
class EditorView final : public Engine::Behaviour {
 public:
  void Start() override;
  void Update() override;

 private:
  struct SettingRow {
    Node* node = nullptr;
    Engine::Text* value = nullptr;
  };
  // A text pointer is null when the template lacks that label, so RefreshRules tests each one
  // before writing.
  struct GoalRow {
    Node* node = nullptr;
    Engine::Text *kind = nullptr, *target = nullptr, *amount = nullptr;
  };

  Node* Build(const char* path, Node* parent) { return Engine::TemplateRegistry::Instance().Instantiate(path, parent); }
  // Does nothing when there is no button at the path.
  void OnClick(Node* root, std::string_view path, std::function<void()> fn) {
    if (auto* b = Get<Brightvale::UIButton>(root, path)) b->OnClick([fn](Brightvale::UIButton&) { fn(); });
  }
  void SetLabel(std::string_view path, const std::string& key) {
    if (auto* t = Get<Engine::Text>(view_, path)) t->text = Msg(key);
  }
  void BuildPalette();
  void BuildRules();
  Node* AddRuleRow(const char* templatePath, const std::string& key);
  void AddSetting(const std::string& key, std::function<std::string(const LevelData&)> show,
                  std::function<void(LevelData&, int)> step);
  void AddChips(const std::string& key, const std::vector<std::string>& names, const std::vector<std::string>& sprites,
                bool boosters);
  // Edits a copy and hands it over in one Apply, so a click that changes several fields, such as a
  // new goal kind with its target and amount, reaches the document as one change.
  void Change(const std::function<void(LevelData&)>& edit) {
    LevelData next = Session().doc.Data();
    edit(next);
    Session().doc.Apply(next);
  }
  void Refresh();
  void RefreshBoard();
  void RefreshRules();
  void RefreshEstimate();
  void HandlePainting();
  void Save();
  void Open();
  void Play();
  // The cell under a screen point, or false.
  bool CellAt(Engine::Vec2 screen, int& x, int& y) const;

  // Stays null when the template did not build; Update then does nothing.
  Node* view_ = nullptr;
  Node* board_ = nullptr;
  Engine::Canvas* canvas_ = nullptr;
  // Cell nodes in row order, index = y * width + x. The list grows to the largest board shown and
  // never shrinks; spare nodes are hidden.
  std::vector<Node*> cells_;
  std::vector<Node*> tools_;
  std::vector<Node*> dots_;
  std::vector<SettingRow> settings_;
  // Runs parallel to settings_: entry i gives the text for row i, so both must be filled together.
  std::vector<std::function<std::string(const LevelData&)>> settingValues_;
  // The icons follow the order of kColors or kBoosterNames, with null for a chip without an icon.
  std::vector<std::pair<Node*, std::vector<Engine::Image*>>> chipRows_;
  std::vector<GoalRow> goals_;
  Node* addGoal_ = nullptr;
  // Height taken up so far by the fixed rule rows; the goal rows start below it.
  float rowTop_ = 0;
  // The document revision on screen; -1 asks for a redraw on the next Update.
  int shownRevision_ = -1;
  bool painting_ = false;
  // The cell painted last in this stroke, so that a pointer resting in it does not paint it every
  // frame.
  int lastX_ = -1, lastY_ = -1;
};

void EditorView::Start() {
  // Coming back from a play test builds a new view while the flag is still set; left that way,
  // Update would return early in every frame.
  Session().playTesting = false;
  Node* canvasNode = GetNode()->CreateChild("EditorCanvas");
  canvas_ = canvasNode->AddComponent<Engine::Canvas>();
  canvasNode->AddComponent<Engine::RectTransform>();
  view_ = Build("UI/Editor/LevelEditor", canvasNode);
  if (!view_) {
    Engine::Log::Error("editor: the template UI/Editor/LevelEditor did not build");
    return;
  }
  board_ = view_->Find("Board");
  SetLabel("Title", "editor_title");
  const std::vector<std::pair<const char*, const char*>> buttons = {
      {"new", "editor_new"},   {"open", "editor_open"},   {"save", "editor_save"}, {"undo", "editor_undo"},
      {"redo", "editor_redo"}, {"rules", "editor_rules"}, {"play", "editor_play"}};
  for (auto& [name, key] : buttons) SetLabel(std::string("Buttons/btn_") + name + "/Label", key);
  OnClick(view_, "Buttons/btn_new", [] {
    // New is an edit like any other: the session keeps its path, so the next save writes to the
    // same file.
    Session().doc.Apply(LevelData{});
    SetStatus("editor_status_new");
  });
  OnClick(view_, "Buttons/btn_open", [this] { Open(); });
  OnClick(view_, "Buttons/btn_save", [this] { Save(); });
  OnClick(view_, "Buttons/btn_undo", [] { Session().doc.Undo(); });
  OnClick(view_, "Buttons/btn_redo", [] { Session().doc.Redo(); });
  OnClick(view_, "Buttons/btn_rules", [this] {
    Session().rulesOpen = !Session().rulesOpen;
    // Opening the panel does not change the document's revision, so the redraw has to be asked
    // for.
    shownRevision_ = -1;
  });
  OnClick(view_, "Buttons/btn_play", [this] { Play(); });
  if (Node* dots = view_->Find("Estimate/Track/Dots")) {
    // One dot per game, built once and hidden until a result is there. If a dot fails to build
    // there are fewer, and RefreshEstimate stops at the number that exist.
    for (int i = 0; i < Session().estimate.GamesTotal(); ++i) {
      Node* d = Build("UI/Editor/ScoreDot", dots);
      if (!d) break;
      d->SetActive(false);
      dots_.push_back(d);
    }
  }
  BuildPalette();
  BuildRules();
  // Comes last because it fills in the tools, rows and goals that the two builders above have just
  // created.
  Refresh();
}

void EditorView::BuildPalette() {
  Node* palette = view_->Find("Palette");
  if (!palette) return;
  const auto& entries = Palette();
  const float width = palette->GetComponent<Engine::RectTransform>()->Size().x;
  for (size_t i = 0; i < entries.size(); ++i) {
    Node* t = Build("UI/Editor/Tool", palette);
    if (!t) return;
    t->SetName(entries[i].id);
    auto* rt = t->GetComponent<Engine::RectTransform>();
    const Engine::Vec2 size = rt->sizeDelta;
    // Fits as many tools as the width allows with at least 2 units between them, then spreads the
    // rest evenly. With a width of 200 and tools of 48: 200 / 50 gives 4 per row and a gap of (200
    // - 192) / 3, about 2.67. The lower bound of 1 keeps the % and / below from dividing by zero
    // in a narrow palette.
    const int perRow = std::max(1, static_cast<int>(width / (size.x + 2)));
    const float gap = (width - perRow * size.x) / std::max(1, perRow - 1);
    rt->anchoredPosition = {static_cast<float>(i % perRow) * (size.x + gap),
                            -static_cast<float>(i / perRow) * (size.y + 4)};
    if (auto* icon = Get<Engine::Image>(t, "Icon")) {
      icon->SetSprite(entries[i].sprite);
      // The random candy's tool is the candy shape with a question mark's colour.
      if (entries[i].id == "hole") icon->color = {0.35f, 0.13f, 0.25f, 1};
    }
    if (auto* b = t->GetComponent<Brightvale::UIButton>())
      b->OnClick([this, i](Brightvale::UIButton&) {
        // The same index is used for Palette(), tools_ and Session().tool, so the tools must be
        // built in palette order.
        Session().tool = i;
        shownRevision_ = -1;
      });
    tools_.push_back(t);
  }
}

// The key serves as both the label's message key and the node's name; RefreshRules later
// recognises the booster row by that name.
Node* EditorView::AddRuleRow(const char* templatePath, const std::string& key) {
  Node* rows = view_->Find("Rules/Rows");
  Node* row = rows ? Build(templatePath, rows) : nullptr;
  if (!row) return nullptr;
  row->SetName(key);
  // Rows stack down the panel at their template's own height.
  auto* rt = row->GetComponent<Engine::RectTransform>();
  rt->anchoredPosition = {0, -rowTop_};
  rowTop_ += rt->sizeDelta.y;
  if (auto* label = Get<Engine::Text>(row, "Label")) label->text = Msg(key);
  return row;
}

void EditorView::AddSetting(const std::string& key, std::function<std::string(const LevelData&)> show,
                            std::function<void(LevelData&, int)> step) {
  Node* row = AddRuleRow("UI/Editor/SettingRow", key);
  if (!row) return;
  // Both buttons use the same step function; the shared pointer keeps it alive for as long as
  // either callback exists.
  auto fn = std::make_shared<std::function<void(LevelData&, int)>>(std::move(step));
  OnClick(row, "Minus", [this, fn] { Change([&](LevelData& l) { (*fn)(l, -1); }); });
  OnClick(row, "Plus", [this, fn] { Change([&](LevelData& l) { (*fn)(l, +1); }); });
  // A row without a "Value" text is still added, with null, so that settings_ and settingValues_
  // keep matching indices.
  settings_.push_back({row, Get<Engine::Text>(row, "Value")});
  settingValues_.push_back(std::move(show));
}

// Needs a sprite for every name, since sprites[i] is read without a check. The flag decides
// whether a click toggles an entry of the booster map or a member of the colour list.
void EditorView::AddChips(const std::string& key, const std::vector<std::string>& names,
                          const std::vector<std::string>& sprites, bool boosters) {
  Node* row = AddRuleRow("UI/Editor/ChipRow", key);
  if (!row) return;
  std::vector<Engine::Image*> icons;
  Node* chips = row->Find("Chips");
  for (size_t i = 0; i < names.size() && chips; ++i) {
    Node* chip = Build("UI/Editor/Chip", chips);
    if (!chip) break;
    chip->SetName(names[i]);
    auto* crt = chip->GetComponent<Engine::RectTransform>();
    crt->anchoredPosition = {static_cast<float>(i) * (crt->sizeDelta.x + 8), 0};
    auto* icon = Get<Engine::Image>(chip, "Icon");
    if (icon) icon->SetSprite(sprites[i]);
    // Added even when null: RefreshRules looks up names[i] by the icon's position, and a skipped
    // entry would shift all later ones.
    icons.push_back(icon);
    const std::string name = names[i];
    if (auto* b = chip->GetComponent<Brightvale::UIButton>())
      b->OnClick([this, name, boosters](Brightvale::UIButton&) {
        Change([&](LevelData& l) {
          if (boosters) {
            // A booster missing from the map counts as off: operator[] adds it as false, and the
            // first click turns it on.
            l.boosters[name] = !l.boosters[name];
            return;
          }
          auto it = std::find(l.colors.begin(), l.colors.end(), name);
          if (it != l.colors.end()) {
            l.colors.erase(it);
          } else {
            l.colors.push_back(name);
            // Colours stay in the table's order.
            std::vector<std::string> ordered;
            // Rebuilding from kColors, rather than sorting, also drops any colour name the table
            // does not contain.
            for (const auto& c : kColors)
              if (std::find(l.colors.begin(), l.colors.end(), c) != l.colors.end()) ordered.push_back(c);
            l.colors = ordered;
          }
        });
      });
  }
  chipRows_.push_back({row, icons});
}

void EditorView::BuildRules() {
  auto clampStep = [](int& v, int step, int lo, int hi) { v = std::clamp(v + step, lo, hi); };
  AddSetting(
      "editor_width", [](const LevelData& l) { return std::to_string(l.width); },
      [](LevelData& l, int s) {
        // The cells are stored row by row, so changing the width alone would move pieces to other
        // places. A scratch document does the resizing, and its whole result, size and cells
        // together, replaces the level.
        LevelDocument d;
        d.Reset(l);
        d.Resize(l.width + s, l.height);
        l = d.Data();
      });
  AddSetting(
      "editor_height", [](const LevelData& l) { return std::to_string(l.height); },
      [](LevelData& l, int s) {
        LevelDocument d;
        d.Reset(l);
        d.Resize(l.width, l.height + s);
        l = d.Data();
      });
  // Minus and Plus do the same here, since there are only two values to switch between.
  AddSetting(
      "editor_limit_type",
      [](const LevelData& l) { return Msg(l.limitType == "Time" ? "editor_limit_time" : "editor_limit_moves"); },
      [](LevelData& l, int) {
        // A time level awards nothing for time left; a moves level always does.
        l.limitType = l.limitType == "Time" ? "Moves" : "Time";
        l.awardSpecialCandies = l.limitType == "Moves";
        // The type has already been switched, so this tests the new one. Going to time, a limit of
        // 25 is raised to 60; going to moves, a limit of 300 is cut to 40, while one of 30 stays.
        l.limit = l.limitType == "Time" ? std::max(l.limit, 60) : std::min(l.limit, 40);
      });
  AddSetting(
      "editor_limit", [](const LevelData& l) { return std::to_string(l.limit); },
      [clampStep](LevelData& l, int s) {
        const bool time = l.limitType == "Time";
        // Time moves by 10 within 1 to 600, moves by 1 within 1 to 99. Because the lower end is 1,
        // a time of 10 steps down to 1, and the next Plus gives 11.
        clampStep(l.limit, s * (time ? 10 : 1), 1, time ? 600 : 99);
      });
  AddSetting(
      "editor_star1", [](const LevelData& l) { return std::to_string(l.score1); },
      [clampStep](LevelData& l, int s) { clampStep(l.score1, s * kScoreStep, kScoreStep, 1000000); });
  AddSetting(
      "editor_star2", [](const LevelData& l) { return std::to_string(l.score2); },
      [clampStep](LevelData& l, int s) { clampStep(l.score2, s * kScoreStep, kScoreStep, 1000000); });
  AddSetting(
      "editor_star3", [](const LevelData& l) { return std::to_string(l.score3); },
      [clampStep](LevelData& l, int s) { clampStep(l.score3, s * kScoreStep, kScoreStep, 1000000); });
  AddSetting(
      "editor_fruit_chance", [](const LevelData& l) { return std::to_string(l.collectableChance) + " %"; },
      [clampStep](LevelData& l, int s) { clampStep(l.collectableChance, s * kChanceStep, 0, 100); });
  AddSetting(
      "editor_awarded", [](const LevelData& l) { return Msg("editor_awarded_" + l.awardedType); },
      [](LevelData& l, int) { l.awardedType = l.awardedType == "Striped" ? "Wrapped" : "Striped"; });
  std::vector<std::string> candySprites;
  for (const auto& c : kColors) candySprites.push_back("Sprites/Game/" + c + "Candy");
  AddChips("editor_colours", kColors, candySprites, false);
  // The sprites match kBoosterNames by position, so a booster added to that list needs its picture
  // at the same place here.
  AddChips("editor_boosters", kBoosterNames,
           {"UI/Atlas/Common/icon_booster_small_hammer", "UI/Atlas/Common/BoosterBomb",
            "UI/Atlas/Common/icon_booster_swap", "UI/Atlas/Common/icon_booster_big_hammer"},
           true);
  Node* rows = view_->Find("Rules/Rows");
  // All goal rows are built once, up to the limit, and RefreshRules shows as many as the level
  // has. They bypass AddRuleRow because their position depends on how many goals are in use.
  for (int i = 0; i < kMaxGoals && rows; ++i) {
    Node* row = Build("UI/Editor/GoalRow", rows);
    if (!row) break;
    row->SetName("Goal" + std::to_string(i + 1));
    // Looks the goal up at click time, in the copy being edited. The pointer is good only within
    // that edit; null means the level has no goal in this row.
    auto goal = [i](LevelData& l) -> GoalSpec* { return i < static_cast<int>(l.goals.size()) ? &l.goals[i] : nullptr; };
    OnClick(row, "Kind", [this, goal] {
      Change([&](LevelData& l) {
        if (GoalSpec* g = goal(l)) {
          auto it = std::find(kGoalKinds.begin(), kGoalKinds.end(), g->kind);
          // Steps to the next kind and wraps at the end; a kind not in the list starts again at
          // the first. The target and amount are then reset, because the old ones may mean nothing
          // for the new kind.
          g->kind = it == kGoalKinds.end() || it + 1 == kGoalKinds.end() ? kGoalKinds.front() : *(it + 1);
          const auto& targets = GoalTargets(g->kind);
          g->target = targets.empty() ? "" : targets.front();
          g->amount = g->kind == "ReachScore" ? l.score1 : g->kind == "DestroyAllChocolate" ? 0 : 10;
        }
      });
    });
    OnClick(row, "Target", [this, goal] {
      Change([&](LevelData& l) {
        GoalSpec* g = goal(l);
        if (!g) return;
        const auto& targets = GoalTargets(g->kind);
        if (targets.empty()) return;
        auto it = std::find(targets.begin(), targets.end(), g->target);
        // Cycles like the kind above: the last target, or one this kind does not have, leads to
        // the first.
        g->target = it == targets.end() || it + 1 == targets.end() ? targets.front() : *(it + 1);
      });
    });
    for (int sign : {-1, 1}) {
      OnClick(row, sign < 0 ? "Minus" : "Plus", [this, goal, sign] {
        Change([&](LevelData& l) {
          GoalSpec* g = goal(l);
          if (!g || g->kind == "DestroyAllChocolate") return;
          const int step = g->kind == "ReachScore" ? kScoreStep : 1;
          // The step is also the lower bound: a score goal of 150 less 100 gives 50, which becomes
          // 100, and a count never falls below 1.
          g->amount = std::clamp(g->amount + sign * step, step, 1000000);
        });
      });
    }
    OnClick(row, "Remove", [this, i] {
      Change([&](LevelData& l) {
        // The last remaining goal cannot be removed. Later goals move up a place: after removing
        // the second of three, row 2 shows the former third.
        if (i < static_cast<int>(l.goals.size()) && l.goals.size() > 1) l.goals.erase(l.goals.begin() + i);
      });
    });
    goals_.push_back({row, Get<Engine::Text>(row, "Kind/Label"), Get<Engine::Text>(row, "Target/Label"),
                      Get<Engine::Text>(row, "Value")});
  }
  addGoal_ = rows ? Build("UI/Editor/AddGoal", rows) : nullptr;
  if (addGoal_) {
    if (auto* t = Get<Engine::Text>(addGoal_, "btn_add/Label")) t->text = Msg("editor_add_goal");
    OnClick(addGoal_, "btn_add", [this] {
      Change([](LevelData& l) {
        if (static_cast<int>(l.goals.size()) < kMaxGoals) l.goals.push_back({"CollectCandy", kColors.front(), 10});
      });
    });
  }
}

void EditorView::Refresh() {
  shownRevision_ = Session().doc.Revision();
  const LevelData& l = Session().doc.Data();
  std::string name = std::filesystem::path(Session().path).filename().string();
  if (auto* t = Get<Engine::Text>(view_, "File"))
    t->text = Fmt(Session().doc.Dirty() ? "editor_file_changed" : "editor_file",
                  {name, std::to_string(l.width) + "x" + std::to_string(l.height)});
  if (auto* b = Get<Brightvale::UIButton>(view_, "Buttons/btn_undo")) b->interactable = Session().doc.CanUndo();
  if (auto* i = Get<Engine::Image>(view_, "Buttons/btn_undo")) i->SetGrey(!Session().doc.CanUndo());
  if (auto* b = Get<Brightvale::UIButton>(view_, "Buttons/btn_redo")) b->interactable = Session().doc.CanRedo();
  if (auto* i = Get<Engine::Image>(view_, "Buttons/btn_redo")) i->SetGrey(!Session().doc.CanRedo());
  // The label names what a press will show, not what is showing now.
  SetLabel("Buttons/btn_rules/Label", Session().rulesOpen ? "editor_board" : "editor_rules");
  for (size_t i = 0; i < tools_.size(); ++i)
    if (Node* sel = tools_[i]->Find("Selected")) sel->SetActive(i == Session().tool);
  // The index is limited to the palette's last entry before it is used for the lookup.
  if (auto* t = Get<Engine::Text>(view_, "ToolName"))
    t->text = Msg("editor_tool_" + Palette()[std::min(Session().tool, Palette().size() - 1)].id);
  RefreshBoard();
  RefreshRules();
}

// Reuses the cell nodes: it adds the missing ones, hides the spare ones and lays out the rest for
// the current size. CellAt relies on this layout to find the cell under the pointer.
void EditorView::RefreshBoard() {
  if (!board_) return;
  const LevelData& l = Session().doc.Data();
  const auto* brt = board_->GetComponent<Engine::RectTransform>();
  // Cells are square and the board is centred in its area. For 9 by 7 cells in 600 by 600, the
  // side is min(66.7, 85.7) = 66.7 and the 7 rows take 466.7, leaving 66.7 above and below.
  const float side = std::min(brt->sizeDelta.x / l.width, brt->sizeDelta.y / l.height);
  const float left = (brt->sizeDelta.x - side * l.width) / 2, top = (brt->sizeDelta.y - side * l.height) / 2;
  while (cells_.size() < l.cells.size()) {
    Node* c = Build("UI/Editor/Cell", board_);
    if (!c) return;
    cells_.push_back(c);
  }
  for (size_t i = 0; i < cells_.size(); ++i) {
    Node* node = cells_[i];
    const bool used = i < l.cells.size();
    node->SetActive(used);
    if (!used) continue;
    // With a width of 9, index 20 is x = 2, y = 2.
    const int x = static_cast<int>(i) % l.width, y = static_cast<int>(i) / l.width;
    node->SetName("Cell" + std::to_string(i));
    auto* rt = node->GetComponent<Engine::RectTransform>();
    rt->sizeDelta = {side, side};
    rt->anchoredPosition = {left + x * side, -(top + y * side)};
    const Cell& c = l.cells[i];
    auto* bg = node->GetComponent<Engine::Image>();
    bg->SetSprite((x + y) % 2 ? "Sprites/Game/BgDark" : "Sprites/Game/BgLight");
    // A hole is no part of the board: only a faint outline marks where it is.
    bg->color = c.kind == "Hole" ? Engine::Color{1, 1, 1, 0.12f} : Engine::Color::White();
    const std::string piece = PieceSprite(c);
    if (Node* p = node->Find("Piece")) {
      p->SetActive(!piece.empty());
      if (!piece.empty()) p->GetComponent<Engine::Image>()->SetSprite(piece);
    }
    if (Node* r = node->Find("Random")) {
      r->SetActive(c.kind == "Candy" && c.type == "RandomCandy");
      // The mark scales with the cell, 55 % of its side, but stays at 16 or more so it can be read
      // on large boards.
      if (auto* t = r->GetComponent<Engine::Text>()) t->fontSize = std::max(16, static_cast<int>(side * 0.55f));
    }
    // Honey and syrup lie below the piece and need their own sprite; ice is the one element drawn
    // over it.
    const bool under = c.element == "Honey" || c.element == "Syrup1" || c.element == "Syrup2";
    if (Node* u = node->Find("Under")) {
      u->SetActive(under);
      if (under) u->GetComponent<Engine::Image>()->SetSprite("Sprites/Game/" + c.element);
    }
    if (Node* o = node->Find("Over")) o->SetActive(c.element == "Ice");
  }
}

void EditorView::RefreshRules() {
  Node* rules = view_->Find("Rules");
  if (!rules) return;
  rules->SetActive(Session().rulesOpen);
  const LevelData& l = Session().doc.Data();
  for (size_t i = 0; i < settings_.size(); ++i)
    if (settings_[i].value) settings_[i].value->text = settingValues_[i](l);
  for (auto& [row, icons] : chipRows_) {
    // The row's name, given by AddRuleRow, tells which list of names its icons follow.
    const bool boosters = row->Name() == "editor_boosters";
    const auto& names = boosters ? kBoosterNames : kColors;
    for (size_t i = 0; i < icons.size(); ++i) {
      // A booster missing from the map counts as off; count() has to come first because at()
      // throws for a missing key.
      const bool on = boosters ? l.boosters.count(names[i]) && l.boosters.at(names[i])
                               : std::find(l.colors.begin(), l.colors.end(), names[i]) != l.colors.end();
      if (icons[i]) icons[i]->SetGrey(!on);
      if (icons[i]) icons[i]->color = on ? Engine::Color::White() : Engine::Color{1, 1, 1, 0.45f};
    }
  }
  // Goals are stacked from the end of the fixed rows, and the add button follows the last goal in
  // use, so the panel closes up when one is removed.
  float top = rowTop_;
  for (size_t i = 0; i < goals_.size(); ++i) {
    const bool used = i < l.goals.size();
    goals_[i].node->SetActive(used);
    if (!used) continue;
    auto* rt = goals_[i].node->GetComponent<Engine::RectTransform>();
    rt->anchoredPosition = {0, -top};
    top += rt->sizeDelta.y;
    const GoalSpec& g = l.goals[i];
    if (goals_[i].kind) goals_[i].kind->text = Msg("editor_goal_" + g.kind);
    if (goals_[i].target) goals_[i].target->text = g.target.empty() ? "-" : Msg("editor_target_" + g.target);
    if (goals_[i].amount) goals_[i].amount->text = g.kind == "DestroyAllChocolate" ? "-" : std::to_string(g.amount);
  }
  if (addGoal_) {
    addGoal_->SetActive(static_cast<int>(l.goals.size()) < kMaxGoals);
    addGoal_->GetComponent<Engine::RectTransform>()->anchoredPosition = {0, -top};
  }
}

// Runs every frame, not just after an edit, because the number of games done grows while the
// document stays the same.
void EditorView::RefreshEstimate() {
  EditorSession& s = Session();
  auto* summary = Get<Engine::Text>(view_, "Estimate/Summary");
  auto* warning = Get<Engine::Text>(view_, "Estimate/Warning");
  auto* scale = Get<Engine::Text>(view_, "Estimate/Scale");
  if (!summary || !warning || !scale) return;
  const LevelData& l = s.doc.Data();
  const auto state = s.estimate.GetState();
  // A blocked level never counts as done, so no earlier result is drawn for a level that failed
  // its check.
  const bool done = state == LiveEstimate::State::Done && !s.estimateBlocked;
  for (Node* d : dots_) d->SetActive(false);
  warning->text.clear();
  scale->text.clear();
  // The order matters: a problem in the level comes before any state of the estimate, and a
  // revision not yet estimated reads as running, which covers the short wait after an edit.
  if (s.estimateBlocked) {
    summary->text = Msg("editor_estimate_waiting");
    warning->text = ProblemText(s.problem);
  } else if (state == LiveEstimate::State::Running || s.estimatedRevision != s.doc.Revision()) {
    summary->text = Fmt("editor_estimate_running",
                        {std::to_string(s.estimate.GamesDone()), std::to_string(s.estimate.GamesTotal())});
  } else if (state == LiveEstimate::State::Failed) {
    summary->text = Fmt("editor_estimate_failed", {s.estimate.Error()});
  } else if (done) {
    const EstimateResult& r = s.estimate.Result();
    // The share of wins in percent: 37 wins in 50 games give "74". The divisor is at least 1, so a
    // result without games does not divide by zero.
    summary->text =
        Fmt("editor_estimate_result", {Fixed(100.0 * r.wins / std::max(1, r.games), 0), Fixed(r.medianLeft, 1),
                                       std::to_string(r.games), Fixed(r.seconds, 1)});
    // A level that was never won gets that warning alone, even if some games also got stuck.
    if (r.wins == 0)
      warning->text = Msg("editor_warn_never");
    else if (r.stuck > 0)
      warning->text = Fmt("editor_warn_stuck", {std::to_string(r.stuck)});
  }
  // The score axis: every game's score and the three thresholds on one scale.
  Node* track = view_->Find("Estimate/Track/Dots");
  if (!track) return;
  const float width = track->GetComponent<Engine::RectTransform>()->Size().x;
  // Leaves a quarter of the third threshold free to its right and stretches for higher scores.
  // With a third star at 4000 the axis ends at 5000; a best score of 6000 moves the end to 6300,
  // and the star then sits at 63 % of the width.
  double top = l.score3 * 1.25;
  if (done)
    for (double v : s.estimate.Result().scores) top = std::max(top, v * 1.05);
  // Keeps the division in xOf valid when thresholds and scores are all 0.
  top = std::max(top, 1.0);
  auto xOf = [&](double v) { return static_cast<float>(width * std::clamp(v / top, 0.0, 1.0)); };
  const int stars[3] = {l.score1, l.score2, l.score3};
  for (int i = 0; i < 3; ++i)
    if (auto* rt = Get<Engine::RectTransform>(view_, "Estimate/Track/Stars/Star" + std::to_string(i + 1)))
      rt->anchoredPosition = {xOf(stars[i]), rt->anchoredPosition.y};
  scale->text = Fmt("editor_estimate_scale", {Fixed(top, 0)});
  // The stars and the scale need just the level, so they are placed before this point; the dots
  // need a finished result.
  if (!done) return;
  const auto& scores = s.estimate.Result().scores;
  for (size_t i = 0; i < scores.size() && i < dots_.size(); ++i) {
    dots_[i]->SetActive(true);
    // Equal scores stack a little so a crowd is seen as one.
    const float lift = static_cast<float>((i % 5) * 3) - 6;
    // The lift goes by game number and cycles through -6, -3, 0, 3 and 6, whatever the score.
    dots_[i]->GetComponent<Engine::RectTransform>()->anchoredPosition = {xOf(scores[i]), lift};
  }
}

bool EditorView::CellAt(Engine::Vec2 screen, int& x, int& y) const {
  const LevelData& l = Session().doc.Data();
  const Engine::Vec2 p = canvas_->ScreenToCanvas(screen);
  // Stops at the level's own cell count, so spare nodes from a larger board are not hit. When no
  // cell matches, x and y keep their values.
  for (size_t i = 0; i < l.cells.size() && i < cells_.size(); ++i) {
    if (cells_[i]->GetComponent<Engine::RectTransform>()->ContainsCanvasPoint(p)) {
      x = static_cast<int>(i) % l.width;
      y = static_cast<int>(i) / l.width;
      return true;
    }
  }
  return false;
}

void EditorView::HandlePainting() {
  Engine::Input& in = Engine::Runtime::Current()->GetInput();
  LevelDocument& doc = Session().doc;
  const Brush& brush = Palette()[std::min(Session().tool, Palette().size() - 1)].brush;
  int x = -1, y = -1;
  // A stroke can begin only on a cell and with the rules panel closed; a press elsewhere that is
  // then dragged onto the board paints nothing.
  if (in.GetMouseButtonDown() && !Session().rulesOpen && CellAt(in.MousePosition(), x, y)) {
    painting_ = true;
    doc.BeginStroke();
    doc.Paint(x, y, brush);
    lastX_ = x, lastY_ = y;
  } else if (painting_ && in.GetMouseButton() && CellAt(in.MousePosition(), x, y) && (x != lastX_ || y != lastY_)) {
    doc.Paint(x, y, brush);
    lastX_ = x, lastY_ = y;
  }
  // Also ends the stroke when the button is simply no longer held, in case the release itself was
  // not seen. Otherwise painting_ would stay set and Update would hold back the estimate.
  if (painting_ && (in.GetMouseButtonUp() || !in.GetMouseButton())) {
    painting_ = false;
    doc.EndStroke();
  }
}

void EditorView::Save() {
  EditorSession& s = Session();
  std::error_code ec;
  // The flag is set when the file could not be read at start-up, so the first save copies that
  // file to ".bak" before writing over it. It is then cleared, or the next save would replace the
  // copy with the editor's own output.
  if (s.keepBackup && std::filesystem::exists(s.path, ec)) {
    std::filesystem::copy_file(s.path, s.path + ".bak", std::filesystem::copy_options::overwrite_existing, ec);
    s.keepBackup = false;
  }
  std::string error;
  if (!s.doc.Save(s.path, error)) return SetStatus("editor_status_save_failed", {error});
  // The check follows the save and changes just the message: an unfinished level can be saved, but
  // not played.
  const Problem p = CheckLevel(s.doc.Data());
  if (p.Ok())
    SetStatus("editor_status_saved", {s.path});
  else
    SetStatus("editor_status_saved_problem", {s.path, ProblemText(p)});
}

void EditorView::Open() {
  EditorSession& s = Session();
  // Loads into a separate document, so a file that cannot be read leaves the board as it was.
  LevelDocument loaded;
  std::string error;
  if (!loaded.Load(s.path, error)) return SetStatus("editor_status_open_failed", {error});
  // Opening again is one more step: undo brings back what was on the board.
  s.doc.Apply(loaded.Data());
  SetStatus("editor_status_opened", {s.path});
}

void EditorView::Play() {
  EditorSession& s = Session();
  const Problem p = CheckLevel(s.doc.Data());
  if (!p.Ok()) return SetStatus("editor_status_not_playable", {ProblemText(p)});
  // The play test runs from a temporary file, so unsaved changes can be tried without touching the
  // session's path. The process number keeps two running editors from writing the same file.
  const std::string file =
      (std::filesystem::temp_directory_path() / ("bv-editor-play-" + std::to_string(getpid()) + ".json")).string();
  LevelDocument copy;
  copy.Reset(s.doc.Data());
  std::string error;
  if (!copy.Save(file, error)) return SetStatus("editor_status_save_failed", {error});
  s.estimate.Stop();
  // Marks the level as not estimated, so that Update starts the estimate afresh on return even
  // though the document has not changed.
  s.estimatedRevision = -1;
  s.playTesting = true;
  Engine::Log::Info("editor: play-testing " + s.path);
  // The callback captures nothing and writes just to the session, since this view may be gone by
  // the time the game ends.
  TryOut(*Engine::Runtime::Current(), file, kSceneName, [](const TryOutResult& r) {
    switch (r.outcome) {
      case TryOutResult::Outcome::Won:
        SetStatus("editor_status_played_won", {std::to_string(r.score), std::to_string(r.limitLeft)});
        break;
      case TryOutResult::Outcome::Lost:
        SetStatus("editor_status_played_lost", {std::to_string(r.score)});
        break;
      case TryOutResult::Outcome::Left:
        SetStatus("editor_status_played_left", {std::to_string(r.score)});
        break;
    }
  });
}

void EditorView::Update() {
  if (!view_) return;
  EditorSession& s = Session();
  Engine::Runtime* rt = Engine::Runtime::Current();
  HandlePainting();
  if (rt->GetInput().KeyPressed(Engine::Key::Enter)) Play();
  // The play scene takes over at the end of this frame; the estimate starts again on return.
  if (s.playTesting) return;
  if (rt->GetInput().BackPressed() && s.rulesOpen) {
    s.rulesOpen = false;
    shownRevision_ = -1;
  }
  // The estimate restarts once the level has stayed unchanged a moment (a drag is one change).
  const double now = rt->Time().unscaledTime;
  // Each new revision stops the estimate of the outdated level and restarts the waiting time.
  // After edits at 10.0 and 10.2 s the next estimate starts in the first frame from 10.5 s on, and
  // not while a stroke is still open.
  if (s.seenRevision != s.doc.Revision()) {
    s.seenRevision = s.doc.Revision();
    s.editedAt = now;
    s.estimate.Stop();
  }
  if (s.estimatedRevision != s.doc.Revision() && !painting_ && now - s.editedAt >= kEstimateDelay) {
    // Recorded before the check, so a level with a problem is checked once per revision and not in
    // every frame.
    s.estimatedRevision = s.doc.Revision();
    s.problem = CheckLevel(s.doc.Data());
    s.estimateBlocked = !s.problem.Ok();
    if (!s.estimateBlocked) s.estimate.Restart(s.doc.Data());
  }
  // Comparing the state before and after Poll catches the one frame in which the estimate
  // finishes, so the log gets one line per run.
  const auto before = s.estimate.GetState();
  s.estimate.Poll();
  if (before == LiveEstimate::State::Running && s.estimate.GetState() == LiveEstimate::State::Done)
    Engine::Log::Info("editor: estimate of " + std::to_string(s.estimate.Result().games) + " games in " +
                      Fixed(s.estimate.Result().seconds, 2) + " s");
  // Comes after all input handling, so an edit or a closed panel shows in the same frame.
  if (shownRevision_ != s.doc.Revision()) Refresh();
  RefreshEstimate();
  if (auto* t = Get<Engine::Text>(view_, "Status/Text"))
    t->text = s.statusKey.empty() ? Msg("editor_status_hint") : Fmt(s.statusKey, s.statusArgs);
}

}  // namespace

// Created on first use and kept until the program ends; every view and callback works on this one
// object.
EditorSession& Session() {
  static EditorSession session;
  return session;
}

void RegisterEditorScene(Engine::Runtime& rt, const std::string& path) {
  EditorSession& s = Session();
  s.path = path.empty() ? "level.json" : path;
  std::error_code ec;
  // With the error code overload, a path that cannot be examined counts as a new file instead of
  // throwing.
  if (std::filesystem::exists(s.path, ec)) {
    std::string error;
    if (s.doc.Load(s.path, error)) {
      SetStatus("editor_status_opened", {s.path});
    } else {
      // The unreadable file stays in place for now; this tells Save to keep a copy before the
      // first write.
      s.keepBackup = true;
      SetStatus("editor_status_open_failed", {error});
      Engine::Log::Warning("editor: " + error);
    }
  } else {
    SetStatus("editor_status_new_file", {s.path});
  }
  // Without the game's host (tests, tools) messages come in the device language.
  if (typeid(Common::AppFace::Instance()) == typeid(Common::DefaultAppFace))
    Common::AppFace::AssembleAppFace(std::make_shared<Common::LanguageAppFace>());
  // The builder runs when the scene is entered, including the return from a play test. The
  // components and borders are registered before the view is added, because its Start builds
  // templates that use them.
  rt.RegisterScene(kSceneName, [](Engine::Node& root) {
    Common::GameCore::RegisterFrameworkComponents(Engine::TemplateRegistry::Instance());
    Common::GameCore::RegisterUiKitBorders();
    root.CreateChild("LevelEditor")->AddComponent<EditorView>();
  });
}

}  // namespace Editor
