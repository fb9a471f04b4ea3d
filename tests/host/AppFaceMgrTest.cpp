#include <gtest/gtest.h>

#include "host/AppFaceMgr.h"

using Common::ELanguage;

TEST(AppFaceMgr, DevicesInLanguagesNotShippedReadEnglish) {
  struct Case {
    ELanguage device, shown;
  } cases[] = {{ELanguage::German, ELanguage::German},    {ELanguage::French, ELanguage::French},
               {ELanguage::Spanish, ELanguage::Spanish},  {ELanguage::Japanese, ELanguage::Other},
               {ELanguage::Portuguese, ELanguage::Other}, {ELanguage::ChineseSimplified, ELanguage::Other},
               {ELanguage::Other, ELanguage::Other}};
  for (auto c : cases) EXPECT_EQ(Brightvale::AppFaceMgr::ShippedLanguage(c.device), c.shown);
}
