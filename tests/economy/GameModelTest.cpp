/*
 * Checks that changes to booster stock and to the wallet reach a registered view as the right
 * notice codes, in the order they were made. One view listens to both GameModel and UserModel, so
 * a single list shows the order across the two. The models are singletons on top of the fixture's
 * fresh profile, so the view has to be unregistered before it goes out of scope.
 */
#include "economy/GameModel.h"

#include <gtest/gtest.h>

#include "EconomyTestSupport.h"
#include "economy/UserModel.h"
#include "framework/BaseView.h"
#include "framework/Notice.h"

using namespace Brightvale;

namespace {

// A view that only records the change codes it is handed.
class CodeView : public Common::GameCore::BaseView {
 public:
  // Codes are appended in delivery order and duplicates are kept, so a notice sent twice would
  // fail the comparison.
  std::vector<int> codes;
  std::string Path() const override { return "UI/Test"; }
  Common::GameCore::EViewType ViewType() const override { return Common::GameCore::EViewType::Main; }
  void UpdateData(int code) override { codes.push_back(code); }
  void Init() override {}
  void OnShow() override {}
  void OnClose() override {}
  void OnDestroy() override {}
};

class ModelNoticeTest : public BvTest::ProfileTest {};

}  // namespace

TEST_F(ModelNoticeTest, StockAndWalletChangesCarryTheirCodes) {
  CodeView view;
  GameModel::Instance().RegisterDataUpdate(&view);
  UserModel::Instance().RegisterDataUpdate(&view);
  GameModel::Instance().SetOpenBoosterCount(StartDashBoosterType::ReplaceWithSpecial, 4);
  GameModel::Instance().SetOpenBoosterCount(StartDashBoosterType::ReplaceWithColorBomb, 4);
  GameModel::Instance().SetOpenBoosterCount(StartDashBoosterType::AddMoves, 4);
  // None is not a real booster. Six setter calls are made but five codes are expected, so this one
  // must stay silent.
  GameModel::Instance().SetOpenBoosterCount(StartDashBoosterType::None, 4);
  UserModel::Instance().SetCoinCount(10);
  UserModel::Instance().SetCashValue(0.5f);
  // The view is a local, while both models live on and were given its address.
  GameModel::Instance().UnRegisterDataUpdate(&view);
  UserModel::Instance().UnRegisterDataUpdate(&view);
  EXPECT_EQ(view.codes, (std::vector<int>{int(ENotice::ReplaceWithSpecial), int(ENotice::ReplaceWithColorBomb),
                                          int(ENotice::AddMoves), int(ENotice::CoinCount), int(ENotice::CashValue)}));
  EXPECT_EQ(GameModel::Instance().GetOpenBoosterCount(StartDashBoosterType::AddMoves), 4);
  // Stock and unlock state are separate: holding 4 AddMoves boosters does not unlock them.
  EXPECT_FALSE(GameModel::Instance().IsOpenBoosterUnLock(StartDashBoosterType::AddMoves));
  GameModel::Instance().SetOpenBoosterUnlock(StartDashBoosterType::AddMoves);
  EXPECT_TRUE(GameModel::Instance().IsOpenBoosterUnLock(StartDashBoosterType::AddMoves));
}
