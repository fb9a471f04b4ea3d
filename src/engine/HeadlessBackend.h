// A backend with no window: nothing is drawn, the screen has a fixed size.
#pragma once

#include "engine/Backend.h"

namespace Engine {

class HeadlessBackend final : public IBackend {
 public:
  explicit HeadlessBackend(Vec2 size = {720, 1280}) : size_(size) {}
  bool IsHeadless() const override { return true; }
  void PollEvents(Runtime&) override {}
  void Render(Runtime&) override {}
  Vec2 ScreenSize() const override { return size_; }
  void SetScreenSize(Vec2 size) { size_ = size; }

 private:
  Vec2 size_;
};

}  // namespace Engine
