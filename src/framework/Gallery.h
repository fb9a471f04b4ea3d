// The view gallery: a scene for people working on the UI that shows each piece of the UI kit and
// a sample dialog in turn, so layouts can be checked by eye and by screenshot.
//
//   std::string scene = Framework::RegisterGalleryScene(runtime);   // "Gallery"
//   runtime.LoadScene(scene);
//
// Right / Left arrow (or Space / Enter for next) step through the pages; on the dialog page the
// back key (Escape) closes the dialog through the view manager like any game dialog.
#pragma once

#include <string>
#include <vector>

#include "engine/Node.h"
#include "framework/BaseView.h"

namespace Engine {
class Runtime;
class Text;
}  // namespace Engine

namespace Framework {

// Registers the scene "Gallery" (and the framework's template components) and returns its name.
std::string RegisterGalleryScene(Engine::Runtime& runtime);

// The sample dialog ("UI/SampleDialog") the gallery opens; closes on back and on its buttons.
class SampleDialog : public Common::GameCore::Dialog {
 public:
  std::string Path() const override { return "UI/SampleDialog"; }
  void Init() override;
  void OnShow() override {}
  void UpdateData(int) override {}
  void OnClose() override {}
  void OnDestroy() override {}
  void OnBack() override { Close(); }
  void OnLanguage() override;
};

// Steps through the pages; one per gallery scene.
class GalleryController : public Engine::Behaviour {
 public:
  enum class Kind { Template, Dialog, Toast, Waiting };
  struct Page {
    std::string title;  // message key of the caption
    Kind kind;
    std::string path;  // template pages
  };

  std::vector<Page> pages;
  Engine::Weak<Engine::Node> pageRoot;
  Engine::Weak<Engine::Text> caption;

  void Start() override;
  void Update() override;
  // Shows page i (wrapping); closes what the previous page opened.
  void Show(int index);
  int Current() const { return current_; }

 private:
  void Leave();
  int current_ = -1;
  bool viewOpen_ = false;  // a view the back key closes was open in the last frame
  Engine::Weak<Engine::Node> pageNode_;
};

}  // namespace Framework
