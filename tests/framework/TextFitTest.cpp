// Every language's texts fit their boxes: the templates with the texts their keys name, the texts
// code writes into template boxes (with long sample numbers), and the tutorial's balloons as the
// guide fills them. A failure names "language/template/node: key needs W x H, box is w x h".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "flow/DialogFixture.h"
#include "framework/TextFit.h"
#include "guide/GuideControl.h"

namespace FlowTest {
namespace {

using Common::ELanguage;
using Common::GameCore::ConfigMgr;

// A text code puts into a template's box.
struct CodeText {
  const char* tmpl;
  const char* path;  // below the template's root
  // Both the message to look up and the name a failure reports.
  const char* key;
  // Values for the message's placeholders, chosen long (level 9999, "$100.00") so that a box that
  // passes also holds shorter ones.
  std::vector<Common::FormatArg> args = {};
  bool growsInHeight = false;  // the box takes the text's height (the toast)
};

// One row per message, even where several share a box such as Panel/Desc, because each has its own
// length in each language. A new text that code writes into a template is measured here only once
// it has a row.
const std::vector<CodeText>& CodeTexts() {
  static const std::vector<CodeText> texts = {
      {"UI/LoadingView", "Tagline", "splash_tagline"},
      {"UI/LoadingView", "Panel/Tip", "loading_tip"},
      {"UI/ReadyDialog", "Panel/Header/Title", "ready_level", {9999}},
      {"UI/RateDialog", "Panel/Header/Title", "rate_title"},
      {"UI/HelpDialog", "Panel/Header/Title", "help_tips"},
      {"UI/NetworkErrorDialog", "Panel/Header/Title", "network_error_title"},
      {"UI/StarRewardDialog", "Panel/Hint", "star_reward_pick"},
      {"UI/LevelRewardDialog", "Panel/Header/Title", "level_reward_balance"},
      {"UI/LevelRewardDialog", "Panel/Desc", "level_reward_cash_out"},
      {"UI/LevelRewardDialog", "Panel/Desc", "level_reward_more"},
      {"UI/LevelRewardDialog", "Panel/btn_open/Label", "level_reward_claim"},
      {"UI/LevelRewardBoxDialog", "Panel/btn_claim/Label", "level_reward_continue"},
      {"UI/BalanceDialog", "Panel/Tip", "balance_paypal", {"$100.00"}},
      {"UI/BalanceDialog", "Panel/btn_ok/Label", "balance_redeem"},
      {"UI/RedeemDialog", "Panel/Header/Title", "redeem_title"},
      {"UI/RedeemDialog", "Panel/Coin/Line", "redeem_get_coin", {"100,000"}},
      {"UI/RedeemDialog", "Panel/Cash/Line", "redeem_get_balance", {"$100.00"}},
      {"UI/RedeemDialog", "Panel/Declare", "redeem_get_declare", {"PayPal"}},
      {"UI/DailyRewardDialog", "Panel/Countdown/lb_countdown", "daily_reward_next", {"23:59:59"}},
      {"UI/GameView", "SafeArea/Bar/Cash/bubble/lb_pop", "home_cash_out", {"$100.00"}},
      {"UI/GameScene", "TopBar/LimitTitle", "game_limit_time"},
      {"UI/GameScene", "TopBar/LevelPlate/lb_level", "ready_level", {9999}},
      {"UI/GameScene", "BoosterText/Text", "game_booster_remove"},
      {"UI/GameScene", "BoosterText/Text", "game_booster_switch"},
      {"UI/GameScene", "BoosterText/Text", "game_booster_cross"},
      {"Popups/BoardStuckPopup", "Ribbon/Title", "board_stuck_banner"},
      {"UI/GuideView", "Panel/Phase1/avatar/bg/Text", "balance_congratulate"},
      {"UI/GuideView", "Panel/Phase1/avatar/bg/Text", "balance_real_money", {"$100.00"}},
      {"UI/GuideView", "Panel/Phase2/avatar/bg/Text", "guide_open_booster"},
      {"Common/UI/Toast", "Content/lb_message", "game_booster_toast", {}, true},
      {"Common/UI/Toast", "Content/lb_message", "open_booster_sold_out_toast", {}, true},
      {"Common/UI/Toast", "Content/lb_message", "rate_first", {}, true},
      {"Common/UI/Toast", "Content/lb_message", "rate_thanks", {}, true},
      {"Common/UI/Toast", "Content/lb_message", "wait_moment", {}, true},
      {"Common/UI/Toast", "Content/lb_message", "network_error_video_inavaliable", {}, true},
      {"Common/UI/Toast", "Content/lb_message", "store_restored", {}, true},
      {"Common/UI/Toast", "Content/lb_message", "store_lost", {}, true},
  };
  return texts;
}

// The screens' templates; the level editor and the gallery's sprite-name page are tools.
std::vector<std::string> ScreenTemplates() {
  // The paths are compared in full, folder included, so the sprite-name page is left out by its
  // whole path. Screens kept in a folder outside this list are not measured until the folder is
  // added.
  std::vector<std::string> out;
  for (const char* folder : {"UI", "UI/Parts", "UI/Map", "Common/UI", "Common/UI/Gallery", "Popups"})
    for (const std::string& p : Engine::Resources::List(folder))
      if (p != "Common/UI/Gallery/Icons") out.push_back(p);
  return out;
}

// The language decides which texts are shown; the column only labels the test instance and its
// failures. The two have to be paired correctly, or a failure would name the wrong translation.
struct LanguageCase {
  ELanguage language;
  const char* column;
};

class TextFitTest : public DialogTest, public ::testing::WithParamInterface<LanguageCase> {
 protected:
  // The base set-up comes first because Ui() and its canvas are used here. The language is set
  // both for the device and for the app face, before the first Build, so that no template is made
  // under another language.
  void SetUp() override {
    DialogTest::SetUp();
    Common::SetDeviceLanguage(GetParam().language);
    Common::AppFace::AssembleAppFace(std::make_shared<Common::LanguageAppFace>(GetParam().language));
    parent = Ui().GetCanvasTrans(Common::GameCore::EViewType::Dialog);
  }
  // Everything goes under the dialog canvas, whichever layer it uses in the game, so boxes that
  // stretch with their parent are measured against that canvas. The result can be null, and the
  // callers check it.
  Engine::Node* Build(const std::string& path) {
    return Engine::TemplateRegistry::Instance().Instantiate(std::string_view(path), parent);
  }
  // ADD_FAILURE does not stop the test, so one run lists the overflows of a language together
  // instead of ending at the first.
  void Report(const std::string& tmpl, const Common::GameCore::TextOverflow& o) {
    ADD_FAILURE() << GetParam().column << "/" << tmpl << "/" << o.Describe();
  }
  Engine::Node* parent = nullptr;
};

TEST_P(TextFitTest, TemplateTextsFitTheirBoxes) {
  std::vector<std::string> paths = ScreenTemplates();
  // An empty or broken listing would let the loop below pass without measuring anything.
  ASSERT_GT(paths.size(), 30u);
  for (const std::string& path : paths) {
    Engine::Node* root = Build(path);
    if (!root) continue;
    for (const auto& o : Common::GameCore::FindTextOverflows(*root)) Report(path, o);
    // Each template goes before the next is built, so they don't pile up under the shared parent.
    root->DestroyImmediate();
  }
}

TEST_P(TextFitTest, TextsCodeWritesFitTheirBoxes) {
  auto& cfg = ConfigMgr::Instance();
  for (const CodeText& c : CodeTexts()) {
    Engine::Node* root = Build(c.tmpl);
    // A renamed template or node has to fail here; otherwise its row would silently stop checking
    // anything.
    ASSERT_NE(root, nullptr) << c.tmpl;
    Engine::Node* node = root->Find(c.path);
    auto* text = node ? node->GetComponent<Engine::Text>() : nullptr;
    ASSERT_NE(text, nullptr) << c.tmpl << " has no text at " << c.path;
    text->text = cfg.GetMessageFormat(c.key, c.args);
    // The text is already formatted at this point; the key is set as well so that the report can
    // name the message.
    text->messageKey = c.key;
    if (c.growsInHeight) {
      auto* rect = node->GetComponent<Engine::RectTransform>();
      // Adding the difference works whatever the anchors are, since sizeDelta.y shifts the height
      // one to one: a box 60 high whose text prefers 96 grows by 36. It has to follow the text
      // assignment, as the preferred height depends on the text.
      rect->sizeDelta.y += text->PreferredHeight() - Engine::RectTransform::NodeRect(node).h;
    }
    Common::GameCore::TextOverflow o;
    if (Common::GameCore::TextOverflows(*text, o)) {
      // Only this one text is measured, not a tree, so the path for the report comes from the row.
      o.path = c.path;
      Report(c.tmpl, o);
    }
    root->DestroyImmediate();
  }
}

TEST_P(TextFitTest, TutorialBalloonsFitTheirTexts) {
  Engine::Node* root = Build("UI/GuideControl");
  ASSERT_NE(root, nullptr);
  // The template alone is already measured with the other screens; Bind is what brings in the
  // guide's own texts, so it has to run before the search.
  root->AddComponent<Tilecraft::Game::Common::GuideControl>()->Bind(*root);
  for (const auto& o : Common::GameCore::FindTextOverflows(*root)) Report("UI/GuideControl", o);
  root->DestroyImmediate();
}

// English runs as ELanguage::Other with the "message" column. The column becomes the test's name
// suffix, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Languages, TextFitTest,
                         ::testing::Values(LanguageCase{ELanguage::Other, "message"},
                                           LanguageCase{ELanguage::German, "de"}, LanguageCase{ELanguage::French, "fr"},
                                           LanguageCase{ELanguage::Spanish, "es"},
                                           LanguageCase{ELanguage::Portuguese, "pt"},
                                           LanguageCase{ELanguage::Japanese, "jp"},
                                           LanguageCase{ELanguage::Russian, "ru"}, LanguageCase{ELanguage::Thai, "th"},
                                           LanguageCase{ELanguage::ChineseSimplified, "cn_sc"},
                                           LanguageCase{ELanguage::ChineseTraditional, "cn_tr"}),
                         [](const auto& param) { return std::string(param.param.column); });

}  // namespace
}  // namespace FlowTest
