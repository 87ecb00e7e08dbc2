#include "appengine/helpers/COpenUrlFunctionWrapperCommand.h"

#include "appengine/model/IAppObjectsDictionary.h"
#include "core/containers/CCharString.h"
#include "core/files/FileSystem.h"
#include "core/serialization/IMessageLog.h"
#include "platform/win32/UserActivation.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace Velk::AppEngine {

namespace {

bool StartsWithNoCase(const char* text, const char* prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (std::tolower(static_cast<unsigned char>(*text)) != *prefix)
            return false;
    return true;
}

bool IsHex(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// The characters an address may hold: no control characters, blanks,
// quotes, angle brackets, backslashes or the other characters that never
// appear raw in a URL; '%' only as an escape of two hex digits. Bytes of
// UTF-8 sequences pass (internationalised addresses).
bool HasOnlyUrlCharacters(const char* text)
{
    for (const char* p = text; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c <= 0x20 || c == 0x7F || std::strchr("\"<>\\^`{|}", c))
            return false;
        if (c == '%' && !(IsHex(p[1]) && IsHex(p[2])))
            return false;
    }
    return true;
}

// A host name, an IPv4 address or a bracketed IPv6 address, with an optional
// user part before '@' and an optional numeric port.
bool IsValidAuthority(const char* begin, const char* end)
{
    const char* at = nullptr;
    for (const char* p = begin; p < end; ++p)
        if (*p == '@')
            at = p;
    const char* host = at ? at + 1 : begin;
    if (host >= end)
        return false;
    const char* hostEnd = end;
    if (*host == '[') {
        const char* close = static_cast<const char*>(std::memchr(host, ']', size_t(end - host)));
        if (!close || close == host + 1)
            return false;
        for (const char* p = host + 1; p < close; ++p)
            if (!(IsHex(*p) || *p == ':' || *p == '.'))
                return false;
        hostEnd = close + 1;
    } else {
        const char* colon = static_cast<const char*>(std::memchr(host, ':', size_t(end - host)));
        hostEnd = colon ? colon : end;
        if (hostEnd == host || *host == '-' || *host == '.')
            return false;
        for (const char* p = host; p < hostEnd; ++p) {
            const unsigned char c = static_cast<unsigned char>(*p);
            if (!(std::isalnum(c) || c == '-' || c == '.' || c >= 0x80))
                return false;
        }
    }
    if (hostEnd == end)
        return true;
    if (*hostEnd != ':')
        return false;
    for (const char* p = hostEnd + 1; p < end; ++p)
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

// A query key with its escapes decoded, in lower case.
std::string DecodedKey(const std::string& field)
{
    const std::string key = field.substr(0, field.find('='));
    std::string out;
    for (size_t i = 0; i < key.size(); ++i) {
        if (key[i] == '%' && i + 2 < key.size() && IsHex(key[i + 1]) && IsHex(key[i + 2])) {
            out += char(std::stoi(key.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += key[i];
        }
    }
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A mail address keeps only the fields that fill in a message: some mail
// programs read others ("attach=") as files to send.
std::string KeepMessageFields(const char* text)
{
    const std::string url = text;
    const size_t query = url.find('?');
    std::string out = url.substr(0, query);
    if (query == std::string::npos)
        return out;
    static const char* const kKept[] = {"to", "cc", "bcc", "subject", "body"};
    std::string kept;
    size_t start = query + 1;
    while (start <= url.size()) {
        const size_t end = std::min(url.find('&', start), url.size());
        const std::string field = url.substr(start, end - start);
        const std::string key = DecodedKey(field);
        for (const char* allowed : kKept)
            if (key == allowed && field.find('=') != std::string::npos) {
                kept += (kept.empty() ? "" : "&") + field;
                break;
            }
        start = end + 1;
    }
    return kept.empty() ? out : out + "?" + kept;
}

} // namespace

std::string MakeOpenableUrl(const char* text)
{
    if (!text || !HasOnlyUrlCharacters(text))
        return std::string();
    if (StartsWithNoCase(text, "mailto:")) {
        std::string kept = KeepMessageFields(text);
        // An address, or a "to" field, must be left.
        if (kept.size() <= 7 || (kept[7] == '?' && !StartsWithNoCase(kept.c_str() + 8, "to=")))
            return std::string();
        return kept;
    }
    return IsOpenableUrl(text) ? std::string(text) : std::string();
}

bool IsOpenableUrl(const char* text)
{
    if (!text || !HasOnlyUrlCharacters(text))
        return false;
    if (StartsWithNoCase(text, "mailto:"))
        return !MakeOpenableUrl(text).empty();
    const char* rest = nullptr;
    if (StartsWithNoCase(text, "http://"))
        rest = text + 7;
    else if (StartsWithNoCase(text, "https://"))
        rest = text + 8;
    else
        return false;
    const char* end = rest + std::strcspn(rest, "/?#");
    return IsValidAuthority(rest, end);
}

void COpenUrlFunctionWrapperCommand::Execute()
{
    m_lastResult = false;
    if (!m_string)
        return;
    const char* url = m_string->GetValue();
    const std::string openable = MakeOpenableUrl(url);
    const char* refusal = nullptr;
    if (openable.empty()) {
        refusal = "': refused to open, only http, https and mailto addresses are opened.";
    } else if (!Velk::Platform::TakeUserActivation()) {
        // Said once: a timer that asks again is not answered with a line per tick.
        if (m_notAskedReported)
            return;
        m_notAskedReported = true;
        refusal = "': not opened, a skin opens addresses only in answer to a click or a key.";
    }
    if (refusal) {
        Velk::Core::IMessageLog* log = m_log ? m_log : m_objects ? m_objects->GetMessageLog() : nullptr;
        if (log) {
            Velk::Core::CCharString text("'");
            text.Append(url ? url : "");
            text.Append(refusal);
            log->Log(0, text.GetString(), 0);
        }
        return;
    }
    m_lastResult = Velk::System::ShellOpen(openable.c_str(), nullptr);
}

} // namespace Velk::AppEngine
