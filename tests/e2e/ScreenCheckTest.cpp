// The screen check: every dialog, popup, guide balloon and desktop-host page opened as the game
// (or the host) opens it, in all ten languages, on a phone's screen (360 x 640) and a large one
// (1080 x 1920). It fails on a text outside its box, a word cut between its letters, a line
// starting with closing punctuation, a lone character on a Chinese or Japanese last line, or an
// image drawn over a text's letters (descenders and accents included). The layout is
// checked headless (it is the same at every size in canvas units, but the canvas scale and the
// safe area are the screen's); only the map's seam needs pixels, rendered in a private Xvfb.
// Then one case per fault players met, so that each stays mended.
// A failure names "language/size/view/node: key <what is wrong> (text)".
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/Scenes.h"
#include "app/Startup.h"
#include "board/Boosters.h"
#include "board/PuzzleMatchManager.h"
#include "economy/DailyRewardDialog.h"
#include "economy/RewardDialogs.h"
#include "economy/SigninRewardBoxDialog.h"
#include "economy/SmallDialogs.h"
#include "engine/HeadlessBackend.h"
#include "engine/Image.h"
#include "engine/Mask.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/SdlBackend.h"
#include "flow/DialogFixture.h"
#include "flow/LevelButton.h"
#include "flow/LevelScene.h"
#include "flow/MapScrollRect.h"
#include "flow/NoMoveDialog.h"
#include "flow/ReadyDialog.h"
#include "flow/RetryDialog.h"
#include "flow/ShopDialogs.h"
#include "flow/WinDialog.h"
#include "framework/TextFit.h"
#include "guide/GuideControl.h"
#include "guide/GuideView.h"
#include "host/GameToPlatform.h"
#include "host/desktop/DesktopHost.h"
#include "host/desktop/DesktopHostPages.h"
#include "support/Pixels.h"
#include "support/WindowGame.h"
#include "support/Xvfb.h"

namespace {

using Common::ELanguage;
using Common::GameCore::ConfigMgr;
using Common::GameCore::TextOverflow;

struct LanguageCase {
  ELanguage language;
  const char* column;
};

const LanguageCase kLanguages[] = {
    {ELanguage::Other, "message"},
    {ELanguage::German, "de"},
    {ELanguage::French, "fr"},
    {ELanguage::Spanish, "es"},
    {ELanguage::Portuguese, "pt"},
    {ELanguage::Japanese, "jp"},
    {ELanguage::Russian, "ru"},
    {ELanguage::Thai, "th"},
    {ELanguage::ChineseSimplified, "cn_sc"},
    {ELanguage::ChineseTraditional, "cn_tr"},
};

const Engine::Vec2 kScreens[] = {{360, 640}, {1080, 1920}};

class ScreenCheck : public FlowTest::DialogTest, public ::testing::WithParamInterface<LanguageCase> {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    UseLanguage(GetParam().language);
    Brightvale::UserModel::Instance().Currency = "$";
    Brightvale::UserModel::Instance().CurrencyRate = 1;
    scene.lvl = MakeLevel(12, true, 2);
    scene.score = 123456;
  }
  void UseLanguage(ELanguage language) {
    Common::SetDeviceLanguage(language);
    Common::AppFace::AssembleAppFace(std::make_shared<Common::LanguageAppFace>(language));
  }
  void UseScreen(Engine::Vec2 size) {
    auto* headless = dynamic_cast<Engine::HeadlessBackend*>(&rt.Backend());
    ASSERT_NE(headless, nullptr);
    headless->SetScreenSize(size);
    screen = std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y));
    rt.Frame();
  }
  void Report(const std::string& where, const TextOverflow& o) {
    ADD_FAILURE() << GetParam().column << "/" << screen << "/" << where << "/" << o.Describe();
  }
  void Check(const std::string& where, const Engine::Node* root) {
    ASSERT_NE(root, nullptr) << where << " did not open";
    for (const TextOverflow& o : Common::GameCore::FindTextOverflows(*root)) Report(where, o);
  }
  // Closes the view (and what it opened) so the next one opens over the bare scene.
  static void CloseNow(Common::GameCore::BaseView& view) {
    if (auto* d = dynamic_cast<Common::GameCore::Dialog*>(&view))
      d->CloseImmediately();
    else
      view.Close();
  }
  void CloseAllNow(Common::GameCore::BaseView& view) {
    CloseNow(view);
    for (const char* other : {"GuideView", "Toast", "WaitingView", "BalanceDialog", "RedeemDialog", "StarRewardDialog"})
      if (auto* v = dynamic_cast<Common::GameCore::BaseView*>(Ui().FindView(other)))
        if (Ui().GetState(other) == Common::GameCore::EViewState::Open) CloseNow(*v);
    rt.Frame();
  }

  FlowTest::FakeScene scene;
  std::string screen;
};

// A view the game opens, and how it opens it.
struct Opener {
  const char* name;
  std::function<Common::GameCore::BaseView&(Common::GameCore::UIMgr&, FlowTest::FakeScene&)> open;
};

// The in-game booster shop as a booster button opens it.
std::function<Common::GameCore::BaseView&(Common::GameCore::UIMgr&, FlowTest::FakeScene&)> BoosterShop(
    Tilecraft::Game::Common::BoosterType type) {
  return [type](Common::GameCore::UIMgr& ui, FlowTest::FakeScene&) -> Common::GameCore::BaseView& {
    static std::map<Tilecraft::Game::Common::BoosterType, Tilecraft::Game::Common::PlainBoosterButton> buttons;
    auto& d = ui.GetView<Brightvale::Game::BuyBoostersDialog>();
    d.Open(&buttons.try_emplace(type, type).first->second);
    return d;
  };
}

std::vector<Opener> Openers() {
  using namespace Brightvale;
  using namespace Brightvale::Game;
  using Tilecraft::Game::Common::StartDashBoosterType;
  return {
      {"ReadyDialog",
       [](Common::GameCore::UIMgr& ui, [[maybe_unused]] FlowTest::FakeScene& scene) -> Common::GameCore::BaseView& {
         auto& d = ui.GetView<ReadyDialog>();
         d.Open(12);
         return d;
       }},
      {"RetryDialog",
       [](Common::GameCore::UIMgr& ui, [[maybe_unused]] FlowTest::FakeScene& scene) -> Common::GameCore::BaseView& {
         auto& d = ui.GetView<RetryDialog>();
         d.Open(*scene.lvl);
         return d;
       }},
      {"WinDialog",
       [](Common::GameCore::UIMgr& ui, [[maybe_unused]] FlowTest::FakeScene& scene) -> Common::GameCore::BaseView& {
         auto& d = ui.GetView<WinDialog>();
         d.Open(*scene.lvl, scene.score);
         return d;
       }},
      {"NoMoveDialog",
       [](Common::GameCore::UIMgr& ui, [[maybe_unused]] FlowTest::FakeScene& scene) -> Common::GameCore::BaseView& {
         auto& d = ui.GetView<NoMoveDialog>();
         d.Open(&scene);
         return d;
       }},
      {"BuyLivesDialog",
       [](Common::GameCore::UIMgr& ui, [[maybe_unused]] FlowTest::FakeScene& scene) -> Common::GameCore::BaseView& {
         auto& d = ui.GetView<BuyLivesDialog>();
         d.Open();
         return d;
       }},
      {"OpenBoosterDialog",
       [](Common::GameCore::UIMgr& ui, [[maybe_unused]] FlowTest::FakeScene& scene) -> Common::GameCore::BaseView& {
         auto& d = ui.GetView<OpenBoosterDialog>();
         d.Open(StartDashBoosterType::AddMoves);
         return d;
       }},
      {"BuyBoostersDialog/Lollipop", BoosterShop(Tilecraft::Game::Common::BoosterType::Lollipop)},
      {"BuyBoostersDialog/Bomb", BoosterShop(Tilecraft::Game::Common::BoosterType::Bomb)},
      {"BuyBoostersDialog/Switch", BoosterShop(Tilecraft::Game::Common::BoosterType::Switch)},
      {"BuyBoostersDialog/ColorBomb", BoosterShop(Tilecraft::Game::Common::BoosterType::ColorBomb)},
      {"StarRewardDialog",
       [](Common::GameCore::UIMgr& ui, [[maybe_unused]] FlowTest::FakeScene& scene) -> Common::GameCore::BaseView& {
         StarRewardDialog::Open(3);
         return ui.GetView<StarRewardDialog>();
       }},
      {"LevelRewardDialog",
       [](Common::GameCore::UIMgr& ui, [[maybe_unused]] FlowTest::FakeScene& scene) -> Common::GameCore::BaseView& {
         LevelRewardDialog::Open(1, {});
         return ui.GetView<LevelRewardDialog>();
       }},
      {"LevelRewardDialog/cash",
       [](Common::GameCore::UIMgr& ui, [[maybe_unused]] FlowTest::FakeScene& scene) -> Common::GameCore::BaseView& {
         LevelRewardDialog::Open(2, {});
         return ui.GetView<LevelRewardDialog>();
       }},
      {"LevelRewardBoxDialog",
       [](Common::GameCore::UIMgr& ui, [[maybe_unused]] FlowTest::FakeScene& scene) -> Common::GameCore::BaseView& {
         auto& d = ui.GetView<LevelRewardBoxDialog>();
         d.Open();
         return d;
       }},
      {"CommonRewardDialog",
       [](Common::GameCore::UIMgr& ui, [[maybe_unused]] FlowTest::FakeScene& scene) -> Common::GameCore::BaseView& {
         CommonRewardDialog::Open(CommonRewardType::BigHammer, 1);
         return ui.GetView<CommonRewardDialog>();
       }},
      {"BalanceDialog",
       [](Common::GameCore::UIMgr& ui, [[maybe_unused]] FlowTest::FakeScene& scene) -> Common::GameCore::BaseView& {
         BalanceDialog::Open(1.5f, {}, true);
         return ui.GetView<BalanceDialog>();
       }},
      {"RedeemDialog",
       [](Common::GameCore::UIMgr& ui, [[maybe_unused]] FlowTest::FakeScene& scene) -> Common::GameCore::BaseView& {
         auto& d = ui.GetView<RedeemDialog>();
         d.Open();
         return d;
       }},
      {"DailyRewardDialog",
       [](Common::GameCore::UIMgr& ui, [[maybe_unused]] FlowTest::FakeScene& scene) -> Common::GameCore::BaseView& {
         auto& d = ui.GetView<DailyRewardDialog>();
         d.Open();
         return d;
       }},
      {"SigninRewardBoxDialog",
       [](Common::GameCore::UIMgr& ui, [[maybe_unused]] FlowTest::FakeScene& scene) -> Common::GameCore::BaseView& {
         auto& d = ui.GetView<SigninRewardBoxDialog>();
         d.Open(3, {});
         return d;
       }},
      {"RateDialog",
       [](Common::GameCore::UIMgr& ui, [[maybe_unused]] FlowTest::FakeScene& scene) -> Common::GameCore::BaseView& {
         auto& d = ui.GetView<RateDialog>();
         d.Open();
         return d;
       }},
      {"HelpDialog",
       [](Common::GameCore::UIMgr& ui, [[maybe_unused]] FlowTest::FakeScene& scene) -> Common::GameCore::BaseView& {
         auto& d = ui.GetView<HelpDialog>();
         d.Open();
         return d;
       }},
      {"NetworkErrorDialog",
       [](Common::GameCore::UIMgr& ui, [[maybe_unused]] FlowTest::FakeScene& scene) -> Common::GameCore::BaseView& {
         NetworkErrorDialog::Open({});
         return ui.GetView<NetworkErrorDialog>();
       }},
      {"Toast",
       [](Common::GameCore::UIMgr& ui, [[maybe_unused]] FlowTest::FakeScene& scene) -> Common::GameCore::BaseView& {
         Toast::Open("network_error_video_inavaliable");
         return ui.GetView<Toast>();
       }},
  };
}

TEST_P(ScreenCheck, EveryDialogReadsWellOnBothScreens) {
  for (Engine::Vec2 size : kScreens) {
    UseScreen(size);
    for (const Opener& o : Openers()) {
      Common::GameCore::BaseView& view = o.open(Ui(), scene);
      Settle();
      Check(o.name, view.root());
      CloseAllNow(view);
    }
  }
}

TEST_P(ScreenCheck, EveryPopupAndGuideBalloonReadsWellOnBothScreens) {
  Engine::Node* parent = Ui().GetCanvasTrans(Common::GameCore::EViewType::Dialog);
  for (Engine::Vec2 size : kScreens) {
    UseScreen(size);
    // The popups, and the screens around them as their templates stand: the loading view, the
    // map's top bar and the level's HUD.
    std::vector<std::string> templates = Engine::Resources::List("Popups");
    for (const char* view : {"UI/LoadingView", "UI/GameView", "UI/GameScene"}) templates.emplace_back(view);
    for (const std::string& path : templates) {
      Engine::Node* root = Engine::TemplateRegistry::Instance().Instantiate(std::string_view(path), parent);
      rt.Frame();
      Check(path, root);
      if (root) root->DestroyImmediate();
    }
    // The tutorial's balloons as the guide fills them, each shown in turn.
    Engine::Node* guide = Engine::TemplateRegistry::Instance().Instantiate("UI/GuideControl", parent);
    ASSERT_NE(guide, nullptr);
    guide->AddComponent<Tilecraft::Game::Common::GuideControl>()->Bind(*guide);
    rt.Frame();
    Check("UI/GuideControl", guide);
    guide->DestroyImmediate();
  }
}

// The balance dialog with its guide over it, before and after the guide's first press: the frame
// lies on the amount, then on the tip, and the arrow never covers one of the dialog's texts.
TEST_P(ScreenCheck, TheBalanceGuideFramesItsTextsAndItsArrowHidesNone) {
  using Brightvale::Game::GuideView;
  for (Engine::Vec2 size : kScreens) {
    UseScreen(size);
    Common::CommonPrefsMgr::Instance().DeleteKey("_can_show_guide_Balance");
    Brightvale::BalanceDialog::Open(1.5f, {}, true);
    Settle();
    auto& dialog = Ui().GetView<Brightvale::BalanceDialog>();
    GuideView::Show(Tilecraft::Game::Common::GuideStep::Balance, &dialog);
    Settle();
    auto& g = Ui().GetView<GuideView>();
    ASSERT_TRUE(g.root() && g.root()->ActiveInHierarchy()) << "the balance guide did not open";
    auto canvasRect = [&](Common::GameCore::BaseView& v, const char* path) {
      return v.Find<Engine::RectTransform>(path)->GetWorldRect();
    };
    auto covers = [&](const Engine::Rect& r, const char* path) {
      for (const Engine::Rect& ink : Common::GameCore::TextInkRects(*dialog.Find<Engine::Text>(path))) {
        Engine::Rect hit = r.Intersect(ink);
        if (hit.w * hit.h > 0.1f * ink.w * ink.h) return true;
      }
      return false;
    };
    auto frames = [&](const char* path) {
      Engine::Rect frame = canvasRect(g, "Panel/Phase1/Target"), text = canvasRect(dialog, path);
      Engine::Vec2 c{text.x + text.w / 2, text.y + text.h / 2};
      return frame.Contains(c);
    };
    for (int press = 0; press < 2; ++press) {
      SCOPED_TRACE(press == 0 ? "first balloon" : "after the first press");
      Check("BalanceDialog", dialog.root());
      Check("GuideView", g.root());
      EXPECT_TRUE(frames(press == 0 ? "Panel/Amount" : "Panel/Tip")) << screen;
      Engine::Rect arrow = canvasRect(g, "Panel/Phase1/arrow");
      for (const char* text : {"Panel/Amount", "Panel/Total", "Panel/Tip", "Panel/Header/Title", "Panel/btn_ok/Label"})
        EXPECT_FALSE(covers(arrow, text)) << "the guide's arrow covers " << text << " on " << screen;
      if (press == 0) {
        Press(g, "Panel/Phase1");
        rt.RunFor(GuideView::kTweenSeconds + 0.1);
      }
    }
    CloseAllNow(g);
    CloseAllNow(dialog);
  }
}

// The record ribbon stays clear of the third star, which lands above the score box.
TEST_P(ScreenCheck, TheRecordRibbonLeavesTheThirdStarWhole) {
  auto& d = Ui().GetView<Brightvale::Game::WinDialog>();
  d.Open(*scene.lvl, scene.score);
  Settle();
  Engine::Node* ribbon = d.Find("Panel/GoalBox/NewRecord");
  ASSERT_NE(ribbon, nullptr);
  ribbon->SetActive(true);
  rt.Frame();
  Engine::Rect r = ribbon->GetComponent<Engine::RectTransform>()->GetWorldRect();
  for (const char* star : {"Panel/Stars/Star3", "Panel/Stars/Slot3", "Panel/Stars/Star2"}) {
    Engine::Rect s = d.Find<Engine::RectTransform>(star)->GetWorldRect();
    // The star lands with a small overshoot: keep a tenth of its size free around it.
    s = {s.x - s.w * 0.05f, s.y - s.h * 0.05f, s.w * 1.1f, s.h * 1.1f};
    EXPECT_EQ(r.Intersect(s).w * r.Intersect(s).h, 0.f) << "the record ribbon covers " << star;
  }
  Check("WinDialog+record", d.root());
}

// The map's side buttons say what they open (all but the settings gear), in every language.
TEST_P(ScreenCheck, EveryMapSideButtonButTheGearIsNamed) {
  Engine::Node* parent = Ui().GetCanvasTrans(Common::GameCore::EViewType::Dialog);
  Engine::Node* bar = Engine::TemplateRegistry::Instance().Instantiate("UI/GameView", parent);
  ASSERT_NE(bar, nullptr);
  rt.Frame();
  Engine::Node* buttons = bar->Find("SafeArea/Buttons");
  ASSERT_NE(buttons, nullptr);
  ASSERT_FALSE(buttons->Children().empty());
  for (const auto& button : buttons->Children()) {
    if (button->Name() == "btn_settings") continue;
    Engine::Node* node = button->Find("Label");
    auto* label = node ? node->GetComponent<Engine::Text>() : nullptr;
    ASSERT_NE(label, nullptr) << button->Name() << " has no label";
    EXPECT_FALSE(label->text.empty()) << button->Name();
  }
  bar->DestroyImmediate();
}

// A locked start booster's hint reads "Win level 8 / to unlock": the level number stands apart
// from the words before it, as a space would set it, in every language.
TEST_P(ScreenCheck, TheStartBoosterHintSetsTheLevelApartFromItsWords) {
  auto& d = Ui().GetView<Brightvale::Game::ReadyDialog>();
  d.Open(12);
  Settle();
  for (int k = 1; k <= 3; ++k) {
    const std::string tip = "Panel/boosters/booster" + std::to_string(k) + "/tips/";
    auto* words = d.Find<Engine::Text>(tip + "Level");
    auto* number = d.Find<Engine::Text>(tip + "num");
    ASSERT_TRUE(words && number) << tip;
    float wordsEnd = -1e9f, numberStart = 1e9f;
    for (const Engine::Rect& r : Common::GameCore::TextInkRects(*words)) wordsEnd = std::max(wordsEnd, r.x + r.w);
    for (const Engine::Rect& r : Common::GameCore::TextInkRects(*number)) numberStart = std::min(numberStart, r.x);
    EXPECT_GE(numberStart - wordsEnd, 0.2f * static_cast<float>(words->fontSize))
        << tip << ": \"" << words->text << "\" runs into \"" << number->text << "\"";
  }
}

// Coin and cash figures in the redeem and balance dialogs are grouped by thousands, like the top
// bar's coins.
TEST_P(ScreenCheck, RedeemFiguresAreGroupedByThousands) {
  Brightvale::UserModel::Instance().SetCoinCount(3500);
  Brightvale::UserModel::Instance().SetCashValue(1234.5f);
  auto& d = Ui().GetView<Brightvale::RedeemDialog>();
  d.Open();
  Settle();
  EXPECT_NE(TextOf(d, "Panel/Coin/Line").find("599,999"), std::string::npos) << TextOf(d, "Panel/Coin/Line");
  EXPECT_NE(TextOf(d, "Panel/Coin/Count").find("3,500"), std::string::npos) << TextOf(d, "Panel/Coin/Count");
  EXPECT_NE(TextOf(d, "Panel/Cash/Count").find("1,234.50"), std::string::npos) << TextOf(d, "Panel/Cash/Count");
  CloseAllNow(d);
  Brightvale::BalanceDialog::Open(1500.25f, {}, false);
  Settle();
  auto& balance = Ui().GetView<Brightvale::BalanceDialog>();
  EXPECT_NE(TextOf(balance, "Panel/Amount").find("1,500.25"), std::string::npos) << TextOf(balance, "Panel/Amount");
  EXPECT_NE(TextOf(balance, "Panel/Total").find("1,234.50"), std::string::npos) << TextOf(balance, "Panel/Total");
}

// The desktop host's pages (what the phone's host application shows: the bonus page, the redeem
// pages, a video and an advertisement), filled as the host fills them, judged like the dialogs.
TEST_P(ScreenCheck, TheDesktopHostsPagesReadWellOnBothScreens) {
  using namespace Brightvale;
  using namespace Brightvale::Desktop;
  Desktop::DesktopHostOptions options;
  options.profileDirectory = Engine::Device::ProfileDirectory();
  options.ads = AdsMode::Normal;
  options.wallet = [](auto done) { done(HostWallet{1234567, 1234.5}); };
  options.assets.goods = [](auto done) {
    done(std::vector<HostGoods>{{"Gift card 10", 10, 0}, {"Gift card 25", 25, 0}, {"Gift card 100", 100, 0}});
  };
  options.assets.newOrder = [](double price) { return HostOrder{"1", price, ""}; };
  options.assets.consume = [](const HostOrder&, auto done) { done(HostOrderOutcome::Done, 10000); };
  DesktopHost::Install(options, &rt);
  GameToPlatform::ResetForTests();
  GameToPlatform::SetHooks({[](bool) {}, [](const std::string&) {}, [] { return true; }});
  auto* pages = DesktopHostPages::Create(rt);
  ASSERT_NE(pages, nullptr);
  const std::pair<const char*, std::function<void()>> opens[] = {
      {"bonus", [] { GameToPlatform::OpenDetail(); }},
      {"points", [] { GameToPlatform::OpenPointView(); }},
      {"redeem", [] { GameToPlatform::OpenCheckView(); }},
      {"video", [] { GameToPlatform::WatchVideo([](bool) {}); }},
      {"advertisement", [] { GameToPlatform::PlayFullAd(4, "screen_check"); }},
  };
  for (Engine::Vec2 size : kScreens) {
    UseScreen(size);
    for (const auto& [name, open] : opens) {
      open();
      rt.RunFor(0.5);
      EXPECT_TRUE(pages->PageVisible()) << name;
      Check(std::string("DesktopHostPages/") + name, pages->GetNode());
      pages->PressClose();
      rt.RunFor(2.5);  // an advertisement closes only after its first seconds
      pages->PressClose();
      rt.RunFor(0.5);
    }
  }
  DesktopHost::Uninstall();
  GameToPlatform::ResetForTests();
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenCheck, ::testing::ValuesIn(kLanguages),
                         [](const auto& param) { return std::string(param.param.column); });

// The image as ARGB8888 (null when unreadable); the caller frees it.
SDL_Surface* LoadArgb(const std::string& file) {
  SDL_Surface* raw = IMG_Load(file.c_str());
  if (!raw) return nullptr;
  SDL_Surface* img = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  return img;
}
TestSupport::Rgb At(const SDL_Surface* img, int x, int y) {
  Uint32 v = static_cast<const Uint32*>(img->pixels)[y * (img->pitch / 4) + x];
  return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
}
int Distance(TestSupport::Rgb a, TestSupport::Rgb b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// A texture seam inside a node's box: a row of pixels that differs from both rows beside it
// while they agree with each other, along most of the box's middle. Returns the row, or -1.
int SeamLine(const SDL_Surface* img, const SDL_Rect& box) {
  const int x0 = box.x + box.w / 5, x1 = box.x + box.w * 4 / 5;
  for (int y = std::max(1, box.y); y < std::min(img->h - 1, box.y + box.h); ++y) {
    int line = 0;
    for (int x = x0; x < x1; ++x) {
      TestSupport::Rgb up = At(img, x, y - 1), here = At(img, x, y), down = At(img, x, y + 1);
      line += Distance(up, here) > 60 && Distance(here, down) > 60 && Distance(up, down) <= 60;
    }
    if (line > (x1 - x0) / 2) return y;
  }
  return -1;
}

// The share of a node's opaque pixels (the same drawn over black and over white strips) that
// something else covers in the full picture.
double CoveredShare(const SDL_Surface* full, const SDL_Surface* onBlack, const SDL_Surface* onWhite,
                    const SDL_Rect& box) {
  long own = 0, covered = 0;
  for (int y = box.y; y < box.y + box.h; ++y)
    for (int x = box.x; x < box.x + box.w; ++x) {
      TestSupport::Rgb a = At(onBlack, x, y);
      if (Distance(a, At(onWhite, x, y)) > 12) continue;  // see-through: what lies under shows
      ++own;
      covered += Distance(At(full, x, y), a) > 40;
    }
  return own ? static_cast<double>(covered) / static_cast<double>(own) : 0;
}

// The map where two scenery strips meet: the current level's button and glow stand across the
// boundary (level 7 on the first strip's top edge) and are drawn whole, on a phone's screen and
// a large one.
TEST(ScreenCheckMap, NoSeamCutsTheLevelButtonsWhereTwoStripsMeet) {
  TestSupport::Xvfb xvfb;
  if (!xvfb.Start("1120x1960x24")) GTEST_SKIP() << "no Xvfb: " << xvfb.Error();
  auto shots = std::filesystem::path(BV_BINARY_DIR) / "screenshots";
  std::filesystem::create_directories(shots);
  for (auto [w, h] : {std::pair{360, 640}, std::pair{1080, 1920}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    auto profile = TestSupport::FreshWindowProfile("screen-map", 29);
    Common::CommonPrefsMgr::Instance().ClearCache();
    Engine::Store::Shared().SetInt("next_level", 7);
    auto& match = Tilecraft::Game::Common::PuzzleMatchManager::Instance();
    match.lastSelectedLevel = 0;
    match.unlockedNextLevel = match.IsLastLevelSuccess = false;
    Engine::SdlBackendOptions so;
    so.width = w;
    so.height = h;
    so.softwareRenderer = true;
    auto backend = Engine::SdlBackend::Create(so);
    ASSERT_NE(backend, nullptr);
    Engine::SdlBackend* sdl = backend.get();
    Engine::RuntimeOptions ro;
    ro.backend = std::move(backend);
    Engine::Runtime rt(std::move(ro));
    App::AppOptions options;
    options.map = true;
    options.profileDir = profile.string();
    std::string error;
    ASSERT_TRUE(App::InstallPlatform(rt, options, error)) << error;
    Tilecraft::Game::Scenes::LevelScene::DialogHooks().ready = [](int) {};
    rt.LoadScene(App::RegisterScenes(rt, options));
    rt.RunFor(1);
    auto* map = Tilecraft::Game::Scenes::LevelScene::Instance;
    ASSERT_NE(map, nullptr);
    map->scrollRect->SetPosition(-1258);  // level 7's centre, 22 units under the strips' boundary
    map->scrollRect->UpdateVisibleStrips();
    rt.RunFor(0.5);
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    std::string file = (shots / ("screen-map-seam-" + size + ".png")).string();
    ASSERT_TRUE(sdl->Screenshot(file));
    // The same frame without the strips, the buttons over the view's own plain ground, black and
    // then white: what stays the same is drawn opaquely, and must be what the full frame shows.
    std::vector<Engine::Image*> strips;
    for (const auto& child : map->scrollRect->Content()->GetNode()->Children())
      if (auto* image = child->GetComponent<Engine::Image>()) strips.push_back(image);
    ASSERT_FALSE(strips.empty());
    Engine::Node* view = map->scrollRect->GetNode();
    auto* ground = view->GetComponent<Engine::Image>();
    auto* mask = view->GetComponent<Engine::Mask>();
    ASSERT_TRUE(ground && mask);
    const Engine::Color groundColor = ground->color;
    const bool maskShown = mask->showMaskGraphic;
    for (Engine::Image* image : strips) image->SetEnabled(false);
    mask->showMaskGraphic = true;
    auto plain = [&](Engine::Color c, const std::string& name) {
      ground->color = c;
      rt.Frame();
      std::string f = (shots / ("screen-map-seam-" + size + "-" + name + ".png")).string();
      EXPECT_TRUE(sdl->Screenshot(f));
      return LoadArgb(f);
    };
    SDL_Surface* onBlack = plain({0, 0, 0, 1}, "black");
    SDL_Surface* onWhite = plain({1, 1, 1, 1}, "white");
    for (Engine::Image* image : strips) image->SetEnabled(true);
    ground->color = groundColor;
    mask->showMaskGraphic = maskShown;
    SDL_Surface* full = LoadArgb(file);
    ASSERT_TRUE(full && onBlack && onWhite);
    for (int level : {6, 7, 8}) {
      Engine::Node* button = map->ButtonFor(level)->GetNode();
      for (const char* part : {"Button", "Shine"}) {
        Engine::Node* n = button->Find(part);
        if (!n || !n->ActiveInHierarchy()) continue;
        Engine::Rect r = n->GetComponent<Engine::RectTransform>()->GetScreenRect();
        Engine::Vec2 a = sdl->LogicalToWindow({r.x, r.y}), b = sdl->LogicalToWindow({r.x + r.w, r.y + r.h});
        SDL_Rect box{static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x - a.x),
                     static_cast<int>(b.y - a.y)};
        if (box.x < 0 || box.y < 0 || box.x + box.w > full->w || box.y + box.h > full->h) continue;
        EXPECT_EQ(SeamLine(full, box), -1)
            << "a seam line across level " << level << "'s " << part << " (" << file << ")";
        if (std::string(part) == "Button") {
          EXPECT_LT(CoveredShare(full, onBlack, onWhite, box), 0.02)
              << "level " << level << "'s button is partly drawn over (" << file << ")";
        }
      }
    }
    for (SDL_Surface* img : {full, onBlack, onWhite}) SDL_FreeSurface(img);
    App::UninstallPlatform();
    Tilecraft::Game::Scenes::LevelScene::DialogHooks() = {};
  }
  Engine::Store::CloseShared();
}

}  // namespace
