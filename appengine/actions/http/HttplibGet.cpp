// The HTTP module: GET requests through Debian's cpp-httplib (with OpenSSL,
// zlib and brotli), for the load-URL action.
//
// The library reads a response's whole header section before it tells
// anything, and has no limit on it but a line's length, checked once the
// line has arrived: the connection it makes is read here instead, through a
// stream that counts the header section's bytes and lines as they come, and
// a watch ends the request once its time is over or its caller stops it,
// whatever it waits for (a connection, a handshake, a read).
#include "appengine/actions/HttpGet.h"
#include "core/system/HeldLocks.h"

#include <httplib.h>
#include <openssl/ssl.h>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

using Velk::AppEngine::EHttpGetEnd;
using Velk::AppEngine::IHttpGetSink;
using Velk::AppEngine::SHttpGetRequest;

namespace {

using Clock = std::chrono::steady_clock;

// Ends the request's connection (a copy of its socket, so that the number
// never names another file) once the time is over or the caller stops.
class CRequestWatch
{
public:
    CRequestWatch(Clock::time_point deadline, const std::atomic<bool>* running)
        : m_deadline(deadline)
        , m_running(running)
        , m_thread([this] { Run(); })
    {
    }
    ~CRequestWatch()
    {
        {
            std::lock_guard hold(m_lock);
            m_done = true;
        }
        m_wake.notify_all();
        m_thread.join();
        if (m_socket >= 0)
            ::close(m_socket);
    }
    CRequestWatch(const CRequestWatch&) = delete;
    CRequestWatch& operator=(const CRequestWatch&) = delete;

    // The socket the request connects with, before it connects.
    void Watch(int socket)
    {
        std::lock_guard hold(m_lock);
        if (m_socket >= 0)
            ::close(m_socket);
        m_socket = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
        if (m_ended && m_socket >= 0)
            ::shutdown(m_socket, SHUT_RDWR);
    }
    // Whether it ended the request, and whether for its time.
    bool Ended() const
    {
        std::lock_guard hold(m_lock);
        return m_ended;
    }
    bool TimeIsOver() const
    {
        std::lock_guard hold(m_lock);
        return m_timeIsOver;
    }
    Clock::time_point Deadline() const { return m_deadline; }

private:
    void Run()
    {
        std::unique_lock hold(m_lock);
        while (!m_done) {
            // Once it has ended the request there is nothing left to watch:
            // it waits for the request to go (past the deadline a timed
            // wait would return at once, again and again).
            if (m_ended) {
                m_wake.wait(hold, [this] { return m_done; });
                break;
            }
            // The caller's flag is looked at a few times a second.
            m_wake.wait_until(hold, std::min(m_deadline, Clock::now() + std::chrono::milliseconds(50)));
            if (m_done)
                break;
            const bool over = Clock::now() >= m_deadline;
            if (over || (m_running && !m_running->load())) {
                m_timeIsOver = over;
                m_ended = true;
                if (m_socket >= 0)
                    ::shutdown(m_socket, SHUT_RDWR);
            }
        }
    }

    const Clock::time_point m_deadline;
    const std::atomic<bool>* const m_running;
    mutable Velk::System::TMutex<Velk::System::ELockKind::Network> m_lock;
    Velk::System::CMarkedCondition m_wake;
    int m_socket = -1;
    bool m_done = false;
    bool m_ended = false;
    bool m_timeIsOver = false;
    std::thread m_thread; // last: starts once the rest is made
};

// What the request reads through: the connection (TLS when ssl is set),
// with the header section bounded. The library reads the status line and
// the header lines a byte at a time and calls the response handler right
// after them, which is where the body starts.
class CBoundedStream final : public httplib::Stream
{
public:
    CBoundedStream(int socket, SSL* ssl, int readTimeoutMs, int writeTimeoutMs, const SHttpGetRequest& request,
                   CRequestWatch& watch, bool& bodyStarted, EHttpGetEnd& end)
        : m_socket(socket)
        , m_ssl(ssl)
        , m_readTimeoutMs(readTimeoutMs)
        , m_writeTimeoutMs(writeTimeoutMs)
        , m_request(request)
        , m_watch(watch)
        , m_bodyStarted(bodyStarted)
        , m_end(end)
    {
        // A read the socket blocks in (inside a TLS record) ends as a wait would.
        timeval timeout {readTimeoutMs / 1000, (readTimeoutMs % 1000) * 1000};
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
        if (ssl)
            SSL_clear_mode(ssl, SSL_MODE_AUTO_RETRY);
    }

    bool is_readable() const override { return (m_ssl && SSL_pending(m_ssl) > 0) || Wait(POLLIN, m_readTimeoutMs); }
    bool is_writable() const override { return Wait(POLLOUT, m_writeTimeoutMs); }

    ssize_t read(char* ptr, size_t size) override
    {
        if (m_end != Velk::AppEngine::kHttpGetFailed)
            return -1;
        if (!m_bodyStarted) {
            const size_t room = m_request.maxHeaderBytes - std::min(m_headerBytes, m_request.maxHeaderBytes);
            if (room == 0)
                return Stop(Velk::AppEngine::kHttpGetHeaderTooLarge);
            size = std::min(size, room);
        }
        const ssize_t got = Receive(ptr, std::min<size_t>(size, INT_MAX));
        if (got <= 0)
            return got;
        if (!m_bodyStarted) {
            m_headerBytes += size_t(got);
            m_headerLines += size_t(std::count(ptr, ptr + got, '\n'));
            if (m_headerLines > m_request.maxHeaderLines)
                return Stop(Velk::AppEngine::kHttpGetTooManyHeaderLines);
        } else if (size == 1) {
            // A line of the body's framing, read as the header lines are.
            m_lineBytes = *ptr == '\n' ? 0 : m_lineBytes + 1;
            if (m_lineBytes > m_request.maxHeaderBytes)
                return Stop(Velk::AppEngine::kHttpGetLineTooLong);
        } else {
            m_lineBytes = 0;
        }
        return got;
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (m_end != Velk::AppEngine::kHttpGetFailed)
            return -1;
        if (m_ssl) {
            const int sent = SSL_write(m_ssl, ptr, int(std::min<size_t>(size, INT_MAX)));
            return sent > 0 ? sent : -1;
        }
        ssize_t sent;
        do
            sent = ::send(m_socket, ptr, size, MSG_NOSIGNAL);
        while (sent < 0 && errno == EINTR);
        return sent;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override { Describe(::getpeername, ip, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { Describe(::getsockname, ip, port); }
    socket_t socket() const override { return m_socket; }

private:
    ssize_t Stop(EHttpGetEnd end)
    {
        m_end = end;
        return -1;
    }

    // Waits at most timeoutMs, and never past the request's end (which ends
    // the request).
    bool Wait(short events, int timeoutMs) const
    {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_watch.Deadline() - Clock::now());
        pollfd entry {m_socket, events, 0};
        const int wait = int(std::clamp<int64_t>(left.count(), 0, timeoutMs));
        int ready;
        do
            ready = ::poll(&entry, 1, wait);
        while (ready < 0 && errno == EINTR);
        if (ready <= 0 && wait < timeoutMs)
            m_end = Velk::AppEngine::kHttpGetTookTooLong;
        return ready > 0;
    }

    ssize_t Receive(char* ptr, size_t size)
    {
        if (!m_ssl) {
            if (!Wait(POLLIN, m_readTimeoutMs))
                return -1;
            ssize_t got;
            do
                got = ::recv(m_socket, ptr, size, 0);
            while (got < 0 && errno == EINTR);
            return got;
        }
        for (;;) {
            if (SSL_pending(m_ssl) == 0 && !Wait(POLLIN, m_readTimeoutMs))
                return -1;
            const int got = SSL_read(m_ssl, ptr, int(size));
            if (got > 0)
                return got;
            const int error = SSL_get_error(m_ssl, got);
            if (error == SSL_ERROR_ZERO_RETURN)
                return 0;
            // A record that carried no data (a session ticket): wait again,
            // as long as the request may.
            if (error != SSL_ERROR_WANT_READ || Clock::now() >= m_watch.Deadline())
                return -1;
        }
    }

    void Describe(int (*name)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const
    {
        sockaddr_storage address {};
        socklen_t length = sizeof(address);
        char host[NI_MAXHOST] = {}, service[NI_MAXSERV] = {};
        if (name(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
            getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof(host), service, sizeof(service),
                        NI_NUMERICHOST | NI_NUMERICSERV) == 0) {
            ip = host;
            port = std::atoi(service);
        }
    }

    const int m_socket;
    SSL* const m_ssl;
    const int m_readTimeoutMs;
    const int m_writeTimeoutMs;
    const SHttpGetRequest& m_request;
    CRequestWatch& m_watch;
    bool& m_bodyStarted;
    EHttpGetEnd& m_end;
    size_t m_headerBytes = 0;
    size_t m_headerLines = 0;
    size_t m_lineBytes = 0;
};

// What a request's client shares with the request.
struct SBounds
{
    const SHttpGetRequest& request;
    CRequestWatch& watch;
    bool bodyStarted = false;
    EHttpGetEnd end = Velk::AppEngine::kHttpGetFailed;
};

// The library's client (plain or TLS, which connects and verifies as it
// does), reading through the bounded stream.
template <class TClient>
class TBoundedClient final : public TClient
{
public:
    TBoundedClient(const std::string& host, int port, SBounds& bounds) : TClient(host, port), m_bounds(bounds) {}

private:
    using CSocket = typename TClient::Socket;

    bool process_socket(const CSocket& socket, std::function<bool(httplib::Stream&)> callback) override
    {
        SSL* ssl = nullptr;
        if constexpr (std::is_same_v<TClient, httplib::SSLClient>) {
            ssl = socket.ssl;
            if (!ssl)
                return false;
        }
        const auto ms = [](time_t seconds, time_t microseconds) {
            return int(std::min<int64_t>(int64_t(seconds) * 1000 + microseconds / 1000, INT_MAX));
        };
        CBoundedStream stream(socket.sock, ssl, ms(this->read_timeout_sec_, this->read_timeout_usec_),
                              ms(this->write_timeout_sec_, this->write_timeout_usec_), m_bounds.request,
                              m_bounds.watch, m_bounds.bodyStarted, m_bounds.end);
        return callback(stream);
    }

    SBounds& m_bounds;
};

int Get(httplib::ClientImpl& client, const SHttpGetRequest& request, IHttpGetSink& sink, SBounds& bounds)
{
    // The name is reached at the address it was checked against, not at
    // whatever a second look-up would give.
    if (request.address && *request.address)
        client.set_hostname_addr_map({{request.host, request.address}});
    client.set_socket_options([&bounds](socket_t socket) { bounds.watch.Watch(socket); });
    // Connecting ends with the request's time too.
    const int64_t left = std::max<int64_t>(1, request.totalTimeoutMilliseconds);
    const int64_t connectMs = std::min<int64_t>(int64_t(request.connectionTimeoutSeconds) * 1000, left);
    client.set_connection_timeout(time_t(connectMs / 1000), time_t(connectMs % 1000 * 1000));
    client.set_read_timeout(request.readTimeoutSeconds, 0);
    client.set_follow_location(false);
    httplib::Headers headers;
    if (request.userAgent)
        headers.emplace("User-Agent", request.userAgent);
    auto result = client.Get(
        request.target, headers,
        [&](const httplib::Response& response) {
            bounds.bodyStarted = true;
            std::vector<const char*> fields;
            fields.reserve(response.headers.size() * 2);
            for (const auto& [name, value] : response.headers) {
                fields.push_back(name.c_str());
                fields.push_back(value.c_str());
            }
            return sink.OnResponse(response.status, fields.data(), response.headers.size());
        },
        [&](const char* data, size_t length) { return sink.OnData(data, length); },
        [&](uint64_t current, uint64_t total) { return sink.OnProgress(current, total); });
    // An answer cut short may look complete to the library (one that ends
    // with its connection).
    if (bounds.watch.TimeIsOver() || (!result && Clock::now() >= bounds.watch.Deadline()))
        return Velk::AppEngine::kHttpGetTookTooLong;
    if (bounds.watch.Ended())
        return Velk::AppEngine::kHttpGetFailed;
    if (bounds.end != Velk::AppEngine::kHttpGetFailed)
        return bounds.end;
    return result ? Velk::AppEngine::kHttpGetRead : Velk::AppEngine::kHttpGetFailed;
}

// Writes to a socket its peer closed (the TLS library's writes too, which
// cannot pass MSG_NOSIGNAL) raise SIGPIPE, which would end the host: the
// request's thread holds it back and drops what came meanwhile.
class CHeldBrokenPipes
{
public:
    CHeldBrokenPipes()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        m_wasPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        m_held = pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous) == 0;
    }
    ~CHeldBrokenPipes()
    {
        if (!m_held)
            return;
        sigset_t pending;
        sigemptyset(&pending);
        if (!m_wasPending && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now {0, 0};
            while (sigtimedwait(&m_pipe, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    CHeldBrokenPipes(const CHeldBrokenPipes&) = delete;
    CHeldBrokenPipes& operator=(const CHeldBrokenPipes&) = delete;

private:
    sigset_t m_pipe;
    sigset_t m_previous;
    bool m_held = false;
    bool m_wasPending = false;
};

} // namespace

extern "C" __attribute__((visibility("default"))) int VelkHttpGet(const SHttpGetRequest* request, IHttpGetSink* sink)
{
    if (!request || !sink || !request->host || !*request->host || !request->target || request->port < 0 ||
        request->port > 65535)
        return Velk::AppEngine::kHttpGetFailed;
    const CHeldBrokenPipes pipes;
    try {
        if (request->totalTimeoutMilliseconds <= 0)
            return Velk::AppEngine::kHttpGetTookTooLong;
        CRequestWatch watch(Clock::now() + std::chrono::milliseconds(request->totalTimeoutMilliseconds),
                            request->running);
        SBounds bounds {*request, watch};
        const int port = request->port != 0 ? request->port : request->https ? 443 : 80;
        if (!request->https) {
            TBoundedClient<httplib::ClientImpl> client(request->host, port, bounds);
            return Get(client, *request, *sink, bounds);
        }
        TBoundedClient<httplib::SSLClient> client(request->host, port, bounds);
        client.enable_server_certificate_verification(request->verifyCertificates);
        if (request->caFile && *request->caFile)
            client.set_ca_cert_path(request->caFile);
        return Get(client, *request, *sink, bounds);
    } catch (...) {
        return Velk::AppEngine::kHttpGetFailed;
    }
}
