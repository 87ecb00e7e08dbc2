#pragma once
// One HTTP(S) GET through the HTTP module (libvelk-http.so beside
// libvelk.so, opened with the first request): OpenSSL, zlib and brotli load
// only in processes that fetch something.
#include "appengine/access/ContentBudgets.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct addrinfo;

namespace Velk::AppEngine {

struct SHttpGetRequest
{
    bool https = false;
    // A name or a numeric address (an IPv6 one without brackets).
    const char* host = nullptr;
    int port = 0; // 0: the scheme's
    const char* target = nullptr; // path and query
    // When set, host is reached at this numeric address only: the one its
    // name was checked against.
    const char* address = nullptr;
    int connectionTimeoutSeconds = 300;
    int readTimeoutSeconds = 5;
    // What the request may take in all, connecting included, and what the
    // status line and header lines may hold, counted as they are read (a line
    // of the body's framing is held to maxHeaderBytes too).
    int64_t totalTimeoutMilliseconds = int64_t(ContentBudgets::kMaxRequestSeconds) * 1000;
    size_t maxHeaderBytes = ContentBudgets::kMaxResponseHeaderBytes;
    size_t maxHeaderLines = ContentBudgets::kMaxResponseHeaderLines;
    // Read while the request runs: once false, it ends at once (a read or a
    // connection under way included).
    const std::atomic<bool>* running = nullptr;
    bool verifyCertificates = true;
    const char* caFile = nullptr; // null or empty: the system's
    const char* userAgent = nullptr;
};

// How a request ended, as the module tells it.
enum EHttpGetEnd : int
{
    kHttpGetFailed = 0, // no answer read to its end (refused, broken, timed out, stopped by the sink)
    kHttpGetRead = 1,
    kHttpGetHeaderTooLarge = 2,
    kHttpGetTooManyHeaderLines = 3,
    kHttpGetLineTooLong = 4,
    kHttpGetTookTooLong = 5,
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
// no answer came, the sink stopped it or the module cannot be used. reason
// says why when a limit of the request stopped it ("its header section is
// larger than 256 KiB") or the module cannot be used; it is empty otherwise.
bool HttpGet(const SHttpGetRequest& request, IHttpGetSink& sink, std::string& reason);

// Where content may send a request: the addresses host resolves to must all
// be public ones (not loopback, link-local, private, shared, multicast or
// reserved), none of this computer's own and none inside the on-link
// prefixes of its interfaces (the router, printer and storage of a home
// network that numbers its devices with public IPv6 addresses), or a page of
// a skin could read a local service's answers. True with the first one in
// address (numeric, to connect to); false with the reason otherwise. Tests
// that serve on 127.0.0.1 set the environment variable
// "VELK_TEST_ALLOW_LOOPBACK_HTTP" to "1", which lets loopback pass (never on
// for anyone else).
bool ResolveContentHost(const std::string& host, std::string& address, std::string& reason);

// Whether a numeric IPv4 or IPv6 address is public in that sense (false for
// what is not an address); loopback passes when allowLoopback is set.
bool IsPublicAddress(const std::string& address, bool allowLoopback = false);

// The numeric addresses of this computer's network interfaces, asked anew
// each time: a service listening on all of them answers at each, whatever
// range it lies in.
std::vector<std::string> GetInterfaceAddresses();
// The same with the prefix each lies in ("192.0.2.7/24", "2001:db8:1::5/64"),
// and the far end of a point-to-point link ("/32", "/128"): the networks
// this computer reaches without a router, asked anew each time.
std::vector<std::string> GetInterfaceNetworks();
// Whether address (or the IPv4 address an IPv6 form of it carries) is one of
// interfaces, or inside the prefix of one given as "address/bits"; loopback
// ones do not count when allowLoopback is set.
bool IsInterfaceAddress(const std::string& address, const std::vector<std::string>& interfaces,
                        bool allowLoopback = false);
// Tests: addresses (or "address/bits" networks) that ResolveContentHost
// counts as this computer's besides its interfaces', loopback ones included.
void SetInterfaceAddressesForTests(const std::vector<std::string>& addresses);
// Tests: what ResolveContentHost looks names up with, in getaddrinfo's form
// (null: getaddrinfo), so that a name server that never answers can be
// stood in for.
using NameLookupFunction = int (*)(const char* host, const char* service, const addrinfo* hints, addrinfo** found);
void SetNameLookupForTests(NameLookupFunction lookup);

// The threads requests run on, in one list of the process. A thread still
// inside the HTTP module as the process ends (or the library is unloaded)
// would run on while the module's objects and OpenSSL's are destroyed: the
// end stops them all and waits for them a short while. work runs on a thread
// of its own (false when none could start), and clearing *running stops it;
// what work holds is released before the thread counts as ended.
bool StartRequestThread(std::function<void()> work, std::weak_ptr<std::atomic<bool>> running);
// Stops every request thread and waits, at most `most`, until they have
// ended; one that has not by then (a name look-up cannot be stopped) is left.
// True when none is left. The process's end does it, once the HTTP module
// is open.
bool EndRequestThreads(std::chrono::milliseconds most);

// What the module exports (C linkage, so that its name is plain).
using HttpGetFunction = int (*)(const SHttpGetRequest* request, IHttpGetSink* sink);
inline constexpr const char* kHttpModuleFileName = "libvelk-http.so";
inline constexpr const char* kHttpGetSymbol = "VelkHttpGet";

} // namespace Velk::AppEngine
