// The loopback server of tests/support/CLoopbackHttpServer.h, built as a module of
// its own so that cpp-httplib, OpenSSL and the compressors load only in the test
// processes that serve.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

struct CServer
{
    std::unique_ptr<httplib::Server> server;
    std::thread listener;
    std::atomic<bool> release {false};
};

// Until the server stops, at most the given time.
void Hold(const std::atomic<bool>& release, std::chrono::seconds most)
{
    const auto until = std::chrono::steady_clock::now() + most;
    while (!release && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void AddAnswers(CServer& s)
{
    httplib::Server& server = *s.server;
    std::atomic<bool>& release = s.release;
    server.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string("a\xFF"
                                    "b",
                                    3),
                        "application/octet-stream");
    });
    server.Get("/ua", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.get_header_value("User-Agent"), "text/plain");
    });
    server.Get("/r1", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/r2"); });
    server.Get("/r2", [](const httplib::Request&, httplib::Response& res) { res.set_content("two", "text/plain"); });
    server.Get("/away", [](const httplib::Request& req, httplib::Response& res) {
        res.set_redirect(req.get_param_value("to"));
    });
    server.Get("/silent", [&release](const httplib::Request&, httplib::Response& res) {
        Hold(release, std::chrono::seconds(8));
        res.set_content("late", "text/plain");
    });
    server.Get("/slow", [&release](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [&release](size_t, httplib::DataSink& sink) {
            sink.write("x", 1);
            Hold(release, std::chrono::seconds(10));
            sink.done();
            return true;
        });
    });
    server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Test", "yes");
        res.set_content("hi there", "text/plain");
    });
    server.Get("/s", [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
    server.Get("/big", [](const httplib::Request& req, httplib::Response& res) {
        const size_t bytes = std::stoull(req.get_param_value("bytes"));
        res.set_content_provider(bytes, "application/octet-stream",
                                 [](size_t offset, size_t length, httplib::DataSink& sink) {
                                     const std::string block(std::min<size_t>(length, 1 << 16), char('a' + offset % 26));
                                     return sink.write(block.data(), block.size());
                                 });
    });
}

} // namespace

// Null when the server cannot be made or bound.
extern "C" __attribute__((visibility("default"))) void* velk_test_http_start(const char* certificate,
                                                                            const char* key, const char* host,
                                                                            int* port)
{
    auto s = std::make_unique<CServer>();
    if (certificate != nullptr)
        s->server = std::make_unique<httplib::SSLServer>(certificate, key);
    else
        s->server = std::make_unique<httplib::Server>();
    if (!s->server->is_valid())
        return nullptr;
    // The workers' pool is made here, from the header, so that its threads
    // start in this module: what the library does on them is told apart from
    // what it does for the product's own requests (the sanitizer's
    // suppressions name this module, not the library).
    s->server->new_task_queue = [] { return new httplib::ThreadPool(CPPHTTPLIB_THREAD_POOL_COUNT); };
    AddAnswers(*s);
    // Large answers to many clients at once reach a crowded machine's clients
    // slowly: the library's 5 s for a write would cut them short.
    s->server->set_write_timeout(30, 0);
    *port = s->server->bind_to_any_port(host);
    if (*port <= 0)
        return nullptr;
    httplib::Server* server = s->server.get();
    s->listener = std::thread([server] { server->listen_after_bind(); });
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server->is_running() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return s.release();
}

extern "C" __attribute__((visibility("default"))) void velk_test_http_stop(void* handle)
{
    std::unique_ptr<CServer> s(static_cast<CServer*>(handle));
    s->release = true;
    s->server->stop();
    s->listener.join();
}
