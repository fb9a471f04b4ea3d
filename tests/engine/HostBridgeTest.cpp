/*
 * Checks both directions of the bridge between the game and its host. Calls go to a registered
 * class, whose static method hands out an object, and come back at once as a typed value or an
 * error. Messages from the host are queued under a receiver's name and delivered later, by a frame
 * of the Runtime or by DeliverPending.
 */
#include "engine/HostBridge.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/Runtime.h"

using namespace Engine;

namespace {

class EchoHost : public IHostObject {
 public:
  HostResult<HostValue> Invoke(const std::string& method, const HostArgs& args) override {
    if (method == "Text") return {std::string("hi"), {}};
    // Adds the number of arguments, so 42 in the test proves that the one argument arrived.
    if (method == "Number") return {41 + static_cast<int>(args.size()), {}};
    // The shift is done in 64 bits; 2^40 is too large for an int, which the CallInt check relies
    // on.
    if (method == "Long") return {int64_t(1) << 40, {}};
    if (method == "Flag") return {true, {}};
    if (method == "Reply") {
      HostBridge::SendMessage("Receiver", "Response", std::get<std::string>(args.at(0)));
      return {};
    }
    return {{}, "no method " + method};
  }
};

class HostBridgeTest : public ::testing::Test {
 protected:
  // Receivers and waiting messages are static, so each test begins by clearing them.
  void SetUp() override {
    HostBridge::ResetForTests();
    HostClass::Register("com.example.Host", "getInstance",
                        [](const HostArgs&) { return std::make_shared<EchoHost>(); });
  }
  void TearDown() override { HostBridge::ResetForTests(); }
};

}  // namespace

TEST_F(HostBridgeTest, CallsAnswerTypedResultsOrErrors) {
  auto obj = HostClass::CallStatic("com.example.Host", "getInstance");
  ASSERT_TRUE(obj.Ok());
  auto& host = obj.value;
  EXPECT_EQ(host.CallString("Text").value, "hi");
  EXPECT_EQ(host.CallInt("Number", {1}).value, 42);
  EXPECT_TRUE(host.CallBool("Flag").value);
  // The plain Call asks for no type, so any value will do.
  EXPECT_TRUE(host.Call("Text").Ok());

  EXPECT_FALSE(host.CallInt("Text").Ok());  // wrong result type
  EXPECT_FALSE(host.CallInt("Long").Ok());  // does not fit an int
  EXPECT_FALSE(host.CallString("Missing").Ok());
  EXPECT_NE(host.CallString("Missing").error.find("no method"), std::string::npos);
  // An unknown class, an unknown static method and an object with no host behind it all answer
  // with an error, so callers need only check Ok.
  EXPECT_FALSE(HostClass::CallStatic("com.example.Other", "getInstance").Ok());
  EXPECT_FALSE(HostClass::CallStatic("com.example.Host", "create").Ok());
  EXPECT_FALSE(HostObject().CallBool("Flag").Ok());
}

TEST_F(HostBridgeTest, MessagesArriveBetweenFramesInOrder) {
  Runtime rt;
  std::vector<std::string> got;
  HostBridge::AddReceiver("Receiver", [&](const std::string& method, const std::string& text) {
    got.push_back(method + " " + text);
    // A message sent while handling one waits for the next frame.
    if (text == "1") HostBridge::SendMessage("Receiver", "Response", "3");
  });
  auto host = HostClass::CallStatic("com.example.Host", "getInstance").value;
  // The host sends its message from inside this call, which is the case where delivery has to
  // wait.
  host.Call("Reply", {std::string("1")});
  host.Call("Reply", {std::string("2")});
  EXPECT_TRUE(got.empty());  // never inside the host's call
  rt.Frame();
  EXPECT_EQ(got, (std::vector<std::string>{"Response 1", "Response 2"}));
  // "3" was queued while the first frame was handing out "1", so it comes one frame later, after
  // "2". A receiver that answers its own messages therefore can't keep one frame busy forever.
  rt.Frame();
  EXPECT_EQ(got.size(), 3u);
  EXPECT_EQ(got.back(), "Response 3");
  EXPECT_EQ(HostBridge::PendingCount(), 0u);
}

TEST_F(HostBridgeTest, UnknownReceiverIsLoggedAndDropped) {
  Log::Capture log;
  HostBridge::SendMessage("Nobody", "Response", "103:1");
  // Delivers without a Runtime; the message is taken off the queue even though nobody is there to
  // receive it.
  HostBridge::DeliverPending();
  EXPECT_TRUE(log.Contains("no receiver \"Nobody\""));
  int id = HostBridge::AddReceiver("Later", [](const std::string&, const std::string&) {});
  EXPECT_TRUE(HostBridge::HasReceiver("Later"));
  // Removal goes by the number AddReceiver returned, not by the name.
  HostBridge::RemoveReceiver(id);
  EXPECT_FALSE(HostBridge::HasReceiver("Later"));
}
