/*
 * Carries HTTP requests between libmicrohttpd's event thread and a pool of worker threads that run
 * the router. The event thread builds an Exchange over several OnAccess calls (headers, body
 * pieces, end of body), then suspends the connection and queues a job. A worker fills in the
 * answer, sets ready and resumes the connection, and MHD calls OnAccess once more to send it. The
 * jobs queue is shared under jobsMutex and the stop request under runMutex. Bind must succeed
 * before Run, and Run serves once, since a stop request is never cleared.
 */
#include "WebServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace Services {

namespace {

// What MHD keeps per connection: the request target as sent, seen before the headers.
struct ConnectionState {
  // Lives as long as the connection, so on a kept-alive one each new request overwrites it.
  std::string rawTarget;
};

// One request on its way through the transport.
struct Exchange {
  // Belongs to one request: OnAccess creates it on the first call and Completed deletes it.
  Web::Request req;
  Web::Response res;
  bool refused = false;     // answered by the transport (body too large, compressed)
  bool dispatched = false;  // handed to a worker
  // Set by a worker after res is complete and read by the event thread; the atomic store and load
  // also make the finished res visible there.
  std::atomic<bool> ready{false};
};

std::string Lower(const char* s) {
  std::string out(s ? s : "");
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

struct WebServer::Impl {
  // Held by reference, so the router must outlive the server.
  const Web::Router& router;
  WebServerOptions options;
  int listenFd = -1;
  MHD_Daemon* daemon = nullptr;

  // Guards jobs and stopping, which the event thread, the workers and Run share.
  std::mutex jobsMutex;
  std::condition_variable jobsReady;
  std::deque<std::pair<MHD_Connection*, Exchange*>> jobs;
  bool stopping = false;
  std::vector<std::thread> workers;

  // Guards stopRequested, which Stop may set from any thread.
  std::mutex runMutex;
  std::condition_variable runChanged;
  bool stopRequested = false;

  Impl(const Web::Router& r, WebServerOptions o) : router(r), options(o) {}

  static void* UriLog(void*, const char* uri, MHD_Connection* connection) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    if (info && info->socket_context) static_cast<ConnectionState*>(info->socket_context)->rawTarget = uri ? uri : "";
    // MHD uses this return value as the request's initial context. It must be null, because
    // OnAccess takes a null context to mean the first call of a new request.
    return nullptr;
  }

  static void NotifyConnection(void*, MHD_Connection*, void** socketContext, MHD_ConnectionNotificationCode code) {
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      *socketContext = new ConnectionState();
    } else {
      delete static_cast<ConnectionState*>(*socketContext);
      *socketContext = nullptr;
    }
  }

  static void Completed(void*, MHD_Connection*, void** context, MHD_RequestTerminationCode) {
    // MHD calls this when a request ends, answered or not; deleting null is harmless if no
    // Exchange was made.
    delete static_cast<Exchange*>(*context);
    *context = nullptr;
  }

  static MHD_Result CollectHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto& headers = *static_cast<std::map<std::string, std::string>*>(cls);
    headers.emplace(Lower(key), value ? value : "");  // the first of repeated headers counts
    return MHD_YES;
  }

  static MHD_Result Queue(MHD_Connection* connection, const Web::Response& res) {
    MHD_Response* response = nullptr;
    if (res.drop) {
      // Headers go out, then the body's reader fails: MHD closes the connection.
      response = MHD_create_response_from_callback(
          MHD_SIZE_UNKNOWN, 1024,
          [](void*, uint64_t, char*, size_t) -> ssize_t { return MHD_CONTENT_READER_END_WITH_ERROR; }, nullptr,
          nullptr);
    } else {
      // MHD may still be sending after the Exchange is deleted, so it gets its own copy of the
      // body.
      response =
          MHD_create_response_from_buffer(res.body.size(), const_cast<char*>(res.body.data()), MHD_RESPMEM_MUST_COPY);
    }
    if (!response) return MHD_NO;
    if (!res.drop || !res.contentType.empty())
      MHD_add_response_header(response, "Content-Type", res.contentType.c_str());
    MHD_Result ok = MHD_queue_response(connection, static_cast<unsigned>(res.status), response);
    // Gives up only this function's reference; a queued response keeps its own until it has been
    // sent.
    MHD_destroy_response(response);
    return ok;
  }

  MHD_Result Refuse(MHD_Connection* connection, Exchange& ex, int status, const std::string& message) {
    ex.refused = true;
    router.Refuse(ex.req, ex.res, status, message);
    return Queue(connection, ex.res);
  }

  static MHD_Result Access(void* cls, MHD_Connection* connection, const char* url, const char* method, const char*,
                           const char* uploadData, size_t* uploadSize, void** context) {
    return static_cast<Impl*>(cls)->OnAccess(connection, url, method, uploadData, uploadSize, context);
  }

  MHD_Result OnAccess(MHD_Connection* connection, const char* url, const char* method, const char* uploadData,
                      size_t* uploadSize, void** context) {
    auto* ex = static_cast<Exchange*>(*context);
    if (!ex) {
      // The headers are in: check the body's framing before a byte of it is read.
      ex = new Exchange();
      *context = ex;
      ex->req.method = method ? method : "";
      ex->req.path = url ? url : "";
      const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
      // MHD's url has no query and is already decoded, so the exact target comes from what UriLog
      // stored.
      if (info && info->socket_context) ex->req.target = static_cast<ConnectionState*>(info->socket_context)->rawTarget;
      auto q = ex->req.target.find('?');
      if (q != std::string::npos) ex->req.params = Web::ParseQuery(ex->req.target.substr(q + 1));
      MHD_get_connection_values(connection, MHD_HEADER_KIND, &CollectHeader, &ex->req.headers);
      std::string encoding = ex->req.get_header_value("Content-Encoding");
      // "identity" means that no encoding was applied, so it passes like a missing header.
      if (!encoding.empty() && Lower(encoding.c_str()) != "identity")
        return Refuse(connection, *ex, 415, "compressed request bodies are not accepted");
      std::string length = ex->req.get_header_value("Content-Length");
      if (!length.empty()) {
        errno = 0;
        char* end = nullptr;
        unsigned long long n = std::strtoull(length.c_str(), &end, 10);
        // A value without digits or out of range is refused too. With the default limit 65536
        // passes and 65537 does not. A chunked body declares no length and is measured as it
        // arrives instead.
        if (errno != 0 || end == length.c_str() || n > options.bodyLimit)
          return Refuse(connection, *ex, 413, "request body too large");
      }
      // Queuing nothing tells MHD to go on and read the body.
      return MHD_YES;
    }
    if (*uploadSize > 0) {
      if (!ex->refused) {
        // Checked before appending, so the stored body never exceeds the limit: with 65536
        // allowed, 65000 bytes held and 1000 more arriving, the sum of 66000 is refused.
        if (ex->req.body.size() + *uploadSize > options.bodyLimit) {
          // MHD takes an answer only before the body or after all of it; reading the rest of
          // an endless chunked body is what must not happen, so the connection just closes.
          ex->refused = true;
          // This answer is not sent; the call is made so that the refusal reaches the log.
          router.Refuse(ex->req, ex->res, 413, "request body too large (connection closed)");
          ex->req.body.clear();
          ex->req.body.shrink_to_fit();
          return MHD_NO;
        }
        ex->req.body.append(uploadData, *uploadSize);
      }
      *uploadSize = 0;
      // A size of zero tells MHD that the whole piece was consumed; otherwise it would offer the
      // rest again.
      return MHD_YES;
    }
    if (ex->refused) return MHD_YES;
    // The call after a worker resumed the connection: the answer is complete and can be sent.
    if (ex->ready.load()) return Queue(connection, ex->res);
    if (!ex->dispatched) {
      ex->dispatched = true;
      // Must come before the job is queued. A fast worker could otherwise resume the connection
      // before it was suspended, and it would then stay suspended with its answer unsent.
      MHD_suspend_connection(connection);
      {
        std::lock_guard lock(jobsMutex);
        jobs.emplace_back(connection, ex);
      }
      jobsReady.notify_one();
    }
    return MHD_YES;
  }

  void Work() {
    while (true) {
      std::pair<MHD_Connection*, Exchange*> job;
      {
        std::unique_lock lock(jobsMutex);
        // The condition is checked under the lock, so a job queued or a stop set before the wait
        // is not missed.
        jobsReady.wait(lock, [&] { return !jobs.empty() || stopping; });
        // Leaves only when the queue is empty, so jobs already queued are still answered during a
        // stop.
        if (jobs.empty()) return;
        job = jobs.front();
        jobs.pop_front();
      }
      // Runs outside the lock, so that workers can handle requests at the same time. The Exchange
      // stays valid because its connection is suspended.
      router.Handle(job.second->req, job.second->res);
      job.second->ready.store(true);
      // The last use of the job: once resumed, the event thread may send the answer and delete the
      // Exchange.
      MHD_resume_connection(job.first);
    }
  }
};

WebServer::WebServer(const Web::Router& router, WebServerOptions options)
    : impl_(std::make_unique<Impl>(router, options)) {}

// Stop wakes Run but does not wait for it, so Run must have returned before the object is
// destroyed. The socket is closed here if Bind opened it and no daemon took it over.
WebServer::~WebServer() {
  Stop();
  if (impl_->listenFd >= 0 && !impl_->daemon) ::close(impl_->listenFd);
}

bool WebServer::Bind(const std::string& host, int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error_ = std::string("cannot make a socket: ") + std::strerror(errno);
    return false;
  }
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // The cast keeps 16 bits, so the caller must pass a port from 0 to 65535.
  addr.sin_port = htons(static_cast<uint16_t>(port));
  // Takes a dotted address only; a name such as "localhost" is not looked up.
  if (::inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) {
    ::close(fd);
    error_ = "not an IPv4 address: " + host;
    return false;
  }
  // A deep backlog: fifty clients connecting at once must not lose SYNs.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 1024) != 0) {
    // Built before the close, which could change errno.
    error_ = "cannot listen on " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
    ::close(fd);
    return false;
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  // Read back from the socket, because with port 0 the system picked the number.
  port_ = ntohs(addr.sin_port);
  impl_->listenFd = fd;
  return true;
}

bool WebServer::Run() {
  Impl& s = *impl_;
  {
    std::lock_guard lock(s.runMutex);
    // A stop that came before Run: no daemon or worker is started, and the destructor closes the
    // socket.
    if (s.stopRequested) return true;
  }
  s.daemon =
      MHD_start_daemon(MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr, &Impl::Access, &s,
                       MHD_OPTION_LISTEN_SOCKET, s.listenFd, MHD_OPTION_CONNECTION_LIMIT, s.options.connectionLimit,
                       MHD_OPTION_CONNECTION_TIMEOUT, s.options.idleTimeoutSeconds, MHD_OPTION_URI_LOG_CALLBACK,
                       &Impl::UriLog, &s, MHD_OPTION_NOTIFY_CONNECTION, &Impl::NotifyConnection, &s,
                       MHD_OPTION_NOTIFY_COMPLETED, &Impl::Completed, &s, MHD_OPTION_END);
  if (!s.daemon) {
    error_ = "the HTTP server did not start";
    return false;
  }
  // At least one worker, whatever the setting, since without one a suspended connection would
  // never be resumed.
  for (int i = 0; i < std::max(1, s.options.workers); ++i) s.workers.emplace_back([&s] { s.Work(); });
  {
    std::unique_lock lock(s.runMutex);
    s.runChanged.wait(lock, [&] { return s.stopRequested; });
  }
  // Workers first: they finish the requests they hold and resume those connections, which the
  // daemon then closes.
  {
    std::lock_guard lock(s.jobsMutex);
    s.stopping = true;
  }
  s.jobsReady.notify_all();
  for (auto& w : s.workers) w.join();
  s.workers.clear();
  // MHD requires suspended connections to be resumed before this call, which is why the workers
  // are joined first.
  MHD_stop_daemon(s.daemon);
  s.daemon = nullptr;
  s.listenFd = -1;  // closed by the daemon
  return true;
}

void WebServer::Stop() {
  std::lock_guard lock(impl_->runMutex);
  // Set under the lock, so Run cannot test the flag, miss this change and then sleep through the
  // wake-up.
  impl_->stopRequested = true;
  impl_->runChanged.notify_all();
}

}  // namespace Services
