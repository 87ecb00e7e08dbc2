#include "appengine/actions/HttpGet.h"

#include "core/system/HeldLocks.h"
#include "core/system/LibraryModule.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace Velk::AppEngine {

namespace {

bool InNetwork(uint32_t address, uint32_t network, int bits)
{
    const uint32_t mask = bits == 0 ? 0 : ~uint32_t(0) << (32 - bits);
    return (address & mask) == (network & mask);
}

// An IPv4 address in host order.
bool IsPublicV4(uint32_t a, bool allowLoopback)
{
    if (InNetwork(a, 0x7F000000, 8))
        return allowLoopback;
    static const struct
    {
        uint32_t network;
        int bits;
    } kRefused[] = {
        {0x00000000, 8},  // "this" network
        {0x0A000000, 8},  // private
        {0x64400000, 10}, // shared (carrier NAT)
        {0xA9FE0000, 16}, // link-local
        {0xAC100000, 12}, // private
        {0xC0000000, 24}, // protocol assignments
        {0xC0A80000, 16}, // private
        {0xC6120000, 15}, // benchmarking
        {0xE0000000, 4},  // multicast
        {0xF0000000, 4},  // reserved, broadcast
    };
    for (const auto& range : kRefused)
        if (InNetwork(a, range.network, range.bits))
            return false;
    return true;
}

uint32_t V4At(const unsigned char* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

bool IsPublicV6(const unsigned char* b, bool allowLoopback)
{
    static const unsigned char kZero[16] = {};
    static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    static const unsigned char kNat64[12] = {0x00, 0x64, 0xFF, 0x9B};
    if (std::memcmp(b, kZero, 15) == 0)
        return b[15] == 1 ? allowLoopback : false; // loopback, unspecified
    // Forms that carry an IPv4 address: what counts is that address.
    if (std::memcmp(b, kMapped, 12) == 0 || std::memcmp(b, kZero, 12) == 0 || std::memcmp(b, kNat64, 12) == 0)
        return IsPublicV4(V4At(b + 12), allowLoopback);
    if (b[0] == 0x20 && b[1] == 0x02) // 6to4
        return IsPublicV4(V4At(b + 2), allowLoopback);
    if (b[0] == 0xFF)                      // multicast
        return false;
    if (b[0] == 0xFE && (b[1] & 0xC0) != 0) // link-local and the old site-local
        return false;
    if ((b[0] & 0xFE) == 0xFC) // unique local (private)
        return false;
    return true;
}

bool LoopbackAllowedForTests()
{
    const char* value = std::getenv("VELK_TEST_ALLOW_LOOPBACK_HTTP");
    return value && std::strcmp(value, "1") == 0;
}

using CAddressBytes = std::array<unsigned char, 16>;

// An IPv4 address (network order) in its IPv4-mapped IPv6 form, so that both
// families compare as one.
CAddressBytes MappedV4(const unsigned char* v4)
{
    CAddressBytes bytes {};
    bytes[10] = bytes[11] = 0xFF;
    std::memcpy(bytes.data() + 12, v4, 4);
    return bytes;
}

// The forms an address may reach a service of this computer by: itself, and
// (carried) the IPv4 address an IPv6 form carries.
std::vector<CAddressBytes> ReachedForms(const std::string& address, bool carried = true)
{
    std::vector<CAddressBytes> forms;
    in_addr v4 {};
    in6_addr v6 {};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
        forms.push_back(MappedV4(reinterpret_cast<const unsigned char*>(&v4)));
    } else if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) {
        const unsigned char* b = v6.s6_addr;
        static const unsigned char kZero[12] = {};
        static const unsigned char kNat64[12] = {0x00, 0x64, 0xFF, 0x9B};
        CAddressBytes bytes;
        std::memcpy(bytes.data(), b, 16);
        forms.push_back(bytes);
        if (!carried)
            return forms;
        if (std::memcmp(b, kZero, 12) == 0 || std::memcmp(b, kNat64, 12) == 0)
            forms.push_back(MappedV4(b + 12));
        else if (b[0] == 0x20 && b[1] == 0x02)
            forms.push_back(MappedV4(b + 2));
    }
    return forms;
}

bool IsLoopbackForm(const CAddressBytes& bytes)
{
    static const unsigned char kLoopback6[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return std::memcmp(bytes.data(), kLoopback6, 16) == 0 || (bytes == MappedV4(bytes.data() + 12) && bytes[12] == 127);
}

// An interface entry: an address, or "address/bits" for the network it
// lies in; bits counted in the IPv6 form (an IPv4 prefix is 96 more).
struct SNetwork
{
    CAddressBytes address {};
    int bits = 128;
};

bool ReadNetwork(const std::string& entry, SNetwork& network)
{
    const size_t slash = entry.find('/');
    const std::vector<CAddressBytes> forms = ReachedForms(entry.substr(0, slash), false);
    if (forms.empty())
        return false;
    network.address = forms.front();
    network.bits = 128;
    if (slash == std::string::npos)
        return true;
    const bool v4 = entry.find(':') == std::string::npos;
    const std::string digits = entry.substr(slash + 1);
    if (digits.empty() || digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const int bits = std::stoi(digits);
    if (bits > (v4 ? 32 : 128))
        return false;
    network.bits = v4 ? bits + 96 : bits;
    return true;
}

bool InPrefix(const CAddressBytes& address, const SNetwork& network)
{
    const int whole = network.bits / 8;
    if (std::memcmp(address.data(), network.address.data(), size_t(whole)) != 0)
        return false;
    const int rest = network.bits % 8;
    if (rest == 0)
        return true;
    const unsigned char mask = static_cast<unsigned char>(0xFF << (8 - rest));
    return (address[size_t(whole)] & mask) == (network.address[size_t(whole)] & mask);
}

// The leading ones of a netmask (a mask with a gap counts up to the gap).
int PrefixBits(const sockaddr* mask)
{
    const unsigned char* bytes = nullptr;
    size_t size = 0;
    if (mask && mask->sa_family == AF_INET) {
        bytes = reinterpret_cast<const unsigned char*>(&reinterpret_cast<const sockaddr_in*>(mask)->sin_addr);
        size = 4;
    } else if (mask && mask->sa_family == AF_INET6) {
        bytes = reinterpret_cast<const sockaddr_in6*>(mask)->sin6_addr.s6_addr;
        size = 16;
    }
    int bits = 0;
    for (size_t i = 0; i < size; ++i)
        for (int bit = 7; bit >= 0; --bit) {
            if (!(bytes[i] >> bit & 1))
                return bits;
            ++bits;
        }
    return bits;
}

std::string AddressText(const sockaddr* address)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (!address || (address->sa_family != AF_INET && address->sa_family != AF_INET6))
        return std::string();
    const void* bytes = address->sa_family == AF_INET
                            ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(address)->sin_addr)
                            : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
    return inet_ntop(address->sa_family, bytes, text, sizeof(text)) ? std::string(text) : std::string();
}

// Each interface address, with its prefix when withPrefix is set (and then
// the far end of a point-to-point link as well).
std::vector<std::string> ListInterfaces(bool withPrefix)
{
    std::vector<std::string> entries;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return entries;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        const std::string address = AddressText(entry->ifa_addr);
        if (address.empty())
            continue;
        if (!withPrefix) {
            entries.push_back(address);
            continue;
        }
        const bool v4 = entry->ifa_addr->sa_family == AF_INET;
        // No mask (or one of another family): the address alone.
        const bool masked = entry->ifa_netmask && entry->ifa_netmask->sa_family == entry->ifa_addr->sa_family;
        entries.push_back(address + "/" + std::to_string(masked ? PrefixBits(entry->ifa_netmask) : v4 ? 32 : 128));
        if ((entry->ifa_flags & IFF_POINTOPOINT) && entry->ifa_dstaddr) {
            const std::string peer = AddressText(entry->ifa_dstaddr);
            if (!peer.empty())
                entries.push_back(peer + (entry->ifa_dstaddr->sa_family == AF_INET ? "/32" : "/128"));
        }
    }
    freeifaddrs(list);
    return entries;
}

Velk::System::TMutex<Velk::System::ELockKind::Network>& TestAddressLock()
{
    static Velk::System::TMutex<Velk::System::ELockKind::Network> lock;
    return lock;
}

std::vector<std::string>& TestAddresses()
{
    static std::vector<std::string> addresses;
    return addresses;
}

std::atomic<NameLookupFunction> g_nameLookup {nullptr};

} // namespace

void SetNameLookupForTests(NameLookupFunction lookup)
{
    g_nameLookup = lookup;
}

std::vector<std::string> GetInterfaceAddresses()
{
    return ListInterfaces(false);
}

std::vector<std::string> GetInterfaceNetworks()
{
    return ListInterfaces(true);
}

void SetInterfaceAddressesForTests(const std::vector<std::string>& addresses)
{
    std::lock_guard hold(TestAddressLock());
    TestAddresses() = addresses;
}

bool IsInterfaceAddress(const std::string& address, const std::vector<std::string>& interfaces, bool allowLoopback)
{
    const std::vector<CAddressBytes> reached = ReachedForms(address);
    for (const std::string& own : interfaces) {
        SNetwork network;
        if (!ReadNetwork(own, network) || (allowLoopback && IsLoopbackForm(network.address)))
            continue;
        for (const CAddressBytes& form : reached)
            if (InPrefix(form, network))
                return true;
    }
    return false;
}

bool IsPublicAddress(const std::string& address, bool allowLoopback)
{
    in_addr v4 {};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1)
        return IsPublicV4(ntohl(v4.s_addr), allowLoopback);
    in6_addr v6 {};
    if (inet_pton(AF_INET6, address.c_str(), &v6) == 1)
        return IsPublicV6(v6.s6_addr, allowLoopback);
    return false;
}

bool ResolveContentHost(const std::string& host, std::string& address, std::string& reason)
{
    address.clear();
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const NameLookupFunction lookup = g_nameLookup.load();
    if (host.empty() || (lookup ? lookup : getaddrinfo)(host.c_str(), nullptr, &hints, &found) != 0 || !found) {
        reason = "its host name is not known";
        return false;
    }
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> owned(found, freeaddrinfo);
    const bool loopback = LoopbackAllowedForTests();
    // Asked now: an address or a network may have come or changed since the
    // last request or hop.
    const std::vector<std::string> interfaces = GetInterfaceNetworks();
    std::vector<std::string> testInterfaces;
    {
        std::lock_guard hold(TestAddressLock());
        testInterfaces = TestAddresses();
    }
    // Every address must pass: the connection may go to any of them.
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        char text[INET6_ADDRSTRLEN] = {};
        const void* bytes = entry->ai_family == AF_INET
                                ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr)
                                : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_addr);
        if ((entry->ai_family != AF_INET && entry->ai_family != AF_INET6) ||
            !inet_ntop(entry->ai_family, bytes, text, sizeof(text)) || !IsPublicAddress(text, loopback) ||
            IsInterfaceAddress(text, interfaces, loopback) || IsInterfaceAddress(text, testInterfaces)) {
            reason = std::string("it leads to ") + (*text ? text : "an address") +
                     ", on this computer or a local or private network";
            address.clear();
            return false;
        }
        if (address.empty())
            address = text;
    }
    return true;
}

namespace {

// Never destroyed: a thread left at the end still reaches its entry.
struct SRequestThreads
{
    struct SEntry
    {
        std::thread thread;
        std::weak_ptr<std::atomic<bool>> running;
        bool ended = false;
    };
    Velk::System::TMutex<Velk::System::ELockKind::Network> lock;
    Velk::System::CMarkedCondition ended;
    std::list<SEntry> entries;
};

SRequestThreads& RequestThreads()
{
    static SRequestThreads* threads = new SRequestThreads;
    return *threads;
}

// Joins the threads that have ended (under the list's lock).
void ReapEndedThreads(SRequestThreads& threads)
{
    for (auto it = threads.entries.begin(); it != threads.entries.end();) {
        if (!it->ended) {
            ++it;
            continue;
        }
        if (it->thread.joinable())
            it->thread.join();
        it = threads.entries.erase(it);
    }
}

} // namespace

bool StartRequestThread(std::function<void()> work, std::weak_ptr<std::atomic<bool>> running)
{
    // A request that never reached the HTTP module (a refused name, say)
    // still ends with the process: its thread is joined or let go, never
    // left unjoined. HttpGet registers its own later, to run first.
    static std::once_flag once;
    std::call_once(once, [] { std::atexit([] { EndRequestThreads(std::chrono::seconds(2)); }); });
    SRequestThreads& threads = RequestThreads();
    std::lock_guard hold(threads.lock);
    ReapEndedThreads(threads);
    SRequestThreads::SEntry& entry = threads.entries.emplace_back();
    entry.running = std::move(running);
    try {
        entry.thread = std::thread([&threads, &entry, work = std::move(work)]() mutable {
            work();
            // What it held goes before it counts as ended.
            work = nullptr;
            std::lock_guard ended(threads.lock);
            entry.ended = true;
            threads.ended.notify_all();
        });
    } catch (const std::system_error&) {
        threads.entries.pop_back();
        return false;
    }
    return true;
}

bool EndRequestThreads(std::chrono::milliseconds most)
{
    SRequestThreads& threads = RequestThreads();
    std::unique_lock hold(threads.lock);
    for (SRequestThreads::SEntry& entry : threads.entries)
        if (const std::shared_ptr<std::atomic<bool>> running = entry.running.lock())
            *running = false;
    const auto allEnded = [&] {
        return std::all_of(threads.entries.begin(), threads.entries.end(),
                           [](const SRequestThreads::SEntry& entry) { return entry.ended || !entry.thread.joinable(); });
    };
    threads.ended.wait_for(hold, most, allEnded);
    ReapEndedThreads(threads);
    // The others are left to end by themselves; their entries stay.
    for (SRequestThreads::SEntry& entry : threads.entries)
        if (entry.thread.joinable())
            entry.thread.detach();
    return threads.entries.empty();
}

bool HttpGet(const SHttpGetRequest& request, IHttpGetSink& sink, std::string& reason)
{
    static HttpGetFunction get = nullptr;
    static std::string failure;
    static std::once_flag once;
    std::call_once(once, [] {
        get = reinterpret_cast<HttpGetFunction>(
            Velk::System::OpenLibraryModuleSymbol(kHttpModuleFileName, kHttpGetSymbol, failure));
        // Registered after the module (and OpenSSL) registered theirs, so
        // that it runs before them as the process ends.
        if (get)
            std::atexit([] { EndRequestThreads(std::chrono::seconds(2)); });
    });
    reason.clear();
    if (!get) {
        reason = "the HTTP module cannot be used (" + failure + ")";
        return false;
    }
    const auto kib = [](size_t bytes) { return std::to_string(bytes >> 10) + " KiB"; };
    switch (get(&request, &sink)) {
    case kHttpGetRead: return true;
    case kHttpGetHeaderTooLarge: reason = "its header section is larger than " + kib(request.maxHeaderBytes); break;
    case kHttpGetTooManyHeaderLines:
        reason = "its header section has more than " + std::to_string(request.maxHeaderLines) + " lines";
        break;
    case kHttpGetLineTooLong: reason = "a line of it is longer than " + kib(request.maxHeaderBytes); break;
    case kHttpGetTookTooLong:
        reason = "it took longer than the " + std::to_string(request.totalTimeoutMilliseconds / 1000) +
                 " s a request may take";
        break;
    default: break;
    }
    return false;
}

} // namespace Velk::AppEngine
