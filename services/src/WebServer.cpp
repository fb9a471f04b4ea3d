#include "WebServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "RequestHead.h"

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

  // The gate: new connections wait here, on one epoll thread, until their head is judged
  // (RequestHead.h); only well-formed heads reach the library.
  struct Pending {
    sockaddr_storage addr{};
    socklen_t addrLen = 0;
    std::chrono::steady_clock::time_point deadline;
    size_t seen = 0;       // bytes of head judged so far
    bool closing = false;  // answered: what the client still sends is read and dropped
    size_t drained = 0;    // bytes dropped since the answer (bounded: an endless body is cut)
  };
  int epollFd = -1;
  int wakeFd = -1;
  std::thread gateThread;
  std::unordered_map<int, Pending> pending;

  Impl(const Web::Router& r, WebServerOptions o) : router(r), options(o) {}

  void Forget(int fd) {
    ::epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
    pending.erase(fd);
  }
  void Drop(int fd) {
    Forget(fd);
    ::close(fd);
  }

  // The stand-in's own JSON answer, written on the socket; then the connection only drains.
  void Answer(int fd, Pending& p, const HeadVerdict& verdict, size_t received) {
    Web::Request req;
    req.method = verdict.method;
    req.target = verdict.target;
    req.path = Web::DecodeUrl(verdict.target.substr(0, verdict.target.find('?')), false);
    Web::Response res;
    router.Refuse(req, res, verdict.status, verdict.message);
    std::string out = "HTTP/1.1 " + std::to_string(res.status) + " " + ReasonPhrase(res.status) +
                      "\r\nContent-Type: " + res.contentType +
                      "\r\nContent-Length: " + std::to_string(res.body.size()) + "\r\nConnection: close\r\n\r\n" +
                      res.body;
    std::vector<char> sink(received > 0 ? received : 1);
    if (received > 0) (void)::recv(fd, sink.data(), received, MSG_DONTWAIT);
    (void)::send(fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(fd, SHUT_WR);
    // Closing with unread input would reset the connection and could lose the answer: what the
    // client still sends is read and dropped for a moment first.
    p.closing = true;
    p.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  }

  void Judge(int fd, bool peerDone) {
    auto it = pending.find(fd);
    if (it == pending.end()) return;
    Pending& p = it->second;
    if (p.closing) {
      char sink[4096];
      ssize_t n = -1;
      while (p.drained <= options.bodyLimit && (n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT)) > 0)
        p.drained += static_cast<size_t>(n);
      if (p.drained > options.bodyLimit || n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) Drop(fd);
      return;
    }
    std::string head(kMaxRequestHead + 1, '\0');
    const ssize_t got = ::recv(fd, head.data(), head.size(), MSG_PEEK | MSG_DONTWAIT);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return Drop(fd);
    if (got < 0 || static_cast<size_t>(got) == p.seen) {
      if (peerDone) Drop(fd);
      return;
    }
    p.seen = static_cast<size_t>(got);
    head.resize(p.seen);
    HeadVerdict verdict = CheckRequestHead(head, options.bodyLimit);
    if (verdict.kind == HeadVerdict::Kind::Incomplete && p.seen > kMaxRequestHead) {
      verdict.kind = HeadVerdict::Kind::Refuse;
      verdict.status = 431;
      verdict.message = "request head too large";
    }
    if (verdict.kind == HeadVerdict::Kind::Incomplete) {
      if (peerDone) Drop(fd);  // it will never be complete
      return;
    }
    if (verdict.kind == HeadVerdict::Kind::Refuse) return Answer(fd, p, verdict, p.seen);
    const sockaddr_storage addr = p.addr;
    const socklen_t len = p.addrLen;
    Forget(fd);
    // The library closes the socket itself when it cannot take it.
    MHD_add_connection(daemon, fd, reinterpret_cast<const sockaddr*>(&addr), len);
  }

  void AcceptAll() {
    while (true) {
      Pending p;
      p.addrLen = sizeof p.addr;
      const int fd =
          ::accept4(listenFd, reinterpret_cast<sockaddr*>(&p.addr), &p.addrLen, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;
      if (pending.size() >= options.connectionLimit) {
        ::close(fd);
        continue;
      }
      p.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.idleTimeoutSeconds);
      epoll_event ev{};
      ev.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
      ev.data.fd = fd;
      if (::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev) != 0) {
        ::close(fd);
        continue;
      }
      pending.emplace(fd, p);
      Judge(fd, false);  // the head may be there already
    }
  }

  void Gate() {
    epoll_event events[64];
    while (true) {
      const int n = ::epoll_wait(epollFd, events, 64, 250);
      for (int i = 0; i < n; ++i) {
        const int fd = events[i].data.fd;
        if (fd == wakeFd) return;
        if (fd == listenFd)
          AcceptAll();
        else
          Judge(fd, (events[i].events & (EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0);
      }
      // A head that never came is answered as the library would close it, but in JSON.
      const auto now = std::chrono::steady_clock::now();
      std::vector<int> due;
      for (auto& [fd, p] : pending)
        if (p.deadline <= now) due.push_back(fd);
      for (int fd : due) {
        Pending& p = pending[fd];
        if (p.closing) {
          Drop(fd);
          continue;
        }
        HeadVerdict late;
        late.kind = HeadVerdict::Kind::Refuse;
        late.status = 408;
        late.message = "the request did not arrive in time";
        Answer(fd, p, late, p.seen);
      }
    }
  }

  bool StartGate(std::string& error) {
    epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    const int flags = ::fcntl(listenFd, F_GETFL);
    ::fcntl(listenFd, F_SETFL, flags | O_NONBLOCK);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = listenFd;
    bool ok = epollFd >= 0 && wakeFd >= 0 && ::epoll_ctl(epollFd, EPOLL_CTL_ADD, listenFd, &ev) == 0;
    ev.data.fd = wakeFd;
    ok = ok && ::epoll_ctl(epollFd, EPOLL_CTL_ADD, wakeFd, &ev) == 0;
    if (!ok) {
      error = std::string("cannot watch connections: ") + std::strerror(errno);
      return false;
    }
    gateThread = std::thread([this] { Gate(); });
    return true;
  }

  void StopGate() {
    if (gateThread.joinable()) {
      const uint64_t one = 1;
      (void)::write(wakeFd, &one, sizeof one);
      gateThread.join();
    }
    for (auto& [fd, p] : pending) ::close(fd);
    pending.clear();
    for (int* fd : {&epollFd, &wakeFd, &listenFd}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
  }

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

  static MHD_Result Queue(MHD_Connection* connection, const Web::Response& res, bool close) {
    MHD_Response* response = nullptr;
    if (res.drop) {
      // Headers go out, then the body's reader fails: MHD closes the connection.
      response = MHD_create_response_from_callback(
          MHD_SIZE_UNKNOWN, 1024,
          [](void*, uint64_t, char*, size_t) -> ssize_t { return MHD_CONTENT_READER_END_WITH_ERROR; }, nullptr,
          nullptr);
    } else {
      response =
          MHD_create_response_from_buffer(res.body.size(), const_cast<char*>(res.body.data()), MHD_RESPMEM_MUST_COPY);
    }
    if (!response) return MHD_NO;
    if (!res.drop || !res.contentType.empty())
      MHD_add_response_header(response, "Content-Type", res.contentType.c_str());
    // A connection stays open when the client asks (HTTP/1.1 by default) and its request was
    // taken whole; a refusal made before the body was read closes it, so no unread body is taken
    // for the next request.
    if (close) MHD_add_response_header(response, "Connection", "close");
    MHD_Result ok = MHD_queue_response(connection, static_cast<unsigned>(res.status), response);
    MHD_destroy_response(response);
    return ok;
  }

  MHD_Result Refuse(MHD_Connection* connection, Exchange& ex, int status, const std::string& message) {
    ex.refused = true;
    router.Refuse(ex.req, ex.res, status, message);
    return Queue(connection, ex.res, true);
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
      if (info && info->socket_context) ex->req.target = static_cast<ConnectionState*>(info->socket_context)->rawTarget;
      auto q = ex->req.target.find('?');
      if (q != std::string::npos) ex->req.params = Web::ParseQuery(ex->req.target.substr(q + 1));
      // The library's path is a C string, cut at a %00: "/health%00x" would be routed as
      // "/health". The path is decoded from the target as sent instead.
      if (!ex->req.target.empty()) {
        ex->req.path = Web::DecodeUrl(ex->req.target.substr(0, q), false);
        if (ex->req.path.find('\0') != std::string::npos)
          return Refuse(connection, *ex, 400, "the request path holds a NUL byte");
      }
      MHD_get_connection_values(connection, MHD_HEADER_KIND, &CollectHeader, &ex->req.headers);
      std::string encoding = ex->req.get_header_value("Content-Encoding");
      if (!encoding.empty() && Lower(encoding.c_str()) != "identity")
        return Refuse(connection, *ex, 415, "compressed request bodies are not accepted");
      std::string length = ex->req.get_header_value("Content-Length");
      if (!length.empty()) {
        errno = 0;
        char* end = nullptr;
        unsigned long long n = std::strtoull(length.c_str(), &end, 10);
        if (errno != 0 || end == length.c_str() || n > options.bodyLimit)
          return Refuse(connection, *ex, 413, "request body too large");
      }
      return MHD_YES;
    }
    if (*uploadSize > 0) {
      if (!ex->refused) {
        if (ex->req.body.size() + *uploadSize > options.bodyLimit) {
          // MHD takes an answer only before the body or after all of it; reading the rest of
          // an endless chunked body is what must not happen, so the connection just closes.
          ex->refused = true;
          router.Refuse(ex->req, ex->res, 413, "request body too large (connection closed)");
          ex->req.body.clear();
          ex->req.body.shrink_to_fit();
          return MHD_NO;
        }
        ex->req.body.append(uploadData, *uploadSize);
      }
      *uploadSize = 0;
      return MHD_YES;
    }
    if (ex->refused) return MHD_YES;
    if (ex->ready.load()) return Queue(connection, ex->res, ex->refused || ex->res.drop);
    if (!ex->dispatched) {
      ex->dispatched = true;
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

WebServer::~WebServer() {
  Stop();
  if (impl_->listenFd >= 0) ::close(impl_->listenFd);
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
    if (s.stopRequested) return true;
  }
  // The library gets no listening socket: the gate accepts and hands it judged connections.
  s.daemon = MHD_start_daemon(
      MHD_USE_EPOLL_INTERNAL_THREAD | MHD_USE_NO_LISTEN_SOCKET | MHD_USE_ITC | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr,
      nullptr, &Impl::Access, &s, MHD_OPTION_CONNECTION_LIMIT, s.options.connectionLimit, MHD_OPTION_CONNECTION_TIMEOUT,
      s.options.idleTimeoutSeconds, MHD_OPTION_URI_LOG_CALLBACK, &Impl::UriLog, &s, MHD_OPTION_NOTIFY_CONNECTION,
      &Impl::NotifyConnection, &s, MHD_OPTION_NOTIFY_COMPLETED, &Impl::Completed, &s, MHD_OPTION_END);
  if (!s.daemon) {
    error_ = "the HTTP server did not start";
    return false;
  }
  if (!s.StartGate(error_)) {
    MHD_stop_daemon(s.daemon);
    s.daemon = nullptr;
    return false;
  }
  for (int i = 0; i < std::max(1, s.options.workers); ++i) s.workers.emplace_back([&s] { s.Work(); });
  {
    std::unique_lock lock(s.runMutex);
    s.runChanged.wait(lock, [&] { return s.stopRequested; });
  }
  // No new connections; then the workers finish the requests they hold and resume those
  // connections, which the daemon then closes.
  s.StopGate();
  {
    std::lock_guard lock(s.jobsMutex);
    s.stopping = true;
  }
  s.jobsReady.notify_all();
  for (auto& w : s.workers) w.join();
  s.workers.clear();
  MHD_stop_daemon(s.daemon);
  s.daemon = nullptr;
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
