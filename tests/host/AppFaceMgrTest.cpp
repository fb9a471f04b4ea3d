/*
 * Sets the device language to each listed value in turn and checks that the app face reports the
 * same one.
 */
#include <gtest/gtest.h>

#include "framework/Language.h"
#include "host/AppFaceMgr.h"

using Common::ELanguage;

TEST(AppFaceMgr, EveryLanguageWithAColumnReadsItsOwn) {
  for (ELanguage l : {ELanguage::German, ELanguage::French, ELanguage::Spanish, ELanguage::Portuguese,
                      ELanguage::Japanese, ELanguage::Russian, ELanguage::Thai, ELanguage::ChineseSimplified,
                      ELanguage::ChineseTraditional, ELanguage::Other}) {
    Common::SetDeviceLanguage(l);
    EXPECT_EQ(Brightvale::AppFaceMgr().CurLang(), l) << Common::MessageColumn(l);
  }
  // The override is global, so it is removed for later tests.
  Common::ResetDeviceLanguage();
}
