#include "fuzz/FuzzSupport.h"

#include "core/serialization/CDataBuffer.h"

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/tree.h>

#include <dlfcn.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>

// The fuzz build compiles UBSan's checks recoverable: a report stops the run
// (and so leaves its input) instead of scrolling by. The options of the
// environment still come after these.
extern "C" __attribute__((visibility("default"), used)) const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

namespace VelkFuzz {

bool IsWellFormedXml(const std::string& text)
{
    xmlDoc* doc = xmlReadMemory(text.data(), int(text.size()), nullptr, nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    xmlFreeDoc(doc);
    return doc != nullptr;
}

bool IsPlainXml(const std::string& text)
{
    int messages = 0;
    xmlSetStructuredErrorFunc(&messages, [](void* count, xmlErrorPtr) { ++*static_cast<int*>(count); });
    xmlDoc* doc = xmlReadMemory(text.data(), int(text.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    bool plain = doc && messages == 0;
    if (plain && doc->intSubset) {
        const xmlDtd* dtd = doc->intSubset;
        plain = !dtd->ExternalID && !dtd->SystemID;
        bool entities = false;
        for (const xmlNode* node = dtd->children; plain && node; node = node->next) {
            if (node->type == XML_ENTITY_DECL) {
                const auto* entity = reinterpret_cast<const xmlEntity*>(node);
                plain = entity->etype == XML_INTERNAL_GENERAL_ENTITY;
                entities = true;
            } else if (node->type == XML_ATTRIBUTE_DECL) {
                plain = !entities;
            }
        }
    }
    xmlFreeDoc(doc);
    return plain;
}

void PinModules(const std::string& folder)
{
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".so")
            dlopen(it->path().c_str(), RTLD_NOW | RTLD_NODELETE);
}

namespace {

constexpr char kFailedCheck[] = "AngelScript: internal check failed";

// The standard error's writes, passed on to its descriptor whole; the tail
// of the last one is kept so that a line written in pieces is seen too.
ssize_t WriteStandardError(void*, const char* text, size_t size)
{
    static std::mutex lock;
    static std::string tail;
    const std::lock_guard<std::mutex> hold(lock);
    for (size_t done = 0; done < size;) {
        const ssize_t written = ::write(STDERR_FILENO, text + done, size - done);
        if (written <= 0)
            break;
        done += size_t(written);
    }
    tail.append(text, size);
    if (tail.find(kFailedCheck) != std::string::npos) {
        static const char stop[] = "property broken: the script library failed an internal check\n";
        (void)!::write(STDERR_FILENO, stop, sizeof stop - 1);
        std::abort();
    }
    if (tail.size() > sizeof kFailedCheck)
        tail.erase(0, tail.size() - sizeof kFailedCheck);
    return ssize_t(size);
}

} // namespace

void StopOnScriptLibraryFailedChecks()
{
    static const bool watched = [] {
        cookie_io_functions_t calls {};
        calls.write = &WriteStandardError;
        FILE* watcher = fopencookie(nullptr, "w", calls);
        if (!watcher)
            return false;
        setvbuf(watcher, nullptr, _IONBF, 0);
        std::fflush(stderr);
        stderr = watcher;
        return true;
    }();
    FUZZ_CHECK(watched);
}

namespace {

using Velk::Serialization::CDataBuffer;

std::string TextOf(const CDataBuffer& b)
{
    char* text = nullptr;
    b.GetString(&text);
    const std::unique_ptr<char[]> owned(text);
    return text ? text : "";
}

std::vector<uint8_t> BytesOf(const CDataBuffer& b)
{
    unsigned size = 0;
    b.GetBytesInto(nullptr, &size);
    std::vector<uint8_t> bytes(size);
    if (size)
        b.GetBytesInto(bytes.data(), &size);
    return bytes;
}

template <class T, class Get>
bool SameRead(const CDataBuffer& a, const CDataBuffer& b, Get get)
{
    T x{}, y{};
    const bool readA = (a.*get)(x), readB = (b.*get)(y);
    return readA == readB && (!readA || SameNumber(double(x), double(y)));
}

bool SameValue(const CDataBuffer& a, const CDataBuffer& b)
{
    if (a.GetType() != b.GetType())
        return false;
    using namespace Velk::Serialization;
    switch (a.GetType()) {
    case kDataTypeObject: {
        const CMemDataObject* x = a.GetNestedObject();
        const CMemDataObject* y = b.GetNestedObject();
        return (x == nullptr) == (y == nullptr) && (!x || SameValues(*x, *y));
    }
    case kDataTypeBool: return SameRead<bool>(a, b, &CDataBuffer::GetBool);
    case kDataTypeInt32: return SameRead<int>(a, b, &CDataBuffer::GetInt);
    case kDataTypeInt64: return SameRead<int64_t>(a, b, &CDataBuffer::GetInt64);
    case kDataTypeFloat32: return SameRead<float>(a, b, &CDataBuffer::GetFloat);
    case kDataTypeFloat64: return SameRead<double>(a, b, &CDataBuffer::GetDouble);
    case kDataTypeString: return TextOf(a) == TextOf(b);
    case kDataTypeBytes: return BytesOf(a) == BytesOf(b);
    default: return true;
    }
}

} // namespace

bool SameValues(const Velk::Serialization::CMemDataObject& a, const Velk::Serialization::CMemDataObject& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (const auto& entry : a.GetMap()) {
        const CDataBuffer* other = b.Find(entry.first);
        if (!other || !SameValue(*entry.second, *other))
            return false;
    }
    return true;
}

} // namespace VelkFuzz
