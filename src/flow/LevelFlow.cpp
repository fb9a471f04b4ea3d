/*
 * Runs a level's input and overlays on top of the board and its judge. AttachLevelFlow creates the
 * flow and the judge on the scene node, points the judge's callbacks at the flow and builds the
 * booster bar, prompt and banner. From then on Update passes input to the board each frame, either
 * as normal play or for the booster being aimed, and holds it back while a banner is open or the
 * game is finished. Wins, losses and banners come back from the judge and open the matching dialog
 * or popup. The flow also registers itself as the current game scene, through which other code can
 * read the score or continue a lost level.
 */
#include "flow/LevelFlow.h"

#include <array>
#include <memory>

#include "board/Boosters.h"
#include "board/GameBoard.h"
#include "board/LevelJudge.h"
#include "board/PuzzleMatchManager.h"
#include "economy/LivesSystem.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Store.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "flow/HudKit.h"
#include "flow/FlowRoads.h"
#include "flow/NoMoveDialog.h"
#include "flow/PlayScene.h"
#include "flow/ShopDialogs.h"
#include "flow/WinDialog.h"
#include "engine/Template.h"
#include "framework/ResMgr.h"
#include "framework/UIMgr.h"

namespace Tilecraft::Game::Scenes {
namespace {

using namespace Engine;
using Common::BoosterType;
using Common::GameBoard;
using Common::LevelJudge;

// The map leads up to level 96; the packaged files cycle above 50.
constexpr int kHighestLevel = 96;
// These times also set how long the board takes no input, since Update returns early while a
// banner is open.
constexpr double kRegenBannerSeconds = 3.0;
constexpr double kAwardBannerSeconds = 1.5;

const char* BoosterIcon(BoosterType type) {
  switch (type) {
    case BoosterType::Lollipop:
      return "UI/Atlas/Common/icon_booster_small_hammer";
    case BoosterType::Bomb:
      return "UI/Atlas/Common/BoosterBomb";
    case BoosterType::Switch:
      return "UI/Atlas/Common/icon_booster_swap";
    case BoosterType::ColorBomb:
      return "UI/Atlas/Common/icon_booster_big_hammer";
  }
  return "UI/Atlas/Common/icon_booster_small_hammer";
}

// The title is also the name of the booster's node in the bar, so changing a text here renames
// that node.
const char* BoosterTitle(BoosterType type) {
  switch (type) {
    case BoosterType::Lollipop:
      return "Hammer";
    case BoosterType::Bomb:
      return "Bomb";
    case BoosterType::Switch:
      return "Switch";
    case BoosterType::ColorBomb:
      return "Cross";
  }
  return "?";
}

// What the booster overlay asks for (the literal for the bomb, as the game has always shown).
const char* BoosterPrompt(BoosterType type) {
  switch (type) {
    case BoosterType::Lollipop:
      return "Tap a piece to smash it";
    case BoosterType::Bomb:
      return "Select a tile for the bomb:";
    case BoosterType::Switch:
      return "Drag a piece onto a neighbour to switch them";
    case BoosterType::ColorBomb:
      return "Tap a piece to clear its row and column";
  }
  return "";
}

// One slot of the booster bar, in the form the board's booster input takes. The pointers stay null
// until AttachLevelFlow builds the slot.
class BarButton final : public Common::IBoosterButton {
 public:
  BoosterType type = BoosterType::Lollipop;
  Text* count = nullptr;
  Button* button = nullptr;
  Image* face = nullptr;
  Image* icon = nullptr;
  BoosterType GetBoosterType() const override { return type; }
  void UpdateAmount(int amount) override {
    if (count) count->text = std::to_string(amount);
    // An empty booster is shown greyed, like a disabled kit button.
    if (face) face->SetGrey(amount <= 0);
    if (icon) icon->SetGrey(amount <= 0);
  }
};

// Drives the level and doubles as the scene's public face. The board and judge are plain pointers
// set by AttachLevelFlow, and the banner and prompt nodes must exist before the methods that show
// or hide them are called.
class LevelFlow final : public Behaviour, public Brightvale::Game::IGameSceneFace {
 public:
  GameBoard* board = nullptr;
  LevelJudge* judge = nullptr;
  PlaySceneOptions options;
  // Click listeners and boosterButton hold pointers to these elements, so they must stay at a
  // fixed address; a vector that grows would break them.
  std::array<BarButton, 4> bar;
  BarButton* boosterButton = nullptr;  // the booster being aimed; null outside booster mode
  Node* banner = nullptr;
  Text* bannerText = nullptr;
  // Time at which the banner closes; a negative value means none is open.
  double bannerUntil = -1;
  bool regenBanner = false;
  double bannerStart = 0;
  Node* hudCanvas = nullptr;
  Node* prompt = nullptr;
  Text* promptText = nullptr;
  // The out-of-moves banner was opened for the loss being shown.
  bool lossShown = false;

  bool BannerOpen() const { return bannerUntil >= 0; }

  // The banner is stepped first, so board input resumes in the same frame in which it closes.
  void Update() override {
    Runtime* rt = Runtime::Current();
    UpdateBanner(rt->Time().time);
    // Stands before the early return below, so a finished game does not keep the loss popup from
    // opening.
    if (judge && judge->outcome == LevelJudge::Outcome::Lost && !lossShown) ShowLossBanner();
    if (!board || !judge || judge->gameFinished || BannerOpen()) return;
    if (boosterButton) {
      // The switch booster has its own handler because it is dragged between two pieces, while the
      // others take a tap.
      if (boosterButton->type == BoosterType::Switch)
        board->HandleSwitchBoosterInput(*boosterButton);
      else
        board->HandleBoosterInput(*boosterButton);
    } else {
      board->HandleInput();
    }
  }

  void UpdateBanner(double now) {
    if (!BannerOpen()) return;
    // The small tolerance keeps rounding in the clock from holding the banner open for one more
    // frame.
    if (now >= bannerUntil - 1e-6) {
      bannerUntil = -1;
      banner->SetActive(false);
      return;
    }
    if (regenBanner) {
      static const char* dots[] = {"Regenerating level.", "Regenerating level..", "Regenerating level..."};
      // One step every 0.4 s, looping after 1.2 s: at 1.0 s the index is 2 (three dots), at 1.3 s
      // it is 3 % 3 = 0 (one dot).
      bannerText->text = dots[static_cast<int>((now - bannerStart) / 0.4) % 3];
    }
  }

  // Any path other than the regenerate popup shows the bonus banner. A call while one is open
  // replaces its text and restarts its time.
  void OpenBanner(const std::string& path) {
    double now = Runtime::Current()->Time().time;
    regenBanner = path == "Popups/RegenLevelPopup";
    bannerStart = now;
    bannerUntil = now + (regenBanner ? kRegenBannerSeconds : kAwardBannerSeconds);
    bannerText->text = regenBanner ? "Regenerating level." : "Bonus!";
    banner->SetActive(true);
    // The node is reused, so its scale must be set back before the tween, or a second banner would
    // start at full size with nothing to grow.
    banner->localScale = {0.6f, 0.6f, 1};
    Tweens().Scale(banner, 1.f, 0.3f).SetEase(Ease::OutBack);
  }

  void EnableBoosterMode(BarButton& button) {
    // While one booster is aimed, taps on the bar are ignored until DisableBoosterMode clears it;
    // a tap does not change the choice.
    if (!board || judge->gameFinished || boosterButton) return;
    // Only a booster in stock may be aimed (the stock never goes below 0); an empty one opens its shop.
    if (board->BoosterAmount(button.type) <= 0) {
      if (auto* ui = ::Common::GameCore::UIMgr::Instance()) ui->GetView<Brightvale::Game::BuyBoostersDialog>().Open(&button);
      return;
    }
    boosterButton = &button;
    promptText->text = BoosterPrompt(button.type);
    prompt->SetActive(true);
    board->OnBoosterModeEnabled();
  }

  // Also called on a win or a loss when no booster is aimed, so it has to work with boosterButton
  // already null. The board is told each time.
  void DisableBoosterMode() {
    boosterButton = nullptr;
    prompt->SetActive(false);
    if (board) board->OnBoosterModeDisabled();
  }

  void Start() override { Brightvale::Game::SetCurrentGameScene(this); }
  void OnDestroy() override {
    // Clears the entry only if it is still this flow, so a scene that registered in the meantime
    // is not wiped out.
    if (Brightvale::Game::CurrentGameScene() == this) Brightvale::Game::SetCurrentGameScene(nullptr);
  }

  // IGameSceneFace.
  const Common::Level* level() const override { return board ? board->level.get() : nullptr; }
  int Score() const override { return board ? board->gameState.score : 0; }
  int currentLimitBeforeAward() const override { return judge ? judge->limitLeftAtWin : 0; }
  void Continue() override {
    if (!board || !judge) return;
    // The outcome must leave Lost together with the lossShown reset: with Lost still set, the next
    // Update would open the loss popup again. Clearing lossShown lets a second loss show its
    // popup.
    judge->gameFinished = false;
    judge->outcome = LevelJudge::Outcome::Playing;
    lossShown = false;
    board->Continue();
  }
  // Scene popups over a darkened board; the popup's close takes the darkening with it.
  void OpenPopup(const std::string& path) override {
    auto& registry = TemplateRegistry::Instance();
    // The popup components are registered on first use, ahead of LoadTemplate, which needs them to
    // build the popup.
    if (!registry.IsRegistered("NoMovesPopup")) Brightvale::Game::RegisterFlowComponents(registry);
    Node* panel = hudCanvas->CreateChild("Panel");
    panel->AddComponent<RectTransform>()->Stretch(0, 0, 0, 0);
    auto* dim = panel->AddComponent<Image>();
    dim->SetSprite("Sprites/UI/Mask");
    dim->color = {0, 0, 0, 0};
    Tweens().Value(0, 0.859375f, 0.2f, [dim](float a) { dim->color.a = a; }).SetTarget(panel);
    Node* popup = ::Common::GameCore::ResMgr::Instance().LoadTemplate(path, hudCanvas);
    // The popup may close long after this call, so the closing code holds weak handles and does
    // nothing if the nodes are already gone.
    Weak<Node> weakPanel(panel);
    auto closePanel = [weakPanel] {
      if (Node* p = weakPanel.Get()) {
        auto* image = p->GetComponent<Image>();
        // Fades from the present alpha, not the full value, so closing during the fade-in does not
        // jump. The node is looked up again at the end because it may have been destroyed during
        // the 0.2 s.
        Tweens().Value(image->color.a, 0, 0.2f, [image](float a) { image->color.a = a; }).SetTarget(p).OnComplete([weakPanel] {
          if (Node* q = weakPanel.Get()) q->Destroy();
        });
      }
    };
    // Without a popup there is nothing to close the panel later, so the darkening is removed here.
    if (!popup) {
      closePanel();
      return;
    }
    if (auto* slide = popup->GetComponent<Brightvale::Game::NoMovesPopup>()) {
      Weak<Node> weakPopup(popup);
      // The popup goes at once while the panel fades out behind it. The popup is destroyed last
      // because this very function is stored in one of its components.
      slide->close = [weakPopup, closePanel] {
        closePanel();
        if (Node* p = weakPopup.Get()) p->Destroy();
      };
    }
  }

  void ShowWin() {
    DisableBoosterMode();
    // Passed on before the dialog opens, so the value is in place by then. The board's level must
    // be loaded, as it is dereferenced below.
    Common::PuzzleMatchManager::Instance().unlockedNextLevel = judge->unlockedNextLevel;
    if (auto* ui = ::Common::GameCore::UIMgr::Instance()) ui->GetView<Brightvale::Game::WinDialog>().Open(*board->level, Score());
  }

  void ShowLossBanner() {
    DisableBoosterMode();
    // Update checks the outcome each frame; without this flag it would open a new popup every
    // time.
    lossShown = true;
    OpenPopup("Popups/NoMovesPopup");
  }

  // The dialog is given this flow, whose Continue puts a lost level back in play.
  void ShowNoMoveDialog() {
    if (auto* ui = ::Common::GameCore::UIMgr::Instance()) ui->GetView<Brightvale::Game::NoMoveDialog>().Open(this);
  }
};

}  // namespace

int LevelToOpen() {
  int64_t next = Store::Shared().GetInt("next_level", 0);
  if (next < 1) return 1;
  // Clamped while still 64 bits wide, so a huge stored value becomes 96 instead of overflowing the
  // int. A missing entry reads as 0 and opens level 1 above.
  return static_cast<int>(std::min<int64_t>(next, kHighestLevel));
}

// On an unknown name the error is filled and the current booster stays; on success the error
// string is not touched. The type has no value until the parse succeeds, so it must not be read
// before that.
bool SetStartBooster(const std::string& name, std::string& error) {
  Common::StartDashBoosterType type;
  if (!Common::ParseStartDashBooster(name, type)) {
    error = "unknown start booster '" + name + "' (AddMoves, ReplaceWithSpecial, ReplaceWithColorBomb or None)";
    return false;
  }
  Common::PuzzleMatchManager::Instance().startDashBooster = type;
  return true;
}

// The order matters: the judge's callbacks are set before the board gets the judge, and the banner
// and prompt they use are made further down, so no callback may fire until this function returns.
// The callbacks hold a plain pointer to the flow, which sits on the same node as the judge.
void AttachLevelFlow(Node& sceneNode, Node& hudCanvas, GameBoard& board, const PlaySceneOptions& options) {
  auto* flow = sceneNode.AddComponent<LevelFlow>();
  flow->board = &board;
  flow->options = options;
  auto* judge = sceneNode.AddComponent<LevelJudge>();
  judge->board = &board;
  judge->progressStore = &Store::Shared();
  judge->onWin = [flow] { flow->ShowWin(); };
  // Leads to the dialog; the out-of-moves popup comes separately from Update, which watches the
  // outcome.
  judge->onLose = [flow] { flow->ShowNoMoveDialog(); };
  flow->hudCanvas = &hudCanvas;
  judge->onPopup = [flow](const std::string& path) { flow->OpenBanner(path); };
  judge->onDisableBoosterMode = [flow] { flow->DisableBoosterMode(); };
  flow->judge = judge;
  board.gameScene = judge;

  // Booster bar along the bottom: each booster's picture on a round slot, its name under it and
  // its stock in a red badge.
  Node* barNode = hudCanvas.CreateChild("BoosterBar");
  barNode->AddComponent<RectTransform>()->SetAnchoredBox({0.5f, 0}, {680, 150}, {0, 26});
  const std::array<BoosterType, 4> types = {BoosterType::Lollipop, BoosterType::Bomb, BoosterType::Switch,
                                            BoosterType::ColorBomb};
  for (size_t i = 0; i < types.size(); ++i) {
    BarButton& b = flow->bar[i];
    b.type = types[i];
    // Gives centres at -255, -85, 85 and 255, even about the middle. The slots are 140 wide, which
    // leaves gaps of 30.
    float x = -255.f + 170.f * static_cast<float>(i);
    Node* n = barNode->CreateChild(BoosterTitle(b.type));
    n->AddComponent<RectTransform>()->SetAnchoredBox({0.5f, 0.5f}, {140, 140}, {x, 0});
    b.face = n->AddComponent<Image>();
    b.face->SetSprite("Sprites/UI/PanelLight");
    b.face->type = Image::Type::Sliced;
    b.button = n->AddComponent<Button>();
    b.icon = Hud::AddImage(*n, "Icon", BoosterIcon(b.type), {0.5f, 1}, {88, 88}, {0, -10});
    Hud::OnCream(Hud::AddText(*n, "Text", {0.5f, 0}, {130, 36}, {0, 10}, 26))->text = BoosterTitle(b.type);
    // Anchored to the slot's upper right corner and moved 10 units past both edges, so it
    // overhangs.
    Image* badge = Hud::AddImage(*n, "Badge", "Sprites/UI/Badge", {1, 1}, {50, 50}, {10, 10});
    b.count = Hud::AddText(*badge->GetNode(), "Count", {0.5f, 0.5f}, {40, 36}, {0, 1}, 28, Hud::kRedOutline);
    // Comes after count, face and icon are set, because UpdateAmount skips null parts and the
    // first stock would not show.
    b.UpdateAmount(board.BoosterAmount(b.type));
    BarButton* bp = &b;
    b.button->onClick.AddListener([flow, bp] { flow->EnableBoosterMode(*bp); });
  }
  flow->prompt = hudCanvas.CreateChild("BoosterPrompt");
  // The bar reaches from 26 to 176, so the prompt starts 20 units above it.
  flow->prompt->AddComponent<RectTransform>()->SetAnchoredBox({0.5f, 0}, {660, 70}, {0, 196});
  auto* promptBg = flow->prompt->AddComponent<Image>();
  promptBg->SetSprite("Sprites/UI/ToastBg");
  promptBg->type = Image::Type::Sliced;
  // The strip takes no touches, so it can't catch a tap while a booster is being aimed.
  promptBg->raycastTarget = false;
  flow->promptText = Hud::AddText(*flow->prompt, "Text", {0.5f, 0.5f}, {620, 56}, {0, 0}, 30);
  flow->prompt->SetActive(false);

  // Board banners (reshuffle, bonus).
  flow->banner = hudCanvas.CreateChild("Banner");
  flow->banner->AddComponent<RectTransform>()->SetAnchoredBox({0.5f, 0.5f}, {620, 140}, {0, 0});
  Hud::CentreOnAnchor(*flow->banner);
  auto* bannerImage = flow->banner->AddComponent<Image>();
  bannerImage->SetSprite("Sprites/UI/Ribbon");
  bannerImage->type = Image::Type::Sliced;
  bannerImage->raycastTarget = false;
  flow->bannerText = Hud::AddText(*flow->banner, "Text", {0.5f, 0.5f}, {440, 90}, {0, 6}, 44, Hud::kRedOutline);
  // Starts hidden, in step with bannerUntil at -1; OpenBanner and UpdateBanner change the two
  // together.
  flow->banner->SetActive(false);

}

}  // namespace Tilecraft::Game::Scenes
