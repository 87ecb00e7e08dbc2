#pragma once
// A network namespace of one thread: a test that needs addresses of its own
// (neighbours on a link, addresses no interface holds) makes them there and
// changes nothing of the machine's. Needs the right to make namespaces (root
// in CI); the functions say why when it is missing. Threads the thread starts
// are in its namespace too; it goes with the thread and the sockets made in it.
#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace VelkTest {

namespace NetworkNamespaceDetail {

struct SNetwork
{
    int family = 0;
    unsigned char bytes[16] = {};
    int bits = 0;
};

inline bool Read(const std::string& text, SNetwork& network)
{
    const size_t slash = text.find('/');
    if (slash == std::string::npos)
        return false;
    const std::string address = text.substr(0, slash);
    network.family = address.find(':') == std::string::npos ? AF_INET : AF_INET6;
    network.bits = std::atoi(text.c_str() + slash + 1);
    return inet_pton(network.family, address.c_str(), network.bytes) == 1;
}

// One request to the kernel's routing socket, answered with its
// acknowledgement; false with the reason otherwise.
inline bool Ask(nlmsghdr& message, std::string& failure)
{
    const int route = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (route < 0) {
        failure = std::string("no routing socket: ") + std::strerror(errno);
        return false;
    }
    message.nlmsg_flags |= NLM_F_REQUEST | NLM_F_ACK;
    message.nlmsg_seq = 1;
    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;
    bool ok = sendto(route, &message, message.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel),
                     sizeof(kernel)) == ssize_t(message.nlmsg_len);
    int error = ok ? 0 : errno;
    if (ok) {
        alignas(nlmsghdr) char answer[4096];
        const ssize_t got = recv(route, answer, sizeof(answer), 0);
        const auto* header = reinterpret_cast<const nlmsghdr*>(answer);
        if (got < ssize_t(NLMSG_LENGTH(sizeof(nlmsgerr))) || header->nlmsg_type != NLMSG_ERROR)
            error = EPROTO;
        else
            error = -static_cast<const nlmsgerr*>(NLMSG_DATA(header))->error;
        ok = error == 0;
    }
    close(route);
    if (!ok)
        failure = std::strerror(error);
    return ok;
}

inline void Attach(nlmsghdr& message, unsigned short type, const void* data, size_t size)
{
    auto* attribute = reinterpret_cast<rtattr*>(reinterpret_cast<char*>(&message) + NLMSG_ALIGN(message.nlmsg_len));
    attribute->rta_type = type;
    attribute->rta_len = static_cast<unsigned short>(RTA_LENGTH(size));
    std::memcpy(RTA_DATA(attribute), data, size);
    message.nlmsg_len = NLMSG_ALIGN(message.nlmsg_len) + RTA_ALIGN(attribute->rta_len);
}

} // namespace NetworkNamespaceDetail

// Moves the calling thread into a namespace of its own with its loopback up.
inline bool EnterNewNetworkNamespace(std::string& failure)
{
    if (unshare(CLONE_NEWNET) != 0) {
        failure = std::string("no network namespace: ") + std::strerror(errno);
        return false;
    }
    struct
    {
        nlmsghdr header;
        ifinfomsg link;
    } request {};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifinfomsg));
    request.header.nlmsg_type = RTM_NEWLINK;
    request.link.ifi_family = AF_UNSPEC;
    request.link.ifi_index = int(if_nametoindex("lo"));
    request.link.ifi_flags = request.link.ifi_change = IFF_UP;
    return NetworkNamespaceDetail::Ask(request.header, failure);
}

// An address with its prefix ("1.2.3.5/24", "2001:db8:1::5/64") on the
// loopback: an interface address of this namespace, and its prefix one of
// its links. (An IPv4 prefix on the loopback is delivered here whole.)
inline bool AddLoopbackAddress(const std::string& text, std::string& failure)
{
    NetworkNamespaceDetail::SNetwork network;
    if (!NetworkNamespaceDetail::Read(text, network)) {
        failure = "not a network: " + text;
        return false;
    }
    struct
    {
        nlmsghdr header;
        ifaddrmsg address;
        char attributes[64];
    } request {};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifaddrmsg));
    request.header.nlmsg_type = RTM_NEWADDR;
    request.header.nlmsg_flags = NLM_F_CREATE | NLM_F_EXCL;
    request.address.ifa_family = static_cast<unsigned char>(network.family);
    request.address.ifa_prefixlen = static_cast<unsigned char>(network.bits);
    request.address.ifa_flags = IFA_F_NODAD;
    request.address.ifa_scope = RT_SCOPE_UNIVERSE;
    request.address.ifa_index = if_nametoindex("lo");
    const size_t size = network.family == AF_INET ? 4 : 16;
    NetworkNamespaceDetail::Attach(request.header, IFA_LOCAL, network.bytes, size);
    NetworkNamespaceDetail::Attach(request.header, IFA_ADDRESS, network.bytes, size);
    return NetworkNamespaceDetail::Ask(request.header, failure);
}

// A prefix delivered here though no interface holds an address in it
// ("local 5.6.7.0/24 dev lo"): its addresses answer, and are no neighbours.
inline bool AddLocalRoute(const std::string& text, std::string& failure)
{
    NetworkNamespaceDetail::SNetwork network;
    if (!NetworkNamespaceDetail::Read(text, network)) {
        failure = "not a network: " + text;
        return false;
    }
    struct
    {
        nlmsghdr header;
        rtmsg route;
        char attributes[64];
    } request {};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg));
    request.header.nlmsg_type = RTM_NEWROUTE;
    request.header.nlmsg_flags = NLM_F_CREATE | NLM_F_EXCL;
    request.route.rtm_family = static_cast<unsigned char>(network.family);
    request.route.rtm_dst_len = static_cast<unsigned char>(network.bits);
    request.route.rtm_table = RT_TABLE_LOCAL;
    request.route.rtm_protocol = RTPROT_BOOT;
    request.route.rtm_scope = RT_SCOPE_HOST;
    request.route.rtm_type = RTN_LOCAL;
    const int loopback = int(if_nametoindex("lo"));
    NetworkNamespaceDetail::Attach(request.header, RTA_DST, network.bytes, network.family == AF_INET ? 4 : 16);
    NetworkNamespaceDetail::Attach(request.header, RTA_OIF, &loopback, sizeof(loopback));
    return NetworkNamespaceDetail::Ask(request.header, failure);
}

} // namespace VelkTest
