// The pattern of an A/B test record held by the host: one instance per concrete type, made on
// first use, whose Init reads the test's JSON by id (getABData) and sets its fields, falling back
// to documented values when the JSON is missing or does not parse. Reset() reads it again.
#pragma once

#include <string>

namespace Brightvale {

template <class T>
class BaseABTest {
 public:
  static T& Instance() {
    static T* instance = [] {
      static T made;
      static_cast<BaseABTest&>(made).Init();
      return &made;
    }();
    return *instance;
  }
  virtual ~BaseABTest() = default;

  int ID = 0;
  const std::string& ABJson() const { return m_json; }
  // Runs Init again (a changed A/B record).
  void Reset() { Init(); }

 protected:
  BaseABTest() = default;
  virtual void Init() = 0;
  // Asks the host for the test's JSON ("" when it has none) and remembers it.
  const std::string& getABData();
  std::string m_json;
};

// The host's data of a test id (GameToPlatform.GetABDataById).
std::string HostABData(int id);

template <class T>
const std::string& BaseABTest<T>::getABData() {
  m_json = HostABData(ID);
  return m_json;
}

}  // namespace Brightvale
