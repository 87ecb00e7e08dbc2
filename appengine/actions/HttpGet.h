#pragma once
// One HTTP(S) GET through the HTTP module (libvelk-http.so beside
// libvelk.so, opened with the first request): OpenSSL, zlib and brotli load
// only in processes that fetch something.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Velk::AppEngine {

struct SHttpGetRequest
{
    const char* base = nullptr;   // scheme, host and port: "https://example.org:8443"
    const char* target = nullptr; // path and query
    // When set, the host (as the base names it, without brackets) is reached
    // at this numeric address only: the one its name was checked against.
    const char* host = nullptr;
    const char* address = nullptr;
    int connectionTimeoutSeconds = 300;
    int readTimeoutSeconds = 5;
    bool verifyCertificates = true;
    const char* caFile = nullptr; // null or empty: the system's
    const char* userAgent = nullptr;
};

// Told what arrives, on the requesting thread; false from any of them stops
// the request.
class IHttpGetSink
{
public:
    // headers: name and value alternately, headerCount pairs.
    virtual bool OnResponse(int status, const char* const* headers, size_t headerCount) = 0;
    virtual bool OnData(const char* data, size_t length) = 0;
    virtual bool OnProgress(uint64_t current, uint64_t total) = 0;

protected:
    ~IHttpGetSink() = default;
};

// True when a response was read to its end (whatever its status); false when
// no answer came, the sink stopped it or the module cannot be used (reason
// says which).
bool HttpGet(const SHttpGetRequest& request, IHttpGetSink& sink, std::string& reason);

// Where content may send a request: the addresses host resolves to must all
// be public ones (not loopback, link-local, private, shared, multicast or
// reserved) and none of this computer's own, or a page of a skin could read
// a local service's answers. True
// with the first one in address (numeric, to connect to); false with the
// reason otherwise. Tests that serve on 127.0.0.1 set the environment
// variable "VELK_TEST_ALLOW_LOOPBACK_HTTP" to "1", which lets loopback pass
// (never on for anyone else).
bool ResolveContentHost(const std::string& host, std::string& address, std::string& reason);

// Whether a numeric IPv4 or IPv6 address is public in that sense (false for
// what is not an address); loopback passes when allowLoopback is set.
bool IsPublicAddress(const std::string& address, bool allowLoopback = false);

// The numeric addresses of this computer's network interfaces, asked anew
// each time: a service listening on all of them answers at each, whatever
// range it lies in.
std::vector<std::string> GetInterfaceAddresses();
// Whether address (or the IPv4 address an IPv6 form of it carries) is one of
// interfaces; loopback ones do not count when allowLoopback is set.
bool IsInterfaceAddress(const std::string& address, const std::vector<std::string>& interfaces,
                        bool allowLoopback = false);
// Tests: addresses that ResolveContentHost counts as this computer's besides
// its interfaces', loopback ones included.
void SetInterfaceAddressesForTests(const std::vector<std::string>& addresses);

// What the module exports (C linkage, so that its name is plain).
using HttpGetFunction = int (*)(const SHttpGetRequest* request, IHttpGetSink* sink);
inline constexpr const char* kHttpModuleFileName = "libvelk-http.so";
inline constexpr const char* kHttpGetSymbol = "VelkHttpGet";

} // namespace Velk::AppEngine
