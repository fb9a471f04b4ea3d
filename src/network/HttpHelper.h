// Crypto and encoding of the service wire format: the device token, the request signature and
// the encrypted bodies, plus the request time stamp and the real-time time-out watch.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Sequence.h"
#include "network/WebRequest.h"

namespace Network::HttpClient {

class HttpHelper {
 public:
  // The installed network face's device information.
  static std::string GetDeviceInfo();

  // Milliseconds since 1970-01-01 00:00 UTC that stamp the signed requests: the installed time
  // source (the server-anchored clock once it is synchronised), else the device clock
  // (Engine::DeviceClock). An empty source restores the device clock.
  static int64_t GetTimeStamp();
  // From now on stamps follow the service's clock: serverUtcMs plus the wall time since this call.
  // Wall time, not the game clock, which runs virtual under --headless: the service checks a
  // stamp against its own clock.
  static void AnchorTimeStamps(int64_t serverUtcMs);
  static void SetTimeSource(std::function<int64_t()> source);

  // DES-ECB with PKCS#7, key = the first 8 bytes of the UTF-8 key text. None (logged, key never
  // shown) when the key text is shorter than 8 bytes or the cipher text is not valid.
  static std::optional<std::string> EncryptString(std::string_view text, std::string_view desKey);
  static std::optional<std::string> DecryptBytes(std::string_view bytes, std::string_view desKey);
  static std::optional<std::string> DecryptString(std::string_view bytes, std::string_view desKey);

  // Base64 with "-" and "_" and no "=" (base64url without padding).
  static std::string UrlBase64Encoding(std::string_view bytes);
  // UrlBase64Encoding(EncryptString(text)); empty when the key is unusable.
  static std::string UrlBase64EncodingWithDES(std::string_view text, std::string_view desKey);

  // HMAC-SHA256 with apiSecret over method, path, query and (POST only) body, one per line;
  // URL-safe Base64 of the 32-byte digest (43 characters).
  static std::string SignatureText(const WebRequest& request);
  static std::string Signature(const WebRequest& request, std::string_view apiSecret);

  // Calls action once when the given seconds of wall time have passed, checked every frame on the
  // current runtime; neither the time scale nor a virtual frame clock changes it. Stop the handle to
  // cancel. host is the node the watch belongs to.
  static Engine::SequenceHandle StartTimeout(Engine::Node* host, double seconds, std::function<void()> action);
};

}  // namespace Network::HttpClient
