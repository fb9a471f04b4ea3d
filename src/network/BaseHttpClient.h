// The base of every service client: composes the URL, runs the exchange with its own real-time
// time-out, classifies the outcome (RespCode), retries automatically or through the retry
// dialog, and hands every outcome to the concrete client's HandleResp.
//
// All of it runs on the main thread: completions arrive through the engine's HTTP frame poller.
// A request's own time-out is kept by the transport in wall time (never by the frame clock, which
// is virtual under --headless and in tests) and reported as RespCode 1. A client that is
// destroyed while requests are in flight simply never hears of them again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "network/RespCode.h"
#include "network/WebRequest.h"

namespace Engine {
class Node;
}

namespace Network::HttpClient {

class BaseHttpClient {
 public:
  // Upper bound of any exchange at the transport level (reported as RespCode 2).
  static constexpr double kTransportLimitSeconds = 120;

  // Reads the device information once (HttpHelper::GetDeviceInfo). Concrete clients run their
  // own Init from their constructor (a base constructor cannot reach the derived one).
  BaseHttpClient();
  virtual ~BaseHttpClient();
  BaseHttpClient(const BaseHttpClient&) = delete;
  BaseHttpClient& operator=(const BaseHttpClient&) = delete;

  virtual void Init() {}
  // Adds the client's authentication and sends (SendWebRequest).
  virtual void PrepareWebRequest(WebRequestPtr webRequest) = 0;
  // Every outcome, failures included (also those that are being retried; see IsSuperseded).
  virtual void HandleResp(int code, WebRequestPtr webRequest) = 0;
  // A fresh request with the old path, method, callback, body, flags, args and headers; args2 is
  // not copied, so PrepareWebRequest signs it anew.
  virtual void RetrySend(WebRequestPtr oldRequest);

  const std::string& DevicesInfo() const { return devicesInfo_; }
  int64_t TimeStamp() const;
  std::string GetSecretBase64Device(const std::string& desKey) const;

  // Composes the URL and starts the exchange. Needs a current runtime (main thread).
  void SendWebRequest(WebRequestPtr webRequest);
  // The outcome step: retry or dialog, indicator, then HandleResp.
  void Response(int code, WebRequestPtr webRequest);

  // The persistent node "HttpClient" of the current runtime, created on first use.
  static Engine::Node* Behaviour();

  // Requests sent by this client (retries included); for diagnostics and tests.
  int SentCount() const { return sentCount_; }

 protected:
  std::string devicesInfo_;

 private:
  void Complete(WebRequestPtr webRequest);
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
  int sentCount_ = 0;
};

}  // namespace Network::HttpClient
