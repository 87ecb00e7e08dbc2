#pragma once
// A server on a free port of 127.0.0.1 that answers "GET /after/N" with
// status 200 and the body "after N" once N milliseconds have passed since the
// request came (each answer on a thread of its own, so that answers overlap).
// Stops by itself with the object.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace VelkTest {

class CDelayedHttpServer
{
public:
    CDelayedHttpServer()
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(m_listener, 16) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~CDelayedHttpServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (std::thread& answer : m_answers)
            answer.join();
        if (m_listener >= 0)
            close(m_listener);
    }
    CDelayedHttpServer(const CDelayedHttpServer&) = delete;
    CDelayedHttpServer& operator=(const CDelayedHttpServer&) = delete;

    int Port() const { return m_port; }
    std::string Url(int milliseconds) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/after/" + std::to_string(milliseconds);
    }

private:
    void Serve()
    {
        while (!m_stop) {
            pollfd entry {m_listener, POLLIN, 0};
            if (poll(&entry, 1, 20) <= 0)
                continue;
            const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0)
                m_answers.emplace_back([this, client] {
                    Answer(client);
                    close(client);
                });
        }
    }

    void Answer(int client)
    {
        using Clock = std::chrono::steady_clock;
        std::string head;
        char buffer[1024];
        const auto until = Clock::now() + std::chrono::seconds(5);
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384 && Clock::now() < until && !m_stop) {
            pollfd entry {client, POLLIN, 0};
            if (poll(&entry, 1, 20) <= 0)
                continue;
            const ssize_t got = recv(client, buffer, sizeof(buffer), 0);
            if (got <= 0)
                return;
            head.append(buffer, size_t(got));
        }
        const size_t at = head.find("/after/");
        const int delay = at == std::string::npos ? 0 : std::atoi(head.c_str() + at + 7);
        const auto answerAt = Clock::now() + std::chrono::milliseconds(delay);
        while (!m_stop && Clock::now() < answerAt)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::string body = "after " + std::to_string(delay);
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                                   std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        size_t sent = 0;
        while (sent < answer.size() && !m_stop) {
            const ssize_t put = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
            if (put <= 0)
                return;
            sent += size_t(put);
        }
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop {false};
    // Touched only by the serving thread until it has ended.
    std::vector<std::thread> m_answers;
    std::thread m_thread; // last: starts once the rest is made
};

} // namespace VelkTest
