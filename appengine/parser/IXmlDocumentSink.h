#pragma once
// What the XML reading module tells of one document. The module is a library
// of its own, opened with the first document read (XmlDocumentReader.h), so
// these interfaces are all it shares with libvelk: no symbol crosses.

#include <cstddef>

namespace Velk::AppEngine {

// The line the reader is at, valid during the calls of one document.
class IXmlLineSource
{
public:
    virtual int GetLineNumber() const = 0;

protected:
    ~IXmlLineSource() = default;
};

class IXmlDocumentSink
{
public:
    // Names and values are UTF-8; attributes holds count name/value pairs
    // (attributes[2 * i] the name, attributes[2 * i + 1] the value).
    virtual void OnXmlStart(const char* name, const char* const* attributes, size_t count) = 0;
    virtual void OnXmlEnd(const char* name) = 0;
    // kind: 0 warning, 1 error, 2 fatal error.
    virtual void OnXmlMessage(int kind, int line, const char* message) = 0;
    // Null once the document is done.
    virtual void SetLineSource(const IXmlLineSource* lines) = 0;

protected:
    ~IXmlDocumentSink() = default;
};

// The module's one entry point, found by this name.
enum EXmlReadResult : int
{
    kXmlReadCompleted = 0,
    kXmlReadOutOfMemory = 1,
    kXmlReadInternalError = 2,
};

// What one document may expand to: entity references followed (nested ones
// counted), and bytes of text that entities and attribute defaults put in
// beyond the document's own size.
struct SXmlReadLimits
{
    unsigned entityExpansions = 0;
    size_t expandedText = 0;
    // Elements open inside one another; the first one deeper ends the
    // document, with a fatal error, before it is handed on. 0: no limit.
    size_t elementDepth = 0;
    // Bytes of one attribute value (or name, or literal of a declaration),
    // measured before the reader builds it: the document ends before the
    // element that holds a longer one, with a fatal error. 0: no limit.
    size_t attributeBytes = 0;
    // Bytes of one text, comment, CDATA section or processing instruction,
    // measured the same way. 0: no limit.
    size_t nodeBytes = 0;
};

// Reads the document held in data (size bytes, in any encoding the document
// declares); name is what messages call it. expandedText receives the bytes
// of attribute text beyond the document's size that entities and defaults
// put in. Going past a limit is a fatal error of the document.
using XmlReadDocumentFunction = int (*)(const char* data, size_t size, const char* name, const SXmlReadLimits* limits,
                                        size_t* expandedText, IXmlDocumentSink* sink);
inline constexpr const char* kXmlReadDocumentSymbol = "VelkXmlReadDocument";
inline constexpr const char* kXmlModuleFileName = "libvelk-xml.so";

} // namespace Velk::AppEngine
