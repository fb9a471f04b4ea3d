#include "network/HttpHelper.h"

#include <memory>

#include "engine/Crypto.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "network/AppFace.h"

namespace Network::HttpClient {

namespace {

std::function<int64_t()>& TimeSource() {
  static std::function<int64_t()> source;
  return source;
}

// A coroutine, not a capturing lambda: the action travels as a parameter so it cannot dangle.
// It counts wall time, checked once a frame: what waits for the outside world must not expire on
// a virtual frame clock.
Engine::Sequence TimeoutWatch(double seconds, std::function<void()> action) {
  Engine::WallClock wall;
  while (wall.Now() < seconds) co_await Engine::NextFrame();
  action();
}

}  // namespace

std::string HttpHelper::GetDeviceInfo() { return AppFace::Instance().GetDevicesInfo(); }

int64_t HttpHelper::GetTimeStamp() {
  // An empty std::function tests false, so the device clock answers both before a source is set
  // and after it is cleared.
  if (auto& source = TimeSource()) return source();
  return Engine::DeviceClock::UtcMs();
}

void HttpHelper::SetTimeSource(std::function<int64_t()> source) { TimeSource() = std::move(source); }

void HttpHelper::AnchorTimeStamps(int64_t serverUtcMs) {
  auto wall = std::make_shared<Engine::WallClock>();
  SetTimeSource([wall, serverUtcMs] { return serverUtcMs + static_cast<int64_t>(wall->Now() * 1000); });
}

std::optional<std::string> HttpHelper::EncryptString(std::string_view text, std::string_view desKey) {
  auto out = Engine::Crypto::DesEcbEncrypt(desKey, text);
  if (!out) Engine::Log::Error("HttpHelper: the DES key of the service row is unusable (needs 8 bytes)");
  return out;
}

std::optional<std::string> HttpHelper::DecryptBytes(std::string_view bytes, std::string_view desKey) {
  return Engine::Crypto::DesEcbDecrypt(desKey, bytes);
}

std::optional<std::string> HttpHelper::DecryptString(std::string_view bytes, std::string_view desKey) {
  // The plain text is UTF-8 and strings here are UTF-8 bytes: no conversion needed.
  return DecryptBytes(bytes, desKey);
}

std::string HttpHelper::UrlBase64Encoding(std::string_view bytes) { return Engine::Crypto::Base64UrlEncode(bytes); }

std::string HttpHelper::UrlBase64EncodingWithDES(std::string_view text, std::string_view desKey) {
  auto sealed = EncryptString(text, desKey);
  return sealed ? UrlBase64Encoding(*sealed) : std::string();
}

std::string HttpHelper::SignatureText(const WebRequest& request) {
  // Method, path and query each end in a line break, so the text of a GET for
  // /api/v4/configurations still ends in one although no body follows.
  std::string text = request.method + "\n" + request.url + "\n" + request.Query() + "\n";
  if (request.method == "POST" && request.body) text += *request.body;
  return text;
}

std::string HttpHelper::Signature(const WebRequest& request, std::string_view apiSecret) {
  // The digest's 32 bytes are 256 bits; at 6 bits a character they fill 43 characters, the last
  // only partly.
  return UrlBase64Encoding(Engine::Crypto::HmacSha256(apiSecret, SignatureText(request)));
}

Engine::SequenceHandle HttpHelper::StartTimeout(Engine::Node* host, double seconds, std::function<void()> action) {
  return Engine::StartSequence(host, TimeoutWatch(seconds, std::move(action)));
}

}  // namespace Network::HttpClient
