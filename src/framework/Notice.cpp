/*
 * Keeps handlers in a map from notice id to a list in registration order and calls them when that
 * id is sent. A handler's identity is its target plus its method bytes, so a freshly built equal
 * handler is enough to remove one. Dead weak targets are purged when their id is next sent; until
 * then HandlerCount only skips them. Nothing here locks, so callers must not use the bus from
 * several threads at once.
 */
#include "framework/Notice.h"

#include <algorithm>

namespace Brightvale {

const Notice Notice::TRUE{true};
const Notice Notice::FALSE{false};

NoticeHandler NoticeHandler::Of(void (*fn)(int, const std::any&)) {
  NoticeHandler h;
  h.target_ = reinterpret_cast<const void*>(fn);
  h.fn_ = fn;
  return h;
}

NoticeHandler NoticeHandler::Make(const void* target, int tag, NoticeFn fn, std::weak_ptr<void> life) {
  NoticeHandler h;
  h.target_ = target;
  // Fills only the first bytes of method_; the rest stay zero, so an equal target and tag compare
  // equal.
  std::memcpy(h.method_.data(), &tag, sizeof(tag));
  h.fn_ = std::move(fn);
  // Must come before the move below, which leaves life empty and so expired.
  h.weak_ = !life.expired();
  h.life_ = std::move(life);
  return h;
}

NoticeCenter& NoticeCenter::Instance() {
  static NoticeCenter instance;
  return instance;
}

void NoticeCenter::Register(int id, NoticeHandler handler) { m_NoticeDict[id].push_back(std::move(handler)); }

void NoticeCenter::Remove(int id, const NoticeHandler& handler) {
  auto it = m_NoticeDict.find(id);
  if (it == m_NoticeDict.end()) return;
  auto& list = it->second;
  // Walks from the newest: with A, B, A registered, removing A leaves A, B.
  for (size_t i = list.size(); i-- > 0;)
    if (list[i] == handler) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  if (list.empty()) m_NoticeDict.erase(it);
}

void NoticeCenter::RemoveAll(const void* target) {
  for (auto it = m_NoticeDict.begin(); it != m_NoticeDict.end();) {
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(), [&](const NoticeHandler& h) { return h.Target() == target; }),
               list.end());
    it = list.empty() ? m_NoticeDict.erase(it) : std::next(it);
  }
}

void NoticeCenter::SentNotification(int id, const std::any& payload) {
  auto it = m_NoticeDict.find(id);
  if (it == m_NoticeDict.end()) return;
  // Drop handlers whose targets died, then dispatch over a copy: registrations made or removed by
  // a handler take effect from the next notice on.
  auto& list = it->second;
  list.erase(std::remove_if(list.begin(), list.end(), [](const NoticeHandler& h) { return !h.Alive(); }), list.end());
  // Must precede the next line, which may destroy the vector that list refers to.
  std::vector<NoticeHandler> snapshot = list;
  if (list.empty()) m_NoticeDict.erase(it);
  for (const auto& h : snapshot)
    if (h.Alive()) h(id, payload);  // a target destroyed by an earlier handler is not called
}

size_t NoticeCenter::HandlerCount(int id) const {
  auto it = m_NoticeDict.find(id);
  if (it == m_NoticeDict.end()) return 0;
  return static_cast<size_t>(
      std::count_if(it->second.begin(), it->second.end(), [](const NoticeHandler& h) { return h.Alive(); }));
}

}  // namespace Brightvale
