/*
 * Sets up a scene that pages through samples of the UI kit. Registration supplies the components
 * and borders that the templates rely on, then hands the runtime a builder function. That builder
 * creates the canvas, the page area, the caption and the hint, and gives the controller its page
 * list. From then on key presses lead to Show, which first undoes the old page through Leave and
 * then instantiates a template or opens a view. The page index and the weak reference to the
 * template's node are the state these steps share.
 */
#include "framework/Gallery.h"

#include <typeinfo>

#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Template.h"
#include "engine/Text.h"
#include "framework/AppFace.h"
#include "framework/ConfigMgr.h"
#include "framework/FrameworkComponents.h"
#include "framework/ResMgr.h"
#include "framework/Toast.h"
#include "framework/UIButton.h"
#include "framework/UIMgr.h"
#include "framework/WaitingView.h"

namespace Framework {

using Common::GameCore::ConfigMgr;
using Common::GameCore::EViewType;
using Common::GameCore::UIMgr;

namespace {

// A path that leads to no Text is skipped silently, so a layout may drop a label without breaking
// the dialog.
void SetText(Common::GameCore::BaseView& view, const std::string& path, const std::string& text) {
  if (text.empty()) return;  // keep the template's text when the table has none
  if (auto* t = view.Find<Engine::Text>(path)) t->text = text;
}

Engine::Node* Stretched(Engine::Node* parent, const std::string& name) {
  Engine::Node* n = parent->CreateChild(name);
  n->AddComponent<Engine::RectTransform>()->Stretch();
  return n;
}

void BuildGallery(Engine::Node& root) {
  Engine::Node* canvasNode = root.CreateChild("GalleryCanvas");
  canvasNode->AddComponent<Engine::RectTransform>();
  auto* canvas = canvasNode->AddComponent<Engine::Canvas>();
  canvas->matchWidthOrHeight = 0.5f;

  Engine::Node* backdrop = Stretched(canvasNode, "Backdrop");
  auto* bg = backdrop->AddComponent<Engine::Image>();
  bg->SetSprite("Sprites/Backgrounds/Title");
  bg->raycastTarget = false;

  Engine::Node* pages = Stretched(canvasNode, "Pages");

  Engine::Node* bar = canvasNode->CreateChild("Caption");
  bar->AddComponent<Engine::RectTransform>()->SetAnchoredBox({0.5f, 1}, {560, 84}, {0, -70});
  auto* barImage = bar->AddComponent<Engine::Image>();
  barImage->SetSprite("Sprites/UI/ToastBg");
  barImage->type = Engine::Image::Type::Sliced;
  barImage->raycastTarget = false;
  Engine::Node* label = bar->CreateChild("Text");
  label->AddComponent<Engine::RectTransform>()->Stretch(24, 8, 24, 8);
  auto* text = label->AddComponent<Engine::Text>();
  text->fontSize = 32;
  text->alignment = Engine::TextAnchor::MiddleCenter;
  text->color = Engine::Color::White();
  text->wrap = false;

  Engine::Node* hint = canvasNode->CreateChild("Hint");
  hint->AddComponent<Engine::RectTransform>()->SetAnchoredBox({0.5f, 0}, {680, 48}, {0, 44});
  auto* hintText = hint->AddComponent<Engine::Text>();
  // Read once while the scene is built; the hint is not looked up again after that.
  hintText->text = ConfigMgr::Instance().GetMessage("gallery_hint");
  hintText->fontSize = 24;
  hintText->alignment = Engine::TextAnchor::MiddleCenter;
  hintText->color = Engine::Color::White();
  hintText->outlineColor = {0.353f, 0.129f, 0.251f, 1};
  hintText->outlineWidth = 2;
  hintText->wrap = false;

  // The controller's fields are filled after it is attached, so its Start has to run later than
  // this function: Show returns at once on an empty page list and nothing would appear.
  auto* controller = root.CreateChild("Gallery")->AddComponent<GalleryController>();
  controller->pageRoot = pages;
  controller->caption = text;
  // List order is stepping order, and the position in it gives the number in the caption. The path
  // is used by Template pages alone; the other kinds open a fixed view and leave it empty.
  controller->pages = {
      {"gallery_page_buttons", GalleryController::Kind::Template, "Common/UI/Gallery/Buttons"},
      {"gallery_page_icons", GalleryController::Kind::Template, "Common/UI/Gallery/Icons"},
      {"gallery_page_titles", GalleryController::Kind::Template, "Common/UI/Gallery/Titles"},
      {"gallery_page_dialog", GalleryController::Kind::Dialog, ""},
      {"gallery_page_toast", GalleryController::Kind::Toast, ""},
      {"gallery_page_waiting", GalleryController::Kind::Waiting, ""},
      {"gallery_page_daily", GalleryController::Kind::Template, "UI/DailyRewardDialog"},
      {"gallery_page_signin", GalleryController::Kind::Template, "UI/SigninRewardBoxDialog"},
      {"gallery_page_host_redeem", GalleryController::Kind::Template, "UI/Host/RedeemPage"},
      {"gallery_page_host_bonus", GalleryController::Kind::Template, "UI/Host/BonusPage"},
  };
}

}  // namespace

// The type test is for exactly DefaultAppFace, so a host interface installed earlier, even one
// derived from it, is kept.
std::string RegisterGalleryScene(Engine::Runtime& runtime) {
  Common::GameCore::RegisterFrameworkComponents(Engine::TemplateRegistry::Instance());
  Common::GameCore::RegisterUiKitBorders();
  // The gallery runs without the game's host: messages then come in the device language.
  if (typeid(Common::AppFace::Instance()) == typeid(Common::DefaultAppFace))
    Common::AppFace::AssembleAppFace(std::make_shared<Common::LanguageAppFace>());
  runtime.RegisterScene("Gallery", BuildGallery);
  return "Gallery";
}

// Each button is looked up and wired only if found, so a template lacking one still works. The
// close handler captures this dialog, so it must not be called after the dialog is gone.
void SampleDialog::Init() {
  auto close = [this](Brightvale::UIButton&) { Close(); };
  if (auto* b = Find<Brightvale::UIButton>("Panel/btn_close")) b->OnClick(close);
  if (auto* b = Find<Brightvale::UIButton>("Panel/btn_later")) b->OnClick(close);
  if (auto* b = Find<Brightvale::UIButton>("Panel/btn_play"))
    b->OnClick([](Brightvale::UIButton&) { Brightvale::Toast::Open("ready_play"); });
  if (auto* b = Find<Brightvale::UIButton>("Panel/btn_video"))
    b->OnClick([](Brightvale::UIButton&) { Brightvale::Toast::Open("network_error_video_inavaliable"); });
}

// Texts are set here and not in Init, so that calling this again refetches them. The 12 is a
// sample argument for the format's {0}.
void SampleDialog::OnLanguage() {
  auto& cfg = ConfigMgr::Instance();
  SetText(*this, "Panel/Header/Title", cfg.GetMessageFormat("ready_level", {12}));
  SetText(*this, "Panel/Info/Text", cfg.GetMessage("help_match"));
  SetText(*this, "Panel/btn_play/Label", cfg.GetMessage("ready_play"));
  SetText(*this, "Panel/btn_video/Label", cfg.GetMessage("get_lives_free"));
}

void GalleryController::Start() { Show(0); }

void GalleryController::Update() {
  Engine::Runtime* rt = Engine::Runtime::Current();
  if (!rt || pages.empty()) return;
  auto& in = rt->GetInput();
  // Escape (the back key) first closes an open dialog (the view manager does that); with none
  // open, in this frame or the last, it leaves the gallery, a tool with no way back into a game.
  UIMgr* ui = UIMgr::Existing();
  // Checks the layers from InGame (1) to Other (7), so views on Ground and toasts do not hold back
  // quitting. Without a view manager the loop body never runs and the flag stays false.
  bool viewOpen = false;
  for (int i = static_cast<int>(EViewType::InGame); ui && i <= static_cast<int>(EViewType::Other); ++i)
    if (ui->GetLast(static_cast<EViewType>(i))) viewOpen = true;
  // Last frame's flag covers a dialog that the same key press closed before this Update ran. The
  // layers then look empty already, but wasOpen is still true, so the press does not also quit; a
  // press in a later frame does.
  const bool wasOpen = viewOpen_;
  viewOpen_ = viewOpen;
  if (in.KeyPressed(Engine::Key::Back) && !viewOpen && !wasOpen) {
    rt->Quit();
    return;
  }
  // The next keys are tested first, so Right wins when both arrows go down in one frame.
  if (in.KeyPressed(Engine::Key::Right) || in.KeyPressed(Engine::Key::Space) || in.KeyPressed(Engine::Key::Enter))
    Show(current_ + 1);
  else if (in.KeyPressed(Engine::Key::Left))
    Show(current_ - 1);
}

void GalleryController::Leave() {
  if (Engine::Node* n = pageNode_.Get()) n->Destroy();
  // Only Template pages set this reference again, so clearing it keeps a later call from finding a
  // node that was already destroyed.
  pageNode_.Reset();
  // Before the first page is shown the index is -1, and there is no view to close.
  if (current_ < 0 || current_ >= static_cast<int>(pages.size())) return;
  UIMgr* ui = UIMgr::Existing();
  if (!ui) return;
  switch (pages[static_cast<size_t>(current_)].kind) {
    case Kind::Dialog:
      // The user may have closed the dialog with its own buttons, so its state is checked before
      // closing.
      if (ui->GetState<SampleDialog>() == Common::GameCore::EViewState::Open)
        ui->GetView<SampleDialog>().CloseImmediately();
      break;
    case Kind::Waiting:
      if (ui->GetState<Brightvale::WaitingView>() == Common::GameCore::EViewState::Open)
        ui->GetView<Brightvale::WaitingView>().Close();
      break;
    default:
      break;
  }
}

void GalleryController::Show(int index) {
  if (pages.empty()) return;
  // Must come before current_ changes, because Leave reads the old page's kind from it.
  Leave();
  int n = static_cast<int>(pages.size());
  // The second modulo handles negative indexes, as C++ keeps the sign of the dividend. With 10
  // pages, -1 gives -1, then 9, so Left on the first page goes to the last; 10 gives 0.
  current_ = ((index % n) + n) % n;
  const Page& page = pages[static_cast<size_t>(current_)];
  if (Engine::Text* t = caption.Get())
    t->text =
        ConfigMgr::Instance().GetMessage(page.title) + "   " + std::to_string(current_ + 1) + " / " + std::to_string(n);
  UIMgr* ui = UIMgr::Instance();
  switch (page.kind) {
    case Kind::Template:
      // The node is kept so that Leave can destroy it; if loading yields null, the page area just
      // stays empty.
      pageNode_ = Common::GameCore::ResMgr::Instance().LoadTemplate(page.path, pageRoot.Get());
      break;
    case Kind::Dialog:
      ui->GetView<SampleDialog>().Open();
      break;
    case Kind::Toast:
      Brightvale::Toast::Open("network_error_video_inavaliable");  // two lines: the panel grows
      break;
    case Kind::Waiting:
      ui->GetView<Brightvale::WaitingView>().Open();
      break;
  }
}

}  // namespace Framework
