#pragma once
// A server on a free port of 127.0.0.1 (or the address given) that answers
// each request with raw bytes no HTTP library would send, by its path:
//   /endless-headers  "HTTP/1.1 200 OK", then header lines of 8000 bytes without end
//   /many-lines       "HTTP/1.1 200 OK", then short header lines without end
//   /long-line        "HTTP/1.1 200 OK", then one header line without end
//   /chunk-line       a chunked answer whose first chunk size line never ends
//   /drip             a body of 1 MB promised, one byte every 20 ms
//   /drip-headers     "HTTP/1.1 200 OK", then one byte of a header line every 200 ms
//   /quiet            nothing at all
//   /big-headers      200 header lines of 1000 bytes (a large but fair answer), then "ok"
// "Without end" ends when the client has gone, after 256 MiB or after 20 s:
// the server always stops by itself. One connection at a time.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace VelkTest {

class CHostileHttpServer
{
public:
    explicit CHostileHttpServer(const char* host = "127.0.0.1")
    {
        const bool v6 = std::strchr(host, ':') != nullptr;
        sockaddr_storage address {};
        socklen_t length = 0;
        if (v6) {
            auto& a = reinterpret_cast<sockaddr_in6&>(address);
            a.sin6_family = AF_INET6;
            length = inet_pton(AF_INET6, host, &a.sin6_addr) == 1 ? sizeof(a) : 0;
        } else {
            auto& a = reinterpret_cast<sockaddr_in&>(address);
            a.sin_family = AF_INET;
            length = inet_pton(AF_INET, host, &a.sin_addr) == 1 ? sizeof(a) : 0;
        }
        m_listener = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_listener < 0 || length == 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_listener, 8) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(v6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                          : reinterpret_cast<sockaddr_in&>(address).sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~CHostileHttpServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            close(m_listener);
    }
    CHostileHttpServer(const CHostileHttpServer&) = delete;
    CHostileHttpServer& operator=(const CHostileHttpServer&) = delete;

    bool IsRunning() const { return m_thread.joinable(); }
    int Port() const { return m_port; }
    // What the last answer that has ended sent, and whether it ended because
    // the client went.
    size_t LastSent() const { return m_lastSent; }
    bool LastClientWent() const { return m_lastClientWent; }
    // Connections accepted, and answers ended.
    int Connected() const { return m_connected; }
    int Answered() const { return m_answered; }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr size_t kMostBytes = size_t(256) << 20;
    static constexpr std::chrono::seconds kMostTime {20};

    void Serve()
    {
        while (!m_stop) {
            pollfd entry {m_listener, POLLIN, 0};
            if (poll(&entry, 1, 20) <= 0)
                continue;
            const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            ++m_connected;
            Answer(client);
            close(client);
            ++m_answered;
        }
    }

    // The request's path ("" when none came in time).
    std::string ReadRequest(int client)
    {
        std::string head;
        const auto until = Clock::now() + std::chrono::seconds(5);
        char buffer[1024];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384 && Clock::now() < until && !m_stop) {
            pollfd entry {client, POLLIN, 0};
            if (poll(&entry, 1, 20) <= 0)
                continue;
            const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
            if (got <= 0)
                return std::string();
            head.append(buffer, size_t(got));
        }
        const size_t start = head.find(' ');
        const size_t end = start == std::string::npos ? start : head.find(' ', start + 1);
        return end == std::string::npos ? std::string() : head.substr(start + 1, end - start - 1);
    }

    void Answer(int client)
    {
        const std::string path = ReadRequest(client);
        const auto until = Clock::now() + kMostTime;
        size_t sent = 0;
        bool went = false;
        // Sends text whole; false once the client went or a bound is reached.
        const auto send = [&](const std::string& text) {
            size_t at = 0;
            while (at < text.size()) {
                if (m_stop || Clock::now() >= until || sent >= kMostBytes)
                    return false;
                pollfd entry {client, POLLOUT, 0};
                if (poll(&entry, 1, 20) <= 0)
                    continue;
                const ssize_t put = ::send(client, text.data() + at, text.size() - at, MSG_NOSIGNAL);
                if (put <= 0) {
                    went = true;
                    return false;
                }
                at += size_t(put);
                sent += size_t(put);
            }
            return true;
        };
        const std::string ok = "HTTP/1.1 200 OK\r\n";
        if (path == "/endless-headers") {
            const std::string fill(8000, 'a');
            if (send(ok))
                for (size_t line = 0; send("X-Fill-" + std::to_string(line) + ": " + fill + "\r\n"); ++line) {
                }
        } else if (path == "/many-lines") {
            if (send(ok))
                for (size_t line = 0; send("X-" + std::to_string(line) + ": v\r\n"); ++line) {
                }
        } else if (path == "/long-line") {
            const std::string fill(65536, 'a');
            if (send(ok + "X-Long: "))
                while (send(fill)) {
                }
        } else if (path == "/chunk-line") {
            const std::string zeros(65536, '0');
            if (send(ok + "Transfer-Encoding: chunked\r\n\r\n"))
                while (send(zeros)) {
                }
        } else if (path == "/drip") {
            if (send(ok + "Content-Length: 1000000\r\n\r\n"))
                while (send("x"))
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } else if (path == "/drip-headers") {
            // Never long enough between bytes for a read to time out.
            if (send(ok))
                while (send("X"))
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
        } else if (path == "/quiet") {
            // Until the client goes (or the bounds).
            char byte;
            while (!m_stop && Clock::now() < until) {
                pollfd entry {client, POLLIN, 0};
                if (poll(&entry, 1, 20) > 0 && recv(client, &byte, 1, 0) <= 0) {
                    went = true;
                    break;
                }
            }
        } else if (path == "/big-headers") {
            std::string answer = ok;
            for (int line = 0; line < 200; ++line)
                answer += "X-Big-" + std::to_string(line) + ": " + std::string(1000, 'b') + "\r\n";
            send(answer + "Content-Length: 2\r\nConnection: close\r\n\r\nok");
        } else {
            send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        }
        m_lastClientWent = went;
        m_lastSent = sent;
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop {false};
    std::atomic<size_t> m_lastSent {0};
    std::atomic<bool> m_lastClientWent {false};
    std::atomic<int> m_connected {0};
    std::atomic<int> m_answered {0};
    std::thread m_thread;
};

} // namespace VelkTest
