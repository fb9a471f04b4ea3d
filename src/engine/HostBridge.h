// The bridge to the application around the game (on Android the Java side; on the desktop the
// in-process stand-in of src/host/desktop). Two directions:
//
//   game -> host:  HostClass::CallStatic("com.example.Handler", "getInstance") yields a HostObject;
//                  its Call / CallString / CallInt / CallBool invoke the host's methods by name.
//   host -> game:  HostBridge::SendMessage(receiver, method, text) queues a text message for the
//                  receiver registered under that name; queued messages are delivered at the start
//                  of the next frame (Runtime::Post), never inside the host's call.
//
// Calls do not throw: a failure (no such class, method, wrong result type, the host's own error)
// comes back as a HostResult whose error text says what went wrong. Main thread only: a host on
// another thread hands its messages to the main thread first.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Engine {

// An argument or result of a host call. monostate is "no value" (a void method).
using HostValue = std::variant<std::monostate, bool, int, int64_t, double, std::string>;
using HostArgs = std::vector<HostValue>;

template <class T>
struct HostResult {
  T value{};
  std::string error;  // empty on success
  bool Ok() const { return error.empty(); }
};

// What a host implements: one entry point by method name.
class IHostObject {
 public:
  virtual ~IHostObject() = default;
  // Answers the method's result, or an error text (unknown method, bad arguments).
  virtual HostResult<HostValue> Invoke(const std::string& method, const HostArgs& args) = 0;
};

// A handle on a host object; empty handles answer an error to every call.
class HostObject {
 public:
  HostObject() = default;
  explicit HostObject(std::shared_ptr<IHostObject> object) : object_(std::move(object)) {}
  bool IsValid() const { return object_ != nullptr; }

  HostResult<HostValue> Call(const std::string& method, const HostArgs& args = {}) const;
  // The result must be of the asked type (an int may answer CallInt only; int64 fits when in range).
  HostResult<std::string> CallString(const std::string& method, const HostArgs& args = {}) const;
  HostResult<int> CallInt(const std::string& method, const HostArgs& args = {}) const;
  HostResult<bool> CallBool(const std::string& method, const HostArgs& args = {}) const;

 private:
  std::shared_ptr<IHostObject> object_;
};

class HostClass {
 public:
  using StaticMethod = std::function<std::shared_ptr<IHostObject>(const HostArgs& args)>;
  // Makes a static method of a host class available (the host registers itself at start-up).
  static void Register(const std::string& className, const std::string& staticMethod, StaticMethod method);
  static void Unregister(const std::string& className);
  // The object a static method yields; an error when the class or method is unknown or yields none.
  static HostResult<HostObject> CallStatic(const std::string& className, const std::string& staticMethod,
                                           const HostArgs& args = {});
};

class HostBridge {
 public:
  using Receiver = std::function<void(const std::string& method, const std::string& text)>;
  // Registers the receiver object of this name (a later registration under the name replaces it).
  // Answers an id for RemoveReceiver.
  static int AddReceiver(const std::string& name, Receiver receiver);
  static void RemoveReceiver(int id);
  static bool HasReceiver(const std::string& name);

  // Queues a message; it is delivered at the start of the next frame of the current runtime (or
  // by DeliverPending when no runtime runs). A message for a receiver that does not exist at
  // delivery is logged and dropped.
  static void SendMessage(const std::string& receiver, const std::string& method, const std::string& text);
  // Delivers every queued message now, in the order sent (messages sent meanwhile wait).
  static void DeliverPending();
  static size_t PendingCount();

  // Forgets receivers, queued messages and registered classes (tests).
  static void ResetForTests();

 private:
  static void DeliverUpTo(uint64_t seq);
};

}  // namespace Engine
