#pragma once
// What one part of an XML document from anyone may hold, measured on its raw
// bytes before any XML reader builds it. Both readers of content go through
// this scan: the skin reader (Xerces, in its module) builds an attribute whole
// at about a dozen bytes per byte and a comment whole before anything can
// refuse it; tinyxml2 (presets, states, exports, SVG pictures, scripts' XML)
// takes the whole buffer in one call. This file depends on nothing else of
// libvelk: the XML module compiles it in.

#include <cstddef>
#include <string>
#include <string_view>

namespace Velk::Serialization {

// Bytes of one attribute value (or name, or literal of a declaration) in a
// document the skin reader reads (a skin, its includes and sub-skins). Real
// skins stay below a kilobyte; a script or sub-skin written inline in an
// attribute has room here.
constexpr size_t kMaxXmlAttributeBytes = size_t(1) << 20;
// Bytes of one text, comment, CDATA section or processing instruction in such
// a document. Real skins and pictures hold comments of some hundred bytes and
// texts shorter still (scripts live in files or attributes).
constexpr size_t kMaxXmlNodeBytes = size_t(4) << 20;
// Both, in a document read with tinyxml2 (presets, states, settings, exports,
// clipboard data, SVG pictures, scripts' XML), which reads a long value at
// little more than its bytes. The data objects keep binary blocks (a hosted
// plug-in's chunk, audio samples) as one Base64 attribute or text, so this is
// as much as a whole preset or state file may hold, and their writer refuses
// what it would not read back; SVG path data is bounded by its numbers.
constexpr size_t kMaxXmlDataBytes = size_t(16) << 20;

struct SXmlMarkupLimits
{
    // 0: no limit.
    size_t attributeBytes = 0;
    size_t nodeBytes = 0;
};

inline constexpr SXmlMarkupLimits kXmlContentLimits {kMaxXmlAttributeBytes, kMaxXmlNodeBytes};
inline constexpr SXmlMarkupLimits kXmlDataLimits {kMaxXmlDataBytes, kMaxXmlDataBytes};

// The first part of a document longer than its limit.
struct SXmlLongPart
{
    enum EKind
    {
        kAttribute,   // a value (or name) in a start tag
        kDeclaration, // a name or literal of a start tag or declaration
        kText,
        kComment,
        kCData,
        kInstruction,
    };
    EKind kind = kAttribute;
    // Where the markup (or text) that holds it starts, in the view.
    size_t markup = 0;
    // Whether an element started before it.
    bool afterElement = false;
    int line = 1;
    // The element or declaration that holds it (for a node, the last element
    // started before it; empty before the first); names shown cut short.
    std::string element;
    std::string attribute;
    size_t limit = 0;
};

// What a code unit outside ASCII reads as in the view of a wide document.
constexpr char kXmlWideUnit = '\x80';

// The document's bytes as ASCII where it is in a wide encoding (UTF-16 or
// UTF-32, by its byte order mark or its first '<'): one byte per code unit,
// the unit itself when it is ASCII and kXmlWideUnit otherwise, enough to find
// markup. stride: bytes per code unit. A document in a one-byte encoding is
// its own view: nothing is copied; a wide one is copied into storage.
std::string_view XmlAsciiView(const char* data, size_t size, size_t& stride, std::string& storage);

// Finds the first part of the view longer than its limit without building
// any of it (lengths in the view's characters).
bool FindLongXmlPart(std::string_view view, const SXmlMarkupLimits& limits, SXmlLongPart& found);

// Whether the first bytes of a document (whole code units) already hold a
// part longer than its limit: the whole document then has that same part
// first, so a reader can stop reading there.
bool HasLongXmlPart(std::string_view beginning, const SXmlMarkupLimits& limits);

// "attribute 'v' of <B> is longer than 1048576 bytes", "a comment after <B>
// is longer than ..."; no line, no file.
std::string DescribeLongXmlPart(const SXmlLongPart& part);

// The scan of one document in any encoding, with its refusal as a message
// naming line, part and document: "name: line 3: attribute 'v' of <B> is
// longer than 1048576 bytes; the document is not read". False when a part is
// too long.
bool CheckXmlMarkup(const char* data, size_t size, const SXmlMarkupLimits& limits, const char* name,
                    std::string* refusal);

} // namespace Velk::Serialization
