// Client of the user-asset service (cash and points, goods, lucky-draw activities and draws,
// spending orders, currency). Every request carries api_key, the device token (URL-safe Base64
// of the user-info JSON whose "did" is the service user id) and a time stamp, is signed in the
// "Authorization" header, and has a 10 s time-out.
//
// Each operation's handler runs once with the final outcome on the main thread; a failure that
// is being retried (only draws retry) reaches HandleResp but not the handler. An answer that is
// not a {code, data} envelope is a failure: none, -1 or ("", -1).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "network/BaseHttpClient.h"
#include "network/LotteryRecords.h"
#include "network/NetPrefs.h"
#include "network/ServerPrefixCfg.h"

namespace Network::Lottery {

using HttpClient::WebRequest;
using HttpClient::WebRequestPtr;

// The identity both user-asset clients share.
struct LotteryIdentity {
  std::string userId;
  std::string lotteryUserInfo;  // device information with "did" replaced by userId
  bool bNewUser = false;
};
// The longest stored user id taken (ids made here are about 50 bytes).
inline constexpr size_t kMaxServiceUserIdBytes = 256;
// Takes the stored user id, or makes one with newId(did) and stores it before anything is sent.
LotteryIdentity MakeLotteryIdentity(const std::string& devicesInfo, IPrefs& prefs,
                                    const std::function<std::string(const std::string& did)>& newId);
// The device's local wall clock as milliseconds since 1970, taking its fields as they are.
int64_t LocalNowMs();
// The order id stamp of a spending: `now` (milliseconds), or one more than the last stamp handed
// out when that is not below it, so no two orders of this process share an id.
int64_t NextOrderStamp(int64_t now);

class LotteryV1HttpClient : public HttpClient::BaseHttpClient {
 public:
  static constexpr float kTimeoutSeconds = 10;

  // The singleton on row 3 of the endpoint table and the shared prefs.
  static LotteryV1HttpClient& Instance();
  LotteryV1HttpClient(Config::ServerPrefixCfg row, IPrefs& prefs, bool officialServer = true);

  void Init() override;
  void PrepareWebRequest(WebRequestPtr webRequest) override;
  void HandleResp(int code, WebRequestPtr webRequest) override;
  // A 401 is most often a stamp outside the service's window (a device clock that is off, or a
  // sync that came late). For a draw (identity and all), a query or the registration: sync the
  // time once and send the same request again. A second refusal takes the ordinary road.
  bool TakeOverRefusal(WebRequestPtr webRequest) override;
  // Asks the service's time and anchors the stamps to it; done(false) when it could not.
  // Tests replace it.
  std::function<void(std::function<void(bool)>)> resyncTime;
  // The authentication part of PrepareWebRequest: args2, "Content-Type", "Authorization".
  void Authenticate(WebRequest& webRequest);

  using UserHandler = std::function<void(std::optional<UserInfoV1Response>)>;
  void UserSync(UserHandler handle);
  void GetUserInfo(UserHandler handle);
  void GetGoodList(std::function<void(std::optional<std::vector<GoodsDetail>>)> handle);
  void GetLotteryList(std::function<void(std::optional<std::vector<ActivityDetail>>)> handle);
  // handle(transport code, none) on a transport failure; (service code, data) for 10003, 10004
  // and 10014; (service code, none) otherwise (-1 for an answer that is no envelope). A failure
  // is retried three times, then the retry dialog asks, unless prompt is Report: then handle hears it.
  // requestId (letters, digits, "-", "_"; sent as "request_id") names the claim: the service
  // pays one identity once and answers every repeat with the first answer. Draws travel on a
  // connection of their own, so the transport never re-sends one by itself.
  void StartLotteryById(const std::vector<int>& ids,
                        std::function<void(int code, std::optional<ActivityResult>)> handle,
                        HttpClient::RetryPrompt prompt = HttpClient::RetryPrompt::Dialog,
                        const std::string& requestId = {});
  void Consume(double price, std::function<void(int64_t orderId)> handle);
  // A spending order the caller formed (and journalled) itself: sending the same order_id again
  // is answered with the first order, so a caller settles an order whose answer it lost by sending
  // it once more. handle(transport code, service code or -1 when none came, the service's order id
  // or -1).
  using OrderHandler = std::function<void(int transport, int service, int64_t orderId)>;
  void ConsumeOrder(const ConsumeOrderForm& form, OrderHandler handle);
  // The order of a spending of price (local currency) made now: its order_id is the rising stamp.
  ConsumeOrderForm NewConsumeOrder(double price) const;
  void GetCurrency(std::function<void(std::string currency, double rate)> handle);

  template <class T>
  static int GetDataObject(const WebRequest& webRequest, std::optional<T>& data) {
    auto r = ParseResponse<T>(webRequest.response);
    data = std::move(r.data);
    return r.code;
  }

  std::string ApiKey;
  std::string ApiSecret;
  bool bOfficialServer = true;
  std::string prefix;
  std::string lotteryUserInfo;
  std::string userId;
  bool bNewUser = false;
  // The own time-out of every request (tests shorten it).
  float timeoutSeconds = kTimeoutSeconds;

 private:
  // At most one hand-over each way per call, so a service that keeps answering "not registered"
  // to the query and "exists" to the registration cannot loop the client.
  struct HandOver {
    bool toSync = false;
    bool toGet = false;
  };
  void UserSync(UserHandler handle, HandOver handOver);
  void GetUserInfo(UserHandler handle, HandOver handOver);
  WebRequestPtr NewRequest(std::string url, std::string method);

  Config::ServerPrefixCfg row_;
  IPrefs& prefs_;
};

}  // namespace Network::Lottery
