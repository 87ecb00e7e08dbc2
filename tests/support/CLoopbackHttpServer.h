#pragma once
// A loopback HTTP server on a free port (HTTPS when given a certificate and key),
// running until destroyed; listening on 127.0.0.1 unless given another host
// ("0.0.0.0": every IPv4 address of this computer). It answers:
//   /bytes   "a\xFF" "b" as application/octet-stream
//   /ua      the request's User-Agent
//   /r1      a redirect to /r2, which answers "two"
//   /away    a redirect to its query's "to"
//   /silent  "late" after 8 s or when the server stops
//   /slow    "x", then the end of the chunked body after 10 s or when the server stops
//   /hello   "hi there" with the header "X-Test: yes"
//   /s       "secure"
//   /big     its query's "bytes" bytes of letters
// The server is a module of its own (tests/support/LoopbackHttpServer.cpp),
// opened with the first one: cpp-httplib and OpenSSL load only in the processes
// of the tests that serve.
#include <dlfcn.h>

#include <cstdio>

namespace VelkTest {

class CLoopbackHttpServer
{
public:
    explicit CLoopbackHttpServer(const char* certificate = nullptr, const char* key = nullptr,
                                 const char* host = "127.0.0.1")
    {
        static const SModule module = Open();
        m_stop = module.stop;
        if (module.start != nullptr)
            m_server = module.start(certificate, key, host, &m_port);
    }
    ~CLoopbackHttpServer()
    {
        if (m_server != nullptr)
            m_stop(m_server);
    }
    CLoopbackHttpServer(const CLoopbackHttpServer&) = delete;
    CLoopbackHttpServer& operator=(const CLoopbackHttpServer&) = delete;

    bool IsRunning() const { return m_server != nullptr; }
    int Port() const { return m_port; }

private:
    struct SModule
    {
        void* (*start)(const char*, const char*, const char*, int*) = nullptr;
        void (*stop)(void*) = nullptr;
    };
    // Kept open for the rest of the process (OpenSSL is not made to be unloaded).
    static SModule Open()
    {
        SModule module;
        void* handle = dlopen(VELK_BINARY_DIR "/tests/libvelk-test-http.so", RTLD_NOW | RTLD_LOCAL);
        if (handle != nullptr) {
            module.start = reinterpret_cast<void* (*)(const char*, const char*, const char*, int*)>(
                dlsym(handle, "velk_test_http_start"));
            module.stop = reinterpret_cast<void (*)(void*)>(dlsym(handle, "velk_test_http_stop"));
        }
        if (module.start == nullptr || module.stop == nullptr) {
            std::fprintf(stderr, "The loopback HTTP server is not available: %s\n", dlerror());
            module.start = nullptr;
        }
        return module;
    }

    void* m_server = nullptr;
    void (*m_stop)(void*) = nullptr;
    int m_port = 0;
};

} // namespace VelkTest
