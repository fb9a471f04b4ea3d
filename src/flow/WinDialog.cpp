/*
 * Shows the result of a won level, pays its coins, stores its bests and leads on to the star
 * reward or the map. Open keeps the level's id, thresholds and the score; OnShow derives the rest
 * from them: it claims the coins, works out stars and progress, writes what improved, resets the
 * star images, reports the figures and starts the star sequence last. The double button pays a
 * second time under its own claim name. Next closes the dialog before it leaves, and closing is
 * what unlocks start boosters. A dialog can be shown again, so OnShow also undoes what the
 * previous showing changed.
 */
#include "flow/WinDialog.h"

#include "board/Level.h"
#include "board/PuzzleMatchManager.h"
#include "economy/CashRewardControl.h"
#include "economy/GameModel.h"
#include "economy/PlayerPrefsMgr.h"
#include "economy/WatchVideoControl.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Runtime.h"
#include "engine/Sequence.h"
#include "engine/Store.h"
#include "engine/Text.h"
#include "engine/Tween.h"
#include "flow/DialogWidgets.h"
#include "flow/FlowRoads.h"
#include "framework/AudioMgr.h"
#include "framework/ConfigMgr.h"
#include "framework/ResMgr.h"
#include "framework/Settings.h"
#include "framework/TextFormat.h"
#include "framework/UIButton.h"
#include "host/Statistic.h"

namespace Brightvale::Game {
namespace {

using Common::GameCore::ConfigMgr;

// Audio-table ids of the star sounds: the first star, then one each for the second and third.
constexpr int kFirstStarClip = 4;

// Slightly longer than the 0.3 s pause after the first star, so the second star starts while the
// first is just settling.
constexpr float kLandSeconds = 0.32f;
constexpr float kLandFromScale = 2.4f;

// An earned star waits unseen over its empty slot until its sound.
void HideStar(Engine::Image* star) {
  if (!star) return;
  // A tween left from an earlier showing would go on writing scale and alpha over the values set
  // here, so it is stopped first.
  Engine::Tweens().KillTarget(star->GetNode());
  star->GetNode()->localScale = {1, 1, 1};
  star->SetAlpha(0);
}

// Lands a star on its slot: from large and clear down to its size with a little bounce. With
// reduce motion it only fades in where it stands.
void LandStar(Engine::Image* star) {
  if (!star) return;
  Engine::Node* node = star->GetNode();
  if (Common::GameCore::Motion::Reduced()) {
    // Relies on HideStar having left the star at normal scale and alpha 0; the fade changes
    // nothing else.
    Engine::Tweens().Fade(node, 1, 0.2f).SetEase(Engine::Ease::OutQuad);
    return;
  }
  node->localScale = {kLandFromScale, kLandFromScale, 1};
  Engine::Tweens().Scale(node, 1, kLandSeconds).SetEase(Engine::Ease::OutBack);
  // Fully opaque after about 0.13 s (0.32 * 0.4), so the bounce at the end of the landing is seen
  // in full.
  Engine::Tweens().Fade(node, 1, kLandSeconds * 0.4f).SetEase(Engine::Ease::OutQuad);
}

// Each earned star lands with its own sound, at the sounds' times.
Engine::Sequence StarSounds(int stars, std::array<Engine::Image*, 3> images) {
  // The images come in by value, so the suspended sequence works on its own copy of the array.
  if (stars <= 0) co_return;
  LandStar(images[0]);
  Common::GameCore::AudioMgr::Instance().PlayClipById(kFirstStarClip);
  co_await Engine::WaitSeconds(0.3);
  // Three stars land at 0, 0.3 and 0.65 s with clips 4, 5 and 6. The index is not checked, so
  // stars must not exceed 3, which StarsFor guarantees.
  for (int i = 1; i < stars; ++i) {
    LandStar(images[static_cast<size_t>(i)]);
    Common::GameCore::AudioMgr::Instance().PlayClipById(kFirstStarClip + i);
    co_await Engine::WaitSeconds(0.35);
  }
}

void PlaceButton(UIButton* button, Engine::Vec2 position) {
  if (!button) return;
  if (auto* rt = button->GetNode()->GetComponent<Engine::RectTransform>()) rt->anchoredPosition = position;
}

}  // namespace

// Tests from the top down and so expects rising thresholds. The bounds are inclusive: with 1000,
// 2000 and 3000, a score of 2000 gives 2 stars and 999 gives none.
int WinDialog::StarsFor(int value, int score1, int score2, int score3) {
  if (value >= score3) return 3;
  if (value >= score2) return 2;
  if (value >= score1) return 1;
  return 0;
}

WinDialog::Progress WinDialog::ProgressFor(int value, float storedGoal, int score3) {
  // Without a stored goal the aim is twice the third star score. With score3 5000 that is 10000: a
  // score of 4000 gives 40 percent and keeps the goal, while 10000 gives 100 percent and raises
  // the next goal to 12000.
  float d = storedGoal < 0 ? 2.0f * static_cast<float>(score3) : storedGoal;
  // Must come before the division: a goal of 0 with a score of 0 or more returns here, so the
  // divisor below is above 0.
  if (static_cast<float>(value) >= d) return {"100%", static_cast<float>(value) * 1.2f};
  // The product is a 32-bit integer, the division a float one.
  const float percent = static_cast<float>(value * 100) / d;
  return {Common::FormatText("{0: 0}%", {percent}), -1};
}

void WinDialog::Open(const Tilecraft::Game::Common::Level& level, int finalScore) {
  // Copies what the dialog needs, so the level object need not outlive this call.
  levelId = level.id;
  starScores = {level.score1, level.score2, level.score3};
  score = finalScore;
  BaseView::Open();
}

void WinDialog::Init() {
  // The template counts its stars from 1, the array from 0.
  for (size_t i = 0; i < Stars.size(); ++i) Stars[i] = Find<Engine::Image>("Panel/Stars/Star" + std::to_string(i + 1));
  lb_score = Find<Engine::Text>("Panel/GoalBox/ScoreAmount");
  lb_progress = Find<Engine::Text>("Panel/progress/fg");
  lb_coin = Find<Engine::Text>("Panel/coin/Text");
  newRecord = Find("Panel/GoalBox/NewRecord");
  btn_next = Find<UIButton>("Panel/btn_next");
  btn_double = Find<UIButton>("Panel/btn_double");
  if (btn_next) {
    // Remembered once from the template, because OnDoubleClick moves the button and OnShow has to
    // put it back.
    if (auto* rt = btn_next->GetNode()->GetComponent<Engine::RectTransform>()) nextBesideDouble_ = rt->anchoredPosition;
    btn_next->OnClick([this](UIButton&) { OnNextClick(); });
  }
  if (btn_double) btn_double->OnClick([this](UIButton&) { OnDoubleClick(); });
}

void WinDialog::OnLanguage() {
  auto& cfg = ConfigMgr::Instance();
  SetNodeText(Find("Panel/Header/Title"), cfg.GetMessage("win_title"));
  SetNodeText(Find("Panel/GoalBox/Caption"), cfg.GetMessage("win_score"));
  SetNodeText(Find("Panel/GoalBox/NewRecord/Text"), cfg.GetMessage("win_record"));
  SetNodeText(Find("Panel/progress/better"), cfg.GetMessage("win_better"));
  SetNodeText(Find("Panel/progress/players"), cfg.GetMessage("win_players"));
  SetNodeText(Find("Panel/btn_next/Label"), cfg.GetMessage("win_next"));
  SetNodeText(Find("Panel/btn_double/Label"), cfg.GetMessage("win_coins"));
}

void WinDialog::OnShow() {
  auto& store = Engine::Store::Shared();
  // Named by the level and its play, so a second showing of the same win pays nothing more.
  coinClaim_ =
      "win-" + std::to_string(levelId) + "-" + std::to_string(PlayerPrefsMgr::Instance().GetPlayCount(levelId));
  // The claim name is kept because the doubling derives its own from it: level 12 on play 3 gives
  // "win-12-3" and "win-12-3-double", so the two payments are claimed separately.
  CashRewardControl::Instance().ReceiveCoinReward(kCoinReward, nullptr, true, {}, {coinClaim_, {}, {}});
  if (lb_score) lb_score->text = std::to_string(score);
  if (lb_coin) lb_coin->text = std::to_string(kCoinReward);
  // Undoes the layout a doubled reward left behind in an earlier showing.
  if (btn_double) btn_double->GetNode()->SetActive(true);
  PlaceButton(btn_next, nextBesideDouble_);

  starNum = StarsFor(score, starScores[0], starScores[1], starScores[2]);
  // Written only when higher, so a weaker replay never lowers the stored stars.
  if (starNum > store.GetInt(PlainKeys::LevelStars(levelId), 0)) store.SetInt(PlainKeys::LevelStars(levelId), starNum);

  Progress progress = ProgressFor(score, store.GetFloat(PlainKeys::LevelGoal(levelId), -1), starScores[2]);
  if (lb_progress) lb_progress->text = progress.text;
  // A goal that was not reached stays stored, so the next play is measured against the same one.
  if (progress.nextGoal >= 0) store.SetFloat(PlainKeys::LevelGoal(levelId), progress.nextGoal);

  // Compared before the new score is stored, or it could never count as a record. An equal score
  // is no record.
  const bool record = store.GetInt(PlainKeys::LevelScore(levelId), 0) < score;
  if (newRecord) newRecord->SetActive(record);
  if (record) store.SetInt(PlainKeys::LevelScore(levelId), score);

  for (size_t i = 0; i < Stars.size(); ++i) {
    if (!Stars[i]) continue;
    const char* name = static_cast<int>(i) < starNum ? "StarYellow" : "StarGrey";
    if (auto sprite = Common::GameCore::ResMgr::Instance().LoadSpriteWithAtlas("UI/Atlas/Dialog", name))
      Stars[i]->sprite = sprite;
    if (static_cast<int>(i) < starNum) {
      HideStar(Stars[i]);
    } else {
      // The same images serve every showing, so a star earned last time may still be hidden or in
      // motion and is reset here.
      Engine::Tweens().KillTarget(Stars[i]->GetNode());
      Stars[i]->GetNode()->localScale = {1, 1, 1};
      Stars[i]->SetAlpha(1);
    }
  }

  // The figures of the running game scene; the dialog's own when it opens without one.
  int sceneLevel = levelId, sceneScore = score, limitLeft = 0;
  // The scene can exist without a level, so both are tested before its figures replace the
  // dialog's own.
  if (IGameSceneFace* scene = CurrentGameScene(); scene && scene->level()) {
    sceneLevel = scene->level()->id;
    sceneScore = scene->Score();
    limitLeft = scene->currentLimitBeforeAward();
  }
  Statistic::Upload(Statistic::SubUiShow(), "", std::string(Name(SubUiTabType::VictoryDialog)));
  Statistic::Upload(Statistic::Score(), "", std::to_string(sceneScore), std::to_string(sceneLevel));
  Statistic::Upload(Statistic::Results(), std::to_string(limitLeft), std::to_string(starNum),
                    std::to_string(sceneLevel));

  // Comes after the loop above, since the landing starts from the hidden state prepared there.
  PlayStarSounds();
}

void WinDialog::PlayStarSounds() { StartTimedSequence(StarSounds(starNum, Stars)); }

void WinDialog::OnDoubleClick() {
  auto life = LifeToken();
  WatchVideoControl::Instance().WatchVideo(
      [this, life](bool) {
        if (life.expired()) return;
        // The second half is paid whatever the video's outcome.
        CashRewardControl::Instance().ReceiveCoinReward(kCoinReward,
                                                        [this, life](int) {
                                                          // The payment reports through a callback of its own,
                                                          // which may run later than the video's, so the token
                                                          // is tested again.
                                                          if (life.expired()) return;
                                                          if (lb_coin) lb_coin->text = std::to_string(2 * kCoinReward);
                                                          if (btn_double) btn_double->GetNode()->SetActive(false);
                                                          // With the double button hidden, the next button
                                                          // moves to x 0 and keeps its height.
                                                          PlaceButton(btn_next, {0, nextBesideDouble_.y});
                                                        },
                                                        true, {}, {coinClaim_ + "-double", {}, {}});
      },
      "double_coins");
}

// Closes first, so the unlocks in OnClose are requested before the next screen opens. With no
// stars, or without a star reward hook, it goes straight back to the map.
void WinDialog::OnNextClick() {
  Close();
  if (starNum >= 1 && Roads().openStarReward) {
    Roads().openStarReward(starNum);
    return;
  }
  ReturnToMap(true);
}

void WinDialog::OnClose() {
  // Entry i belongs to the enum value i + 1, so the list must keep the order of
  // StartDashBoosterType: if its third entry equals this level, value 3 is unlocked. The loop does
  // not stop at a match, so one level can unlock several boosters.
  const std::array<int, 3> unlockLevels = OpenBoosterUnlockLevel();
  for (size_t i = 0; i < unlockLevels.size(); ++i)
    if (unlockLevels[i] == levelId)
      GameModel::Instance().SetOpenBoosterUnlock(static_cast<StartDashBoosterType>(i + 1));
}

}  // namespace Brightvale::Game
