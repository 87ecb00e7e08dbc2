#include "appengine/helpers/COpenUrlFunctionWrapperCommand.h"

#include "appengine/access/CSkinAuthority.h"
#include "appengine/factory/ModelLookups.h"
#include "appengine/helpers/CIdentifierWatch.h"
#include "appengine/model/IAppObjectsDictionary.h"
#include "core/containers/CCharString.h"
#include "core/files/FileSystem.h"
#include "core/serialization/IMessageLog.h"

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
// numeric port. No user part: "https://trusted.example@elsewhere.example/"
// goes to elsewhere.example, whatever it reads like.
bool IsValidAuthority(const char* begin, const char* end)
{
    for (const char* p = begin; p < end; ++p)
        if (*p == '@')
            return false;
    const char* host = begin;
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

// One round of "%XX" escapes decoded.
std::string Decoded(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && IsHex(text[i + 1]) && IsHex(text[i + 2])) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Decoded until nothing changes (a mail program may decode more than once);
// false for a text still encoded after a few rounds, or one that decodes to
// control characters.
bool FullyDecoded(const std::string& text, std::string& out)
{
    out = text;
    for (int round = 0; round < 4; ++round) {
        std::string next = Decoded(out);
        if (next == out) {
            for (const char c : out)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                    return false;
            return true;
        }
        out.swap(next);
    }
    return false;
}

// Mail addresses, one or more separated by ',', in the characters addresses
// are commonly written with: nothing that could start another field.
bool IsAddressList(const std::string& text)
{
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (!(std::isalnum(u) || std::strchr(".-_+@,", c) || u >= 0x80))
            return false;
    }
    return true;
}

std::string Encoded(const std::string& text, bool address)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || std::strchr("-._~", c) || (address && (c == '@' || c == ',')))
            out += c;
        else
            out += std::string("%") + kHex[u >> 4] + kHex[u & 15];
    }
    return out;
}

// A mail address keeps only the fields that fill in a message: some mail
// programs read others ("attach=") as files to send. What counts is the
// text as decoded, split at '&' and ';' alike, and what is kept is encoded
// again, so no program finds another field in it. Empty when the address
// itself, decoded, is no list of addresses.
std::string KeepMessageFields(const char* text)
{
    const std::string url = text;
    const size_t query = url.find('?');
    std::string address;
    if (!FullyDecoded(url.substr(7, query == std::string::npos ? std::string::npos : query - 7), address) ||
        !IsAddressList(address))
        return std::string();
    std::string out = url.substr(0, 7) + Encoded(address, true);
    std::string fields;
    if (query == std::string::npos || !FullyDecoded(url.substr(query + 1), fields))
        return out;
    static const char* const kKept[] = {"to", "cc", "bcc", "subject", "body"};
    std::string kept;
    size_t start = 0;
    while (start <= fields.size()) {
        const size_t end = std::min(fields.find_first_of("&;", start), fields.size());
        const std::string field = fields.substr(start, end - start);
        start = end + 1;
        const size_t equals = field.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = field.substr(0, equals);
        const std::string value = field.substr(equals + 1);
        std::string lower = key;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        const bool isAddress = lower == "to" || lower == "cc" || lower == "bcc";
        if (std::find(std::begin(kKept), std::end(kKept), lower) == std::end(kKept) ||
            (isAddress && !IsAddressList(value)))
            continue;
        kept += (kept.empty() ? "" : "&") + key + "=" + Encoded(value, isAddress);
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

COpenUrlFunctionWrapperCommand::COpenUrlFunctionWrapperCommand()
    : m_authority(CSkinAuthority::GetCurrent() ? CSkinAuthority::GetCurrent() : std::make_shared<CSkinAuthority>())
{
}

void COpenUrlFunctionWrapperCommand::Execute()
{
    m_lastResult = false;
    if (!m_string)
        return;
    if (!m_stringId.empty() && m_objects) {
        IConstCaptureStringObject* now =
            FindTypedObject<Velk::DataModel::ModelFaces::IConstString>(*m_objects, m_stringId.c_str(), false);
        if (!now) {
            if (!m_goneReported)
                if (Velk::Core::IMessageLog* log = m_log ? m_log : m_objects->GetMessageLog())
                    log->Log(1, DescribeGoneObject(m_stringId, "OpenUrl").c_str(), 0);
            m_goneReported = true;
            return;
        }
        m_goneReported = false;
        m_string = now;
    }
    const char* url = m_string->GetValue();
    const std::string openable = MakeOpenableUrl(url);
    const char* refusal = nullptr;
    if (openable.empty()) {
        refusal = "': refused to open, only http, https and mailto addresses are opened.";
    } else if (!m_authority->TakeUserOpen()) {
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
