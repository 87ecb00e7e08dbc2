// The HTTP module: GET requests through Debian's cpp-httplib (with OpenSSL,
// zlib and brotli), for the load-URL action.
#include "appengine/actions/HttpGet.h"

#include <httplib.h>

#include <map>
#include <string>
#include <vector>

using Velk::AppEngine::IHttpGetSink;
using Velk::AppEngine::SHttpGetRequest;

extern "C" __attribute__((visibility("default"))) int VelkHttpGet(const SHttpGetRequest* request, IHttpGetSink* sink)
{
    if (!request || !sink || !request->base || !request->target)
        return 0;
    httplib::Client client(request->base);
    // The name is reached at the address it was checked against, not at
    // whatever a second look-up would give.
    if (request->host && request->address && *request->address)
        client.set_hostname_addr_map({{request->host, request->address}});
    client.set_connection_timeout(request->connectionTimeoutSeconds, 0);
    client.set_read_timeout(request->readTimeoutSeconds, 0);
    client.set_follow_location(false);
    client.enable_server_certificate_verification(request->verifyCertificates);
    if (request->caFile && *request->caFile)
        client.set_ca_cert_path(request->caFile);
    httplib::Headers headers;
    if (request->userAgent)
        headers.emplace("User-Agent", request->userAgent);
    auto result = client.Get(
        request->target, headers,
        [&](const httplib::Response& response) {
            std::vector<const char*> fields;
            fields.reserve(response.headers.size() * 2);
            for (const auto& [name, value] : response.headers) {
                fields.push_back(name.c_str());
                fields.push_back(value.c_str());
            }
            return sink->OnResponse(response.status, fields.data(), response.headers.size());
        },
        [&](const char* data, size_t length) { return sink->OnData(data, length); },
        [&](uint64_t current, uint64_t total) { return sink->OnProgress(current, total); });
    return result ? 1 : 0;
}
