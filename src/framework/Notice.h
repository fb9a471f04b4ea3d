// Process-wide notices: the ids (ENotice), a small payload record (Notice), and the bus
// (NoticeCenter) that carries the few app-wide events (booster stock, A/B data changed).
//
// A handler is a target and a method. Targets that can be weakly referenced (nodes, components,
// views: anything with LifeToken()) are held weakly: once the target is destroyed its handler is
// skipped and dropped, so a forgotten Remove never calls into a dead object. Other targets must
// Remove themselves (RemoveAll(target) in their destructor).
#pragma once

#include <any>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Brightvale {

enum class ENotice : int {
  NONE = -1,
  CoinCount = 0,
  CashValue = 1,
  Lollipop = 2,
  Switch = 3,
  ColorBomb = 4,
  ReplaceWithSpecial = 5,
  ReplaceWithColorBomb = 6,
  AddMoves = 7,
  WatchVideo = 103,
  UserInfo = 104,
  UserReward = 105,
  CurrencyRate = 106,
  ABData = 107,
};

struct NoticeVector3 {
  float x = 0, y = 0, z = 0;
};
struct NoticeQuaternion {
  float x = 0, y = 0, z = 0, w = 1;
};

// A payload of one value (or all five).
class Notice {
 public:
  Notice() = default;
  explicit Notice(bool v) : m_bool(v) {}
  explicit Notice(int v) : m_int(v) {}
  explicit Notice(float v) : m_float(v) {}
  explicit Notice(NoticeVector3 v) : m_Vector3(v) {}
  explicit Notice(NoticeQuaternion v) : m_Quaternion(v) {}
  Notice(bool b, int i, float f, NoticeVector3 v, NoticeQuaternion q)
      : m_bool(b), m_int(i), m_float(f), m_Vector3(v), m_Quaternion(q) {}

  bool GetBool() const { return m_bool; }
  int GetInt() const { return m_int; }
  float GetFloat() const { return m_float; }
  NoticeVector3 GetVector3() const { return m_Vector3; }
  NoticeQuaternion GetQuaternion() const { return m_Quaternion; }

  static const Notice TRUE;
  static const Notice FALSE;

 private:
  bool m_bool = false;
  int m_int = 0;
  float m_float = 0;
  NoticeVector3 m_Vector3;
  NoticeQuaternion m_Quaternion;
};

using NoticeFn = std::function<void(int id, const std::any& payload)>;

// A registered handler: what to call, who it belongs to (for equality), and the target's life.
class NoticeHandler {
 public:
  // A method of an object: equal to another handler of the same object and method.
  template <class T>
  static NoticeHandler Of(T* target, void (T::*method)(int, const std::any&)) {
    NoticeHandler h;
    h.target_ = target;
    static_assert(sizeof(method) <= sizeof(h.method_));
    std::memcpy(h.method_.data(), &method, sizeof(method));
    h.fn_ = [target, method](int id, const std::any& payload) { (target->*method)(id, payload); };
    if constexpr (requires(T * t) { t->LifeToken(); }) {
      h.life_ = target->LifeToken();
      h.weak_ = true;
    }
    return h;
  }
  // A free function: equal to another handler of the same function.
  static NoticeHandler Of(void (*fn)(int, const std::any&));
  // Any callable with an explicit identity (target, tag); life, when given, makes it weak.
  static NoticeHandler Make(const void* target, int tag, NoticeFn fn, std::weak_ptr<void> life = {});

  bool operator==(const NoticeHandler& o) const { return target_ == o.target_ && method_ == o.method_; }
  // False once a weakly held target is gone.
  bool Alive() const { return !weak_ || !life_.expired(); }
  const void* Target() const { return target_; }
  void operator()(int id, const std::any& payload) const { fn_(id, payload); }

 private:
  const void* target_ = nullptr;
  std::array<unsigned char, 2 * sizeof(void*)> method_{};
  NoticeFn fn_;
  std::weak_ptr<void> life_;
  bool weak_ = false;
};

class NoticeCenter {
 public:
  static NoticeCenter& Instance();

  // Adds the handler after the id's others (the same handler twice is called twice).
  void Register(int id, NoticeHandler handler);
  void Register(ENotice id, NoticeHandler handler) { Register(static_cast<int>(id), std::move(handler)); }
  // Removes the id's last registration equal to handler; nothing when none is.
  void Remove(int id, const NoticeHandler& handler);
  void Remove(ENotice id, const NoticeHandler& handler) { Remove(static_cast<int>(id), handler); }
  // Removes every registration of the target under every id (for destructors).
  void RemoveAll(const void* target);
  // Calls the id's handlers in registration order with (id, payload). The set is the one the id
  // had when the call started. A handler's exception ends the dispatch and reaches the sender.
  void SentNotification(int id, const std::any& payload = {});
  void SentNotification(ENotice id, const std::any& payload = {}) { SentNotification(static_cast<int>(id), payload); }

  // Live registrations of an id (tests, diagnostics).
  size_t HandlerCount(int id) const;
  // Forgets everything (tests).
  void Clear() { m_NoticeDict.clear(); }

 private:
  std::map<int, std::vector<NoticeHandler>> m_NoticeDict;
};

}  // namespace Brightvale
