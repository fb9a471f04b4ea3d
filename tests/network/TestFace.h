// A network face for tests: records indicator changes and retry-dialog openings, and answers
// the dialog as told.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "network/AppFace.h"

namespace NetTest {

class TestFace : public Network::IAppFace {
 public:
  std::string GetDevicesInfo() override { return Network::DefaultAppFace::SampleDevicesInfo(); }
  void ShowIndicator(bool display) override { indicator.push_back(display); }
  void OpenRetryDialog(std::function<void(bool)> feedback, bool cancelable) override {
    ++dialogs;
    lastCancelable = cancelable;
    bool confirm = confirmsLeft > 0;
    if (confirm) --confirmsLeft;
    feedback(confirm);
  }
  std::vector<bool> indicator;
  int dialogs = 0;
  int confirmsLeft = 0;  // how many dialogs answer "retry"
  bool lastCancelable = true;
};

// Installs a TestFace for a scope.
struct ScopedFace {
  std::shared_ptr<TestFace> face = std::make_shared<TestFace>();
  ScopedFace() { Network::AppFace::AssembleAppFace(face); }
  ~ScopedFace() { Network::AppFace::AssembleAppFace(nullptr); }
  TestFace* operator->() { return face.get(); }
};

}  // namespace NetTest
