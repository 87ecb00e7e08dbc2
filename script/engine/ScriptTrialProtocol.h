#pragma once

// What the process and its compile-trial helper (tools/velk-script-check) say
// to each other through a socket: frames of a 4-byte little-endian length and
// a payload of fields. Header-only: the helper does not load the framework.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace Velk::AngelScriptEngine::TrialProtocol {

// The helper's file name, beside the script library.
constexpr const char* kHelperName = "velk-script-check";
// The descriptor the helper talks on.
constexpr int kHelperSocket = 3;
// The most a frame may hold: a module's scripts are bounded well below it.
constexpr uint32_t kMaxFrameBytes = uint32_t(256) << 20;
// The most of the library's messages a reply carries.
constexpr size_t kMaxReplyMessages = size_t(4) << 10;
// What a helper sends once it is ready for requests (its start is its own
// cost, never a text's): a frame of this one byte.
constexpr char kReady = 'R';
// The most of a failed check's text, and of the helper's standard error.
constexpr size_t kMaxReplyDiagnostics = size_t(2) << 10;

// How a request ended in the helper.
enum class EReply : uint8_t
{
    // The compiles ran to their end (their own errors are no fault).
    Finished = 'F',
    // A signal, an assertion or a sanitizer's report ended it.
    Crashed = 'X',
    // Its processor time passed the bound.
    TooSlow = 'S',
    // Memory ran out under the helper's limit.
    OutOfMemory = 'M',
    // The configuration could not be read or the request was malformed:
    // nothing about the text.
    Unusable = 'U',
    // A compile failed one of the library's internal checks (check): the
    // text is not one the process may compile.
    FailedCheck = 'C',
};

struct SFunction
{
    std::string section;
    std::string code;
    int32_t line = 0;
    uint64_t stackLeft = 0;
};

struct SRequest
{
    // The engine's configuration, its number (the engine's declarations as
    // interned) and text; the text is sent only when the helper lacks it.
    uint64_t engine = 0;
    std::string config;
    // The module the compiles see: built from its sections (the builder's
    // record, see CASEngine::AddSection), by number; 0: an empty module. Its
    // text is sent when the helper has not built it.
    uint64_t module = 0;
    bool moduleSent = false;
    std::string moduleText;
    bool build = false;
    uint64_t buildStackLeft = 0;
    std::vector<SFunction> functions;
};

struct SReply
{
    EReply end = EReply::Unusable;
    int32_t signal = 0;
    // The request's processor time, and its part in user code.
    int64_t processorNs = 0;
    int64_t userNs = 0;
    std::string messages;
    // The failed check ("expression (file:line)"), and the start of what the
    // helper wrote on its standard error meanwhile.
    std::string check;
    std::string diagnostics;
};

class CWriter
{
public:
    void U8(uint8_t value) { m_bytes.push_back(char(value)); }
    void U64(uint64_t value)
    {
        for (int i = 0; i < 8; ++i)
            m_bytes.push_back(char(value >> (8 * i)));
    }
    void Text(std::string_view text)
    {
        U64(text.size());
        m_bytes.append(text);
    }
    // The frame: its length, then the payload.
    std::string Frame() const
    {
        std::string frame(4, '\0');
        const auto size = uint32_t(m_bytes.size());
        for (int i = 0; i < 4; ++i)
            frame[size_t(i)] = char(size >> (8 * i));
        return frame + m_bytes;
    }

private:
    std::string m_bytes;
};

class CReader
{
public:
    explicit CReader(std::string_view bytes)
        : m_bytes(bytes)
    {
    }
    bool U8(uint8_t& value)
    {
        if (m_at + 1 > m_bytes.size())
            return m_ok = false;
        value = uint8_t(m_bytes[m_at++]);
        return true;
    }
    bool U64(uint64_t& value)
    {
        if (m_at + 8 > m_bytes.size())
            return m_ok = false;
        value = 0;
        for (int i = 0; i < 8; ++i)
            value |= uint64_t(uint8_t(m_bytes[m_at++])) << (8 * i);
        return true;
    }
    bool Text(std::string& text)
    {
        uint64_t size = 0;
        if (!U64(size) || size > m_bytes.size() - m_at)
            return m_ok = false;
        text.assign(m_bytes.substr(m_at, size_t(size)));
        m_at += size_t(size);
        return true;
    }
    bool Ok() const { return m_ok && m_at == m_bytes.size(); }

private:
    std::string_view m_bytes;
    size_t m_at = 0;
    bool m_ok = true;
};

inline std::string EncodeRequest(const SRequest& request)
{
    CWriter out;
    out.U64(request.engine);
    out.Text(request.config);
    out.U64(request.module);
    out.U8(request.moduleSent ? 1 : 0);
    out.Text(request.moduleText);
    out.U8(request.build ? 1 : 0);
    out.U64(request.buildStackLeft);
    out.U64(request.functions.size());
    for (const SFunction& function : request.functions) {
        out.Text(function.section);
        out.Text(function.code);
        out.U64(uint64_t(uint32_t(function.line)));
        out.U64(function.stackLeft);
    }
    return out.Frame();
}

inline bool DecodeRequest(std::string_view payload, SRequest& request)
{
    CReader in(payload);
    uint8_t build = 0;
    uint8_t sent = 0;
    uint64_t count = 0;
    if (!in.U64(request.engine) || !in.Text(request.config) || !in.U64(request.module) || !in.U8(sent)
        || !in.Text(request.moduleText) || !in.U8(build) || !in.U64(request.buildStackLeft) || !in.U64(count)
        || count > payload.size())
        return false;
    request.build = build != 0;
    request.moduleSent = sent != 0;
    request.functions.resize(size_t(count));
    for (SFunction& function : request.functions) {
        uint64_t line = 0;
        if (!in.Text(function.section) || !in.Text(function.code) || !in.U64(line) || !in.U64(function.stackLeft))
            return false;
        function.line = int32_t(uint32_t(line));
    }
    return in.Ok();
}

inline std::string EncodeReply(const SReply& reply)
{
    CWriter out;
    out.U8(uint8_t(reply.end));
    out.U64(uint64_t(uint32_t(reply.signal)));
    out.U64(uint64_t(reply.processorNs));
    out.U64(uint64_t(reply.userNs));
    out.Text(reply.messages.substr(0, kMaxReplyMessages));
    out.Text(reply.check.substr(0, kMaxReplyDiagnostics));
    out.Text(reply.diagnostics.substr(0, kMaxReplyDiagnostics));
    return out.Frame();
}

inline bool DecodeReply(std::string_view payload, SReply& reply)
{
    CReader in(payload);
    uint8_t end = 0;
    uint64_t signal = 0;
    uint64_t processor = 0;
    uint64_t user = 0;
    if (!in.U8(end) || !in.U64(signal) || !in.U64(processor) || !in.U64(user) || !in.Text(reply.messages)
        || !in.Text(reply.check) || !in.Text(reply.diagnostics) || !in.Ok())
        return false;
    switch (EReply(end)) {
    case EReply::Finished:
    case EReply::Crashed:
    case EReply::TooSlow:
    case EReply::OutOfMemory:
    case EReply::Unusable:
    case EReply::FailedCheck:
        break;
    default:
        return false;
    }
    reply.end = EReply(end);
    reply.signal = int32_t(uint32_t(signal));
    reply.processorNs = int64_t(processor);
    reply.userNs = int64_t(user);
    return true;
}

// The builder's record of a module's sections: "<" name, line offset and text
// (each "size:bytes"), the sections it included meanwhile, ">" and what the
// builder answered, ";". Read back into a tree the helper replays.
struct SSection
{
    std::string name;
    int lineOffset = 0;
    std::string text;
    std::vector<SSection> included;
};

namespace Detail {

inline bool Sized(std::string_view record, size_t& at, std::string& part)
{
    const size_t colon = record.find(':', at);
    if (colon == std::string_view::npos || colon == at || colon - at > 20)
        return false;
    size_t size = 0;
    for (size_t i = at; i < colon; ++i) {
        if (record[i] < '0' || record[i] > '9')
            return false;
        size = size * 10 + size_t(record[i] - '0');
    }
    if (size > record.size() - colon - 1)
        return false;
    part.assign(record.substr(colon + 1, size));
    at = colon + 1 + size;
    return true;
}

// Sections nest as deep as includes may (bounded where they are made): the
// depth here is bounded again so that no record can take the stack.
inline bool ReadSection(std::string_view record, size_t& at, SSection& section, int depth)
{
    if (depth > 64 || at >= record.size() || record[at] != '<')
        return false;
    ++at;
    std::string offset;
    if (!Sized(record, at, section.name) || !Sized(record, at, offset) || !Sized(record, at, section.text))
        return false;
    section.lineOffset = std::atoi(offset.c_str());
    while (at < record.size() && record[at] == '<') {
        section.included.emplace_back();
        if (!ReadSection(record, at, section.included.back(), depth + 1))
            return false;
    }
    if (at >= record.size() || record[at] != '>')
        return false;
    const size_t end = record.find(';', at);
    if (end == std::string_view::npos)
        return false;
    at = end + 1;
    return true;
}

} // namespace Detail

inline bool ReadSections(std::string_view record, std::vector<SSection>& sections)
{
    size_t at = 0;
    while (at < record.size()) {
        sections.emplace_back();
        if (!Detail::ReadSection(record, at, sections.back(), 0))
            return false;
    }
    return true;
}

} // namespace Velk::AngelScriptEngine::TrialProtocol
