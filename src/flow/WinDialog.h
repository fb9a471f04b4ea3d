// The win dialog ("UI/WinDialog", layer SubDialog): score, stars with their sounds, the
// better-than-N-percent figure, the coin reward with its doubling video, the record badge. The
// level's best stars, best score and progress goal are stored while it is shown, before any
// button is pressed; the start boosters tied to the level unlock when it closes.
#pragma once

#include <array>
#include <string>

#include "engine/Math.h"
#include "framework/BaseView.h"

namespace Engine {
class Image;
class Text;
}  // namespace Engine
namespace Tilecraft::Game::Common {
struct Level;
}
namespace Brightvale {
class UIButton;
}

namespace Brightvale::Game {

class WinDialog : public Common::GameCore::SubDialogBase {
 public:
  static constexpr int kCoinReward = 500;
  std::string Path() const override { return "UI/WinDialog"; }

  // Keeps the level's id and star scores and the final score, and opens.
  void Open(const Tilecraft::Game::Common::Level& level, int score);

  void Init() override;
  void OnLanguage() override;
  void OnShow() override;
  void OnClose() override;
  void UpdateData(int) override {}
  void OnDestroy() override {}

  void OnDoubleClick();
  void OnNextClick();

  // Stars for a score: 3, 2, 1 from the level's thresholds, else 0.
  static int StarsFor(int score, int score1, int score2, int score3);
  // The progress figure's text and the goal to store next (-1: keep), from the stored goal
  // (-1 when absent) and the third star score.
  struct Progress {
    std::string text;
    float nextGoal = -1;
  };
  static Progress ProgressFor(int score, float storedGoal, int score3);

  std::array<Engine::Image*, 3> Stars{};
  Engine::Text* lb_score = nullptr;
  Engine::Text* lb_progress = nullptr;
  Engine::Text* lb_coin = nullptr;
  Engine::Node* newRecord = nullptr;
  UIButton* btn_next = nullptr;
  UIButton* btn_double = nullptr;

  int levelId = 0;
  std::array<int, 3> starScores{};
  int score = 0;
  int starNum = 0;

 private:
  using BaseView::Open;
  void PlayStarSounds();
  // btn_next beside the double button (its place in the template), and alone in the middle.
  Engine::Vec2 nextBesideDouble_;
  std::string coinClaim_;  // the claim name of this showing's coins
};

}  // namespace Brightvale::Game
