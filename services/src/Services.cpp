#include "Services.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "AssetDb.h"
#include "Web.h"
#include "WebServer.h"
#include "engine/Crypto.h"

namespace Services {

using Json = nlohmann::json;
namespace Crypto = Engine::Crypto;

namespace {

// Result codes of the user-asset service's envelope.
constexpr int kSuccess = 10000;
// For a well-formed order that can't be priced; a malformed one gets HTTP 400 instead.
constexpr int kBadRequest = 10001;
constexpr int kUnknownActivity = 10002;
// A recorded draw answers with this code, not with kSuccess.
constexpr int kDrawDone = 10003;
constexpr int kNotRegistered = 10006;
constexpr int kAlreadyExists = 10009;
constexpr int kInsufficient = 10010;

constexpr size_t kMaxDrawIds = 500;
// A signed user-asset request is accepted only with a stamp this close to the service's clock,
// and only once: a replayed request is refused, so a copy that reaches the service twice (a
// transport that re-sends by itself, a captured request) runs once.
constexpr int64_t kStampWindowMs = 5 * 60 * 1000;
// A request identity: letters, digits, "-" and "_" (the client sends it unencoded).
constexpr size_t kMaxRequestIdLength = 128;

// Extra coins the fault rules give the draw of the request this worker thread serves.
thread_local int tlsBonusCoins = 0;

// The activities a draw may run: each pays a fixed unit (cash in US cents, or coins).
struct Activity {
  int id;
  int group;
  int sequence;
  // In each row of the table one of the two amounts is zero; Draw relies on that, as it reports a
  // single award per activity.
  int64_t cashCents;
  int64_t coins;
};
constexpr Activity kActivities[] = {
    {7947, 1, 1, 100, 0}, {7945, 1, 2, 10, 0}, {7771, 1, 3, 1, 0}, {8021, 2, 1, 0, 1000},
    {8019, 2, 2, 0, 100}, {8017, 2, 3, 0, 10}, {8015, 2, 4, 0, 1},
};

// Points into the static table, so the result stays valid; null for an id that is not listed.
const Activity* FindActivity(int id) {
  for (const auto& a : kActivities)
    if (a.id == id) return &a;
  return nullptr;
}

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Secrets are compared in constant time so that the answer time tells nothing about them.
bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

bool IsRequestId(const std::string& s) {
  if (s.empty() || s.size() > kMaxRequestIdLength) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) return false;
  return true;
}

bool IsDecimal(const std::string& s, size_t maxLen = 19) {
  if (s.empty() || s.size() > maxLen) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

void SendJson(Web::Response& res, int status, const Json& body) {
  res.status = status;
  res.set_content(body.dump(), "application/json");
}

void Refuse(Web::Response& res, int status, const std::string& message) {
  // These statuses carry no body; one sent anyway would be read as the start of the next answer.
  if (status < 200 || status == 204 || status == 304) {
    res.status = status;
    return;
  }
  SendJson(res, status, Json{{"code", status}, {"error", message}});
}

// The status is 200 even for outcomes such as kInsufficient, so the client has to read the code. A
// nullptr passed as data is sent as JSON null.
void Envelope(Web::Response& res, int code, Json data) {
  SendJson(res, 200, Json{{"code", code}, {"data", std::move(data)}});
}

// The raw query text exactly as the client put it in the URL (the signature covers it as sent).
std::string RawQuery(const Web::Request& req) {
  auto q = req.target.find('?');
  return q == std::string::npos ? std::string() : req.target.substr(q + 1);
}

std::string Param(const Web::Request& req, const char* name) {
  return req.has_param(name) ? req.get_param_value(name) : std::string();
}

}  // namespace

struct Server::Impl {
  Settings settings;
  Web::Router http;
  std::unique_ptr<WebServer> transport;
  std::unique_ptr<AssetDb> db;
  Faults faults;
  std::mutex logMutex;
  // Signatures accepted within the stamp window, oldest first, to refuse a replay.
  std::mutex replayMutex;
  std::unordered_set<std::string> seenSignatures;
  std::deque<std::pair<int64_t, std::string>> seenOrder;

  explicit Impl(Settings s) : settings(std::move(s)), faults(settings.faults, settings.seed) {}

  // Local units per US dollar. It converts ledger cents to the amounts shown, and Consume divides
  // by it to get back to cents.
  double Rate() const { return settings.dollarCurrencyRate * settings.scale; }

  // US cents shown in the local currency with two decimals.
  std::string CashText(int64_t cents) const {
    // At a rate of 7, 123 cents become "8.61".
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(cents) * Rate() / 100.0);
    return buf;
  }

  // Passing always gets a line out in quiet mode too; the lock keeps lines from different threads
  // whole.
  void LogLine(const std::string& line, bool always = false) {
    if (settings.quiet && !always) return;
    std::lock_guard lock(logMutex);
    std::fprintf(stderr, "%s\n", line.c_str());
  }

  // Checks the signature the client computed over method, path, query and (for POST) body.
  bool SignatureMatches(const Web::Request& req, const std::string& secret, const std::string& given) {
    // The parts are joined by newlines, and a GET still ends in one, with nothing after it. The
    // signature arrives in a header, so it isn't part of the text it covers.
    std::string text =
        req.method + "\n" + req.path + "\n" + RawQuery(req) + "\n" + (req.method == "POST" ? req.body : "");
    return !given.empty() && SameText(Crypto::Base64UrlEncode(Crypto::HmacSha256(secret, text)), given);
  }

  // The user id carried in a device token (device-information JSON with "did").
  static std::optional<std::string> UserIdOf(const std::string& deviceJson) {
    // With exceptions off, bad JSON yields a discarded value, which fails is_object().
    Json info = Json::parse(deviceJson, nullptr, false);
    if (!info.is_object() || !info.contains("did") || !info["did"].is_string()) return std::nullopt;
    std::string id = info["did"].get<std::string>();
    if (id.empty() || id.size() > 200) return std::nullopt;
    return id;
  }

  // Authentication of the user-asset service; answers the caller's user id or refuses.
  std::optional<std::string> AuthAssets(const Web::Request& req, Web::Response& res) {
    const ServiceKeys& keys = settings.assets;
    if (!SameText(Param(req, "api_key"), keys.apiKey) || keys.apiKey.empty()) {
      Refuse(res, 401, "unknown api_key");
      return std::nullopt;
    }
    if (!IsDecimal(Param(req, "timestamp"))) {
      Refuse(res, 400, "timestamp missing or not a decimal number");
      return std::nullopt;
    }
    std::string signature = req.get_header_value("Authorization");
    if (!SignatureMatches(req, keys.apiSecret, signature)) {
      Refuse(res, 401, "signature does not match");
      return std::nullopt;
    }
    if (!FreshStamp(Param(req, "timestamp"))) {
      Refuse(res, 401, "timestamp outside the accepted window of the service clock");
      return std::nullopt;
    }
    if (!FirstUse(signature)) {
      Refuse(res, 401, "replayed request: this signature was already used");
      return std::nullopt;
    }
    auto device = Crypto::Base64UrlDecode(Param(req, "device"));
    auto user = device ? UserIdOf(*device) : std::nullopt;
    if (!user) {
      Refuse(res, 400, "device token missing or malformed");
      return std::nullopt;
    }
    return user;
  }

  // The service's own clock: the time it answers to the game (testers may shift it).
  int64_t ServiceNowMs() const { return NowMs() + settings.timeOffsetMs; }

  bool FreshStamp(const std::string& text) const {
    uint64_t stamp = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), stamp);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    int64_t now = ServiceNowMs();
    return stamp >= static_cast<uint64_t>(std::max<int64_t>(0, now - kStampWindowMs)) &&
           stamp <= static_cast<uint64_t>(now + kStampWindowMs);
  }

  // Remembers a signature for the stamp window; false when it was seen already.
  bool FirstUse(const std::string& signature) {
    std::lock_guard lock(replayMutex);
    int64_t now = NowMs();
    // A stamp older than the window is refused anyway, so older signatures need not be kept.
    while (!seenOrder.empty() && seenOrder.front().first < now - 2 * kStampWindowMs) {
      seenSignatures.erase(seenOrder.front().second);
      seenOrder.pop_front();
    }
    if (!seenSignatures.insert(signature).second) return false;
    seenOrder.emplace_back(now, signature);
    return true;
  }

  // Same order of checks as AuthAssets, with other names for the key and the signature header. The
  // device token is also DES-encrypted here, and its user id is only required to exist, not
  // returned.
  bool AuthConfig(const Web::Request& req, Web::Response& res) {
    const ServiceKeys& keys = settings.config;
    if (!SameText(Param(req, "app_key"), keys.apiKey) || keys.apiKey.empty()) {
      Refuse(res, 401, "unknown app_key");
      return false;
    }
    if (!IsDecimal(Param(req, "timestamp"))) {
      Refuse(res, 400, "timestamp missing or not a decimal number");
      return false;
    }
    if (!SignatureMatches(req, keys.apiSecret, req.get_header_value("X-Auth-Token"))) {
      Refuse(res, 401, "signature does not match");
      return false;
    }
    if (req.get_header_value("X-Encrypt-Device") != "1") {
      Refuse(res, 400, "X-Encrypt-Device must be 1");
      return false;
    }
    auto sealed = Crypto::Base64UrlDecode(Param(req, "device"));
    auto device = sealed ? Crypto::DesEcbDecrypt(keys.desKey, *sealed) : std::nullopt;
    if (!device || !UserIdOf(*device)) {
      Refuse(res, 400, "device token missing or malformed");
      return false;
    }
    return true;
  }

  // Handlers look db up when they run, and Bind sets it before calling this. Each user-asset
  // handler starts with AuthAssets, which has already written the refusal when it returns none, so
  // the handler just returns.
  void Routes() {
    http.Get("/health", [](const Web::Request&, Web::Response& res) { SendJson(res, 200, Json{{"status", "ok"}}); });

    http.Get("/adv_time/time/getCurrentTime", [this](const Web::Request&, Web::Response& res) {
      // The offset shifts only this answer; ledger rows are stamped with the plain NowMs().
      SendJson(res, 200, Json{{"code", 0}, {"currentTime", NowMs() + settings.timeOffsetMs}});
    });

    http.Get("/api/v4/configurations",
             [this](const Web::Request& req, Web::Response& res) { Configurations(req, res); });

    http.Get("/api/v2/user", [this](const Web::Request& req, Web::Response& res) {
      auto user = AuthAssets(req, res);
      if (!user) return;
      auto row = db->FindUser(*user);
      if (!row) return Envelope(res, kNotRegistered, nullptr);
      Envelope(res, kSuccess, UserJson(*row));
    });

    http.Post("/api/v2/user/sync", [this](const Web::Request& req, Web::Response& res) {
      auto user = AuthAssets(req, res);
      if (!user) return;
      Json body = Json::parse(req.body, nullptr, false);
      // Both cash and point must be present with these types, though their values go unused.
      if (!body.is_object() || !body.contains("cash") || !body["cash"].is_string() || !body.contains("point") ||
          !body["point"].is_number_integer())
        return Refuse(res, 400, "sync body must be {\"cash\": text, \"point\": integer}");
      // A new account starts empty: the figures a client sends are never trusted as a balance.
      bool failed = false;
      // Two simultaneous syncs for one new user give one kSuccess and one kAlreadyExists, because
      // the insert itself decides which came first.
      bool created = db->CreateUser(*user, NowMs(), &failed);
      if (failed) return Refuse(res, 500, "ledger unavailable");
      if (!created) return Envelope(res, kAlreadyExists, nullptr);
      Envelope(res, kSuccess, UserJson(UserRow{*user, 0, 0, 0}));
    });

    http.Get("/api/v1/goods", [this](const Web::Request& req, Web::Response& res) {
      if (!AuthAssets(req, res)) return;
      Json list = Json::array();
      // The price is a number in local currency, unlike the formatted text UserJson gives for
      // cash: at a rate of 7 this one is 70.0.
      list.push_back({{"name", "Gift card 10"}, {"price", 10.0 * Rate()}, {"point_price", 1000000}, {"redeem_way", 1}});
      list.push_back({{"name", "Gift card 25"}, {"price", 25.0 * Rate()}, {"point_price", 2500000}, {"redeem_way", 1}});
      list.push_back(
          {{"name", "Gift card 100"}, {"price", 100.0 * Rate()}, {"point_price", 10000000}, {"redeem_way", 2}});
      Envelope(res, kSuccess, list);
    });

    http.Get("/api/v1/lottery", [this](const Web::Request& req, Web::Response& res) {
      if (!AuthAssets(req, res)) return;
      Json list = Json::array();
      for (const auto& a : kActivities) list.push_back({{"id", a.id}, {"group", a.group}, {"sequence", a.sequence}});
      Envelope(res, kSuccess, list);
    });

    http.Post("/api/v1/lottery", [this](const Web::Request& req, Web::Response& res) { Draw(req, res); });

    http.Post("/api/v1/consume", [this](const Web::Request& req, Web::Response& res) { Consume(req, res); });

    http.Get("/api/v1/currency", [this](const Web::Request& req, Web::Response& res) {
      if (!AuthAssets(req, res)) return;
      Envelope(res, kSuccess,
               Json{{"currency", settings.currency},
                    {"dollar_currency_rate", settings.dollarCurrencyRate},
                    {"scale", settings.scale}});
    });
  }

  Json UserJson(const UserRow& row) const {
    return Json{{"cash", CashText(row.cashCents)}, {"point", row.point}, {"draws", row.draws}};
  }

  void Configurations(const Web::Request& req, Web::Response& res) {
    if (!AuthConfig(req, res)) return;
    std::string names = Param(req, "config_names");
    static const std::regex kName("[a-z][a-z0-9_]{0,63}");
    Json answer = Json::object();
    std::stringstream list(names);
    std::string name;
    // An empty config_names skips the loop and answers {}. A name given twice is read twice and
    // kept once.
    while (std::getline(list, name, ',')) {
      if (!std::regex_match(name, kName)) return Refuse(res, 400, "configuration names are lower-case words");
      // The name is checked above, so it cannot leave the data directory.
      std::filesystem::path file = std::filesystem::path(settings.dataDir) / (name + ".json");
      std::ifstream in(file, std::ios::binary);
      if (!in) continue;  // an unknown document is simply absent from the answer
      std::stringstream text;
      text << in.rdbuf();
      Json doc = Json::parse(text.str(), nullptr, false);
      if (doc.is_discarded()) {
        LogLine("configuration document is not valid JSON, left out: " + file.string(), true);
        continue;
      }
      // Stored as a string holding JSON text, not as a nested object, so the client has to parse
      // twice.
      answer[name] = doc.dump();
    }
    std::string body = answer.dump();
    if (req.get_header_value("X-Encrypt-Body") == "1") {
      auto sealed = Crypto::DesEcbEncrypt(settings.config.desKey, body);
      if (!sealed) return Refuse(res, 500, "configuration key unusable");
      res.status = 200;
      res.set_content(*sealed, "application/octet-stream");
      return;
    }
    res.status = 200;
    res.set_content(body, "application/json");
  }

  void Draw(const Web::Request& req, Web::Response& res) {
    auto user = AuthAssets(req, res);
    if (!user) return;
    std::string ids = Param(req, "lottery_ids");
    std::vector<const Activity*> activities;
    bool unknown = false;
    std::stringstream list(ids);
    std::string item;
    while (std::getline(list, item, ',')) {
      if (!IsDecimal(item, 9)) return Refuse(res, 400, "lottery_ids must be decimal ids joined by commas");
      const Activity* a = FindActivity(std::stoi(item));
      if (!a) unknown = true;
      activities.push_back(a);
    }
    if (activities.empty()) return Refuse(res, 400, "lottery_ids missing");
    if (activities.size() > kMaxDrawIds) return Refuse(res, 400, "too many lottery_ids in one draw");
    // A draw is all or nothing: one unknown activity runs none of them.
    if (unknown) return Envelope(res, kUnknownActivity, nullptr);
    std::string requestId = Param(req, "request_id");
    if (req.has_param("request_id") && !IsRequestId(requestId))
      return Refuse(res, 400, "request_id must be 1 to 128 letters, digits, - or _");
    int64_t cash = 0, coins = 0;
    Json awards = Json::array();
    for (const Activity* a : activities) {
      cash += a->cashCents;
      coins += a->coins;
      if (a->cashCents > 0)
        awards.push_back({{"type", 4}, {"content", CashText(a->cashCents)}});
      else
        awards.push_back({{"type", 5}, {"content", std::to_string(a->coins)}});
    }
    // The fault mode that pays (and answers) another award than the one asked for.
    if (tlsBonusCoins > 0) {
      coins += tlsBonusCoins;
      awards.push_back({{"type", 5}, {"content", std::to_string(tlsBonusCoins)}});
    }
    if (!db->FindUser(*user)) return Envelope(res, kNotRegistered, nullptr);
    auto answer = [&awards](int64_t drawId) { return Json{{"awards", awards}, {"draw_id", drawId}}.dump(); };
    auto outcome = db->RecordDraw(*user, ids, cash, coins, NowMs(), requestId, answer);
    if (!outcome) return Refuse(res, 500, "ledger unavailable");
    if (outcome->conflict) return Refuse(res, 409, "request_id was already used for other lottery_ids");
    if (outcome->repeated) {
      Json first = Json::parse(outcome->answer, nullptr, false);
      if (!first.is_object()) return Refuse(res, 500, "ledger holds an unreadable answer");
      return Envelope(res, kDrawDone, first);
    }
    Envelope(res, kDrawDone, Json{{"awards", awards}, {"draw_id", outcome->drawId}});
  }

  void Consume(const Web::Request& req, Web::Response& res) {
    auto user = AuthAssets(req, res);
    if (!user) return;
    Json body = Json::parse(req.body, nullptr, false);
    auto text = [&](const char* k) { return body.contains(k) && body[k].is_string(); };
    auto integer = [&](const char* k) { return body.contains(k) && body[k].is_number_integer(); };
    if (!body.is_object() || !text("order_id") || !text("price") || !integer("price_type") || !text("goods_id") ||
        !integer("goods_type"))
      return Refuse(res, 400, "order body must have order_id, price, price_type, goods_id, goods_type");
    std::string clientOrder = body["order_id"].get<std::string>();
    std::string priceText = body["price"].get<std::string>();
    double price = 0;
    try {
      size_t used = 0;
      price = std::stod(priceText, &used);
      // The used count catches trailing text such as "12abc", and isfinite the "nan" and "inf"
      // that stod accepts.
      if (used != priceText.size() || !std::isfinite(price) || price < 0 || price > 1e9)
        throw std::invalid_argument(priceText);
    } catch (const std::exception&) {
      return Refuse(res, 400, "price must be a decimal amount");
    }
    if (clientOrder.empty() || clientOrder.size() > 64) return Refuse(res, 400, "order_id must be 1 to 64 characters");
    // Also keeps the division below away from a zero rate.
    if (body["price_type"].get<int64_t>() != 0 || Rate() <= 0) return Envelope(res, kBadRequest, nullptr);
    // Reverses CashText. Rounding matters: 19.99 * 100 comes out slightly below 1999 in binary,
    // and truncation would give 1998.
    int64_t cents = std::llround(price / Rate() * 100.0);
    int64_t orderId = 0;
    // Created and Repeated answer alike, so a client that lost the first answer can resend the
    // same order_id and get the same id without a second debit.
    switch (db->RecordOrder(*user, clientOrder, cents, NowMs(), &orderId)) {
      case OrderResult::Created:
      case OrderResult::Repeated:
        return Envelope(res, kSuccess, Json{{"order_id", orderId}});
      case OrderResult::UnknownUser:
        return Envelope(res, kNotRegistered, nullptr);
      case OrderResult::Insufficient:
        return Envelope(res, kInsufficient, nullptr);
      case OrderResult::Failed:
        return Refuse(res, 500, "ledger unavailable");
    }
  }

  // Faults run before routing: a delay, then an error status or a dropped connection. True when
  // the fault wrote the whole answer.
  bool ApplyFaults(const Web::Request& req, Web::Response& res) {
    tlsBonusCoins = 0;
    if (faults.Empty()) return false;
    FaultRule f = faults.Pick(req.path);
    tlsBonusCoins = f.bonusCoins;
    if (f.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(f.delayMs));
    if (f.drop) {
      // The headers go out, then the connection closes before the body: the client sees a
      // broken exchange, not an answer.
      res.status = 200;
      res.contentType = "application/json";
      res.drop = true;
      return true;
    }
    if (f.status > 0) {
      Refuse(res, f.status, "injected fault");
      return true;
    }
    if (f.code != 0) {
      Envelope(res, f.code, nullptr);
      return true;
    }
    if (f.empty || f.garbage) {
      res.status = 200;
      res.set_content(f.garbage ? "<html>not what you asked for" : "", "application/octet-stream");
      return true;
    }
    return false;
  }
};

Server::Server(Settings settings) : impl_(std::make_unique<Impl>(std::move(settings))) {}
Server::~Server() = default;

bool Server::Bind() {
  Impl& s = *impl_;
  // Opened before the routes and the transport exist, so no request can arrive with db unset.
  s.db = std::make_unique<AssetDb>(s.settings.dbFile);
  if (!s.db->IsOpen()) {
    error_ = "cannot open the database " + s.settings.dbFile + ": " + s.db->Error();
    return false;
  }
  // The lambdas refer to the heap-allocated Impl, which keeps its address for as long as the
  // Server owns it.
  s.http.SetPreRouting([&s](const Web::Request& req, Web::Response& res) { return s.ApplyFaults(req, res); });
  s.http.SetRefusal([](Web::Response& res, int status, const std::string& message) { Refuse(res, status, message); });
  // Only the method, path and status: queries carry device tokens and headers carry signatures.
  // The path is escaped, so control characters in it cannot end the line or forge another.
  s.http.SetLogger([&s](const Web::Request& req, const Web::Response& res) {
    s.LogLine(Web::EscapeForLog(req.method) + " " + Web::EscapeForLog(req.path) + " " + std::to_string(res.status));
  });
  s.Routes();
  WebServerOptions options;
  options.bodyLimit = 64 * 1024;
  options.workers = std::max(2, s.settings.threads);
  options.idleTimeoutSeconds = 10;
  s.transport = std::make_unique<WebServer>(s.http, options);
  if (!s.transport->Bind("127.0.0.1", s.settings.port)) {
    error_ = s.transport->Error();
    return false;
  }
  // Taken from the transport, not from the settings, and only once binding has worked.
  port_ = s.transport->Port();
  return true;
}

bool Server::Run() {
  // Returns false without touching error_ when Bind has not created the transport.
  if (!impl_->transport) return false;
  if (impl_->transport->Run()) return true;
  error_ = impl_->transport->Error();
  return false;
}

void Server::Stop() {
  if (impl_->transport) impl_->transport->Stop();
}

}  // namespace Services
