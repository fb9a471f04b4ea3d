// The gift-card switch (test 842): the master switch of the cash economy. On when the first
// element of the test's JSON array has "switch_norm" whose text form is "1" (the number 1 or the
// text "1"); off for anything else, a missing member, or JSON that does not parse.
#pragma once

#include <string>

#include "economy/BaseABConfig.h"

namespace Brightvale {

class GiftCardABTest : public BaseABTest<GiftCardABTest> {
 public:
  static constexpr int kTestId = 842;
  bool bSwitch = false;

  // The switch a test JSON text gives.
  static bool SwitchOf(const std::string& json);

 protected:
  friend class BaseABTest<GiftCardABTest>;
  GiftCardABTest() { ID = kTestId; }
  void Init() override;
};

}  // namespace Brightvale
