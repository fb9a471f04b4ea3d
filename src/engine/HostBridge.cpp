/*
 * Keeps one process-wide table of host classes, named receivers and queued messages, and routes
 * calls between game and host through it. Outgoing calls look up a static method, wrap the object
 * it yields and convert its answers to the asked type, turning each mismatch into an error text.
 * Incoming messages are numbered as they are queued; a delivery carries a number and takes the
 * messages up to it, in order. There is no locking.
 */
#include "engine/HostBridge.h"

#include <limits>
#include <map>

#include "engine/Log.h"
#include "engine/Runtime.h"

namespace Engine {
namespace {

struct Message {
  uint64_t seq;
  std::string receiver, method, text;
};

struct BridgeState {
  std::map<std::string, std::map<std::string, HostClass::StaticMethod>> classes;
  struct Entry {
    int id;
    HostBridge::Receiver receiver;
  };
  // Keyed by name, with the id telling registrations apart: after a name is registered again, the
  // old id matches nothing and cannot remove the newcomer.
  std::map<std::string, Entry> receivers;
  std::vector<Message> queue;
  uint64_t nextSeq = 1;
  int nextId = 1;
};

// Built on first use, so registrations made during static initialisation find it ready.
BridgeState& State() {
  static BridgeState state;
  return state;
}

// The case numbers are the positions of the alternatives in HostValue; reordering that variant
// means reordering these.
const char* TypeName(const HostValue& v) {
  switch (v.index()) {
    case 0:
      return "nothing";
    case 1:
      return "bool";
    case 2:
      return "int";
    case 3:
      return "long";
    case 4:
      return "double";
    default:
      return "string";
  }
}

template <class T>
HostResult<T> Mismatch(const std::string& method, const HostValue& v, const char* wanted) {
  HostResult<T> r;
  r.error = method + " answered " + TypeName(v) + ", not " + wanted;
  return r;
}

}  // namespace

HostResult<HostValue> HostObject::Call(const std::string& method, const HostArgs& args) const {
  if (!object_) return {{}, "no host object"};
  return object_->Invoke(method, args);
}

HostResult<std::string> HostObject::CallString(const std::string& method, const HostArgs& args) const {
  auto r = Call(method, args);
  if (!r.Ok()) return {{}, r.error};
  if (auto* s = std::get_if<std::string>(&r.value)) return {*s, {}};
  return Mismatch<std::string>(method, r.value, "string");
}

HostResult<int> HostObject::CallInt(const std::string& method, const HostArgs& args) const {
  auto r = Call(method, args);
  if (!r.Ok()) return {{}, r.error};
  if (auto* i = std::get_if<int>(&r.value)) return {*i, {}};
  // A long is narrowed only when it fits: 7 passes, while 3000000000 falls through and reports
  // "answered long, not int".
  if (auto* l = std::get_if<int64_t>(&r.value);
      l && *l >= std::numeric_limits<int>::min() && *l <= std::numeric_limits<int>::max())
    return {static_cast<int>(*l), {}};
  return Mismatch<int>(method, r.value, "int");
}

HostResult<bool> HostObject::CallBool(const std::string& method, const HostArgs& args) const {
  auto r = Call(method, args);
  if (!r.Ok()) return {{}, r.error};
  if (auto* b = std::get_if<bool>(&r.value)) return {*b, {}};
  return Mismatch<bool>(method, r.value, "bool");
}

void HostClass::Register(const std::string& className, const std::string& staticMethod, StaticMethod method) {
  State().classes[className][staticMethod] = std::move(method);
}

void HostClass::Unregister(const std::string& className) { State().classes.erase(className); }

HostResult<HostObject> HostClass::CallStatic(const std::string& className, const std::string& staticMethod,
                                             const HostArgs& args) {
  auto& classes = State().classes;
  // Uses find rather than operator[], which would add an empty entry for each unknown name.
  auto c = classes.find(className);
  if (c == classes.end()) return {{}, "no host class " + className};
  auto m = c->second.find(staticMethod);
  if (m == c->second.end()) return {{}, "no static method " + className + "." + staticMethod};
  auto object = m->second(args);
  if (!object) return {{}, className + "." + staticMethod + " yielded no object"};
  return {HostObject(std::move(object)), {}};
}

int HostBridge::AddReceiver(const std::string& name, Receiver receiver) {
  auto& s = State();
  int id = s.nextId++;
  // Assignment overwrites an existing entry, so a name has one receiver at a time.
  s.receivers[name] = {id, std::move(receiver)};
  return id;
}

// Searches by id because the map is keyed by name; an unknown or already replaced id changes
// nothing.
void HostBridge::RemoveReceiver(int id) {
  auto& r = State().receivers;
  for (auto it = r.begin(); it != r.end(); ++it) {
    if (it->second.id == id) {
      r.erase(it);
      return;
    }
  }
}

bool HostBridge::HasReceiver(const std::string& name) { return State().receivers.count(name) != 0; }

void HostBridge::SendMessage(const std::string& receiver, const std::string& method, const std::string& text) {
  auto& s = State();
  uint64_t seq = s.nextSeq++;
  s.queue.push_back({seq, receiver, method, text});
  // Each message posts its own delivery, which also carries every earlier message still queued;
  // messages sent while a delivery runs wait for their own post in the next frame.
  if (Runtime* rt = Runtime::Current()) rt->Post([seq] { DeliverUpTo(seq); });
}

// The highest possible number takes the whole queue as it stands; what the receivers send
// meanwhile lands behind the batch and stays queued.
void HostBridge::DeliverPending() { DeliverUpTo(std::numeric_limits<uint64_t>::max()); }

// Numbers rise along the queue, so the messages due form a prefix. With 1, 2 and 3 queued, a call
// with 2 takes the first two and leaves 3.
void HostBridge::DeliverUpTo(uint64_t seq) {
  auto& s = State();
  std::vector<Message> batch;
  size_t n = 0;
  while (n < s.queue.size() && s.queue[n].seq <= seq) ++n;
  // Normal for a posted delivery whose message DeliverPending has already taken.
  if (n == 0) return;
  batch.assign(std::make_move_iterator(s.queue.begin()), std::make_move_iterator(s.queue.begin() + n));
  // The batch leaves the queue before a receiver runs, so a receiver may send messages or deliver
  // again without disturbing this loop or getting a message twice.
  s.queue.erase(s.queue.begin(), s.queue.begin() + n);
  for (auto& m : batch) {
    // Looked up afresh for each message, so a receiver added or removed by an earlier message in
    // the batch counts for the later ones.
    auto it = s.receivers.find(m.receiver);
    if (it == s.receivers.end()) {
      Log::Warning("HostBridge: no receiver \"" + m.receiver + "\" for " + m.method + "; message dropped");
      continue;
    }
    // Copy: the receiver may remove itself while handling the message.
    Receiver receiver = it->second.receiver;
    receiver(m.method, m.text);
  }
}

size_t HostBridge::PendingCount() { return State().queue.size(); }

// The counters keep running, so a delivery posted before the reset carries too low a number to
// take messages queued after it.
void HostBridge::ResetForTests() {
  auto& s = State();
  s.classes.clear();
  s.receivers.clear();
  s.queue.clear();
}

}  // namespace Engine
