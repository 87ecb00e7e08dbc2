#include "core/serialization/XmlMarkupScan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace Velk::Serialization {

namespace {

// A name as a message shows it: a long one is cut short.
std::string Shown(std::string_view name)
{
    constexpr size_t kShown = 64;
    return name.size() > kShown ? std::string(name.substr(0, kShown)) + "..." : std::string(name);
}

bool IsNameChar(char c)
{
    return !(c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '=' || c == '"' || c == '\'' || c == '<' ||
             c == '>' || c == '/');
}

} // namespace

std::string_view XmlAsciiView(const char* data, size_t size, size_t& strideOut, std::string& storage)
{
    const auto byte = [&](size_t i) { return i < size ? static_cast<unsigned char>(data[i]) : 0x100u; };
    size_t stride = 1;
    size_t offset = 0;
    if ((byte(0) == 0xFF && byte(1) == 0xFE && byte(2) == 0 && byte(3) == 0) || (byte(0) == '<' && byte(1) == 0 && byte(2) == 0))
        stride = 4;
    else if ((byte(0) == 0 && byte(1) == 0 && byte(2) == 0xFE && byte(3) == 0xFF) || (byte(0) == 0 && byte(1) == 0 && byte(3) == '<'))
        stride = 4, offset = 3;
    else if ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == '<' && byte(1) == 0))
        stride = 2;
    else if ((byte(0) == 0xFE && byte(1) == 0xFF) || (byte(0) == 0 && byte(1) == '<'))
        stride = 2, offset = 1;
    strideOut = stride;
    if (stride == 1)
        return std::string_view(data, size);
    // A code unit outside ASCII is no markup, whatever its low byte (U+2122
    // would otherwise read as a quote, U+2026 as an ampersand).
    const bool bigEndian = offset != 0;
    storage.clear();
    storage.reserve(size / stride + 1);
    for (size_t unit = 0; unit + stride <= size; unit += stride) {
        uint32_t value = 0;
        for (size_t b = 0; b < stride; ++b) {
            const uint32_t part = static_cast<unsigned char>(data[unit + b]);
            value |= bigEndian ? part << (8 * (stride - 1 - b)) : part << (8 * b);
        }
        storage.push_back(value < 0x80 ? char(value) : kXmlWideUnit);
    }
    return storage;
}

bool FindLongXmlPart(std::string_view view, const SXmlMarkupLimits& limits, SXmlLongPart& found)
{
    const size_t size = view.size();
    const size_t attributeLimit = limits.attributeBytes ? limits.attributeBytes : size_t(-1);
    const size_t nodeLimit = limits.nodeBytes ? limits.nodeBytes : size_t(-1);
    bool sawElement = false;
    std::string lastElement;
    const auto tell = [&](SXmlLongPart::EKind kind, size_t markup, size_t start, std::string element,
                          std::string attribute, size_t limit) {
        found.kind = kind;
        found.markup = markup;
        found.afterElement = sawElement;
        found.line = 1 + int(std::count(view.begin(), view.begin() + std::ptrdiff_t(start), '\n'));
        found.element = std::move(element);
        found.attribute = Shown(attribute);
        found.limit = limit;
        return true;
    };
    size_t at = 0;
    while (at < size) {
        const size_t open = std::min(view.find('<', at), size);
        // The text up to the next markup (or the document's end).
        if (open - at > nodeLimit)
            return tell(SXmlLongPart::kText, at, at, lastElement, std::string(), nodeLimit);
        if (open + 1 >= size)
            return false;
        // Comments, sections and instructions: their length, unended ones
        // to the document's end.
        bool skipped = false;
        const auto skip = [&](const char* start, const char* end, SXmlLongPart::EKind kind) {
            if (skipped || view.compare(open, std::strlen(start), start) != 0)
                return false;
            skipped = true;
            const size_t body = open + std::strlen(start);
            const size_t close = std::min(view.find(end, body), size);
            at = close == size ? size : close + std::strlen(end);
            return kind != SXmlLongPart::kText && close - body > nodeLimit;
        };
        if (skip("<!--", "-->", SXmlLongPart::kComment))
            return tell(SXmlLongPart::kComment, open, open, lastElement, std::string(), nodeLimit);
        if (skip("<![CDATA[", "]]>", SXmlLongPart::kCData))
            return tell(SXmlLongPart::kCData, open, open, lastElement, std::string(), nodeLimit);
        if (skip("<?", "?>", SXmlLongPart::kInstruction))
            return tell(SXmlLongPart::kInstruction, open, open, lastElement, std::string(), nodeLimit);
        if (skipped)
            continue;
        // A start tag, an end tag or a declaration: its names and quoted
        // values (a lenient reader takes values in an end tag too).
        const bool endTag = view[open + 1] == '/';
        // A declaration ends at its first '>' for tinyxml2, quotes or not;
        // a document type's quoted values run past it for Xerces, so they
        // are measured as that reads them, and what follows that '>' as
        // tinyxml2 reads it. Any other declaration Xerces refuses.
        const bool declaration = view[open + 1] == '!';
        const bool doctype = declaration && view.compare(open, 9, "<!DOCTYPE") == 0;
        const size_t declarationEnd = declaration ? std::min(view.find('>', open), size) : size;
        if (declaration && declarationEnd - open > nodeLimit)
            return tell(SXmlLongPart::kDeclaration, open, open, Shown(view.substr(open + 1, 64)), std::string(),
                        nodeLimit);
        const size_t valueEnd = declaration && !doctype ? declarationEnd : size;
        std::string element;
        std::string attribute;
        size_t i = open + 1;
        at = size;
        while (i < size) {
            const char c = view[i];
            if (c == '>' || c == '<') {
                at = c == '>' ? i + 1 : i;
                break;
            }
            size_t start = i;
            size_t length = 0;
            if (c == '"' || c == '\'') {
                // An unended value runs to the document's end.
                const size_t close = std::min(view.find(c, i + 1), valueEnd);
                ++start;
                length = close - start;
                // A declaration's '>' ends it inside a value too.
                i = close < size && view[close] == c ? close + 1 : close;
            } else if (IsNameChar(c)) {
                while (i < size && IsNameChar(view[i]))
                    ++i;
                length = i - start;
                // A declaration's words are no attribute names.
                const std::string_view word = view.substr(start, std::min<size_t>(length, 65));
                if (element.empty())
                    element = Shown(word);
                else if (element[0] != '!')
                    attribute = length > attributeLimit ? std::string() : std::string(word);
            } else {
                ++i;
            }
            if (length > attributeLimit)
                return tell(attribute.empty() ? SXmlLongPart::kDeclaration : SXmlLongPart::kAttribute, open, start,
                            element, attribute, attributeLimit);
        }
        if (declaration)
            at = std::min(at, std::min(declarationEnd + 1, size));
        if (!declaration && !endTag) {
            sawElement = true;
            lastElement = element;
        }
    }
    return false;
}

bool HasLongXmlPart(std::string_view beginning, const SXmlMarkupLimits& limits)
{
    // Parts before the last one there read as in the whole document. The
    // last is measured to the end of what is there, which may hold part of
    // its closing ("--" of a comment) or cut its name short: it counts only
    // when longer than its limit by more than that, and then the whole
    // document holds it too long, or an earlier part, the same in both.
    constexpr size_t kMargin = 80;
    const auto widened = [](size_t limit) { return limit ? limit + kMargin : 0; };
    size_t stride = 1;
    std::string wide;
    SXmlLongPart part;
    return FindLongXmlPart(XmlAsciiView(beginning.data(), beginning.size(), stride, wide),
                           {widened(limits.attributeBytes), widened(limits.nodeBytes)}, part);
}

std::string DescribeLongXmlPart(const SXmlLongPart& part)
{
    const std::string where = part.element.empty() ? " before the first element" : " after <" + part.element + ">";
    std::string what;
    switch (part.kind) {
    case SXmlLongPart::kAttribute:
        what = "attribute '" + part.attribute + "' of <" + part.element + ">";
        break;
    case SXmlLongPart::kDeclaration:
        what = "a name or value in <" + part.element + ">";
        break;
    case SXmlLongPart::kText:
        what = "a text" + where;
        break;
    case SXmlLongPart::kComment:
        what = "a comment" + where;
        break;
    case SXmlLongPart::kCData:
        what = "a CDATA section" + where;
        break;
    case SXmlLongPart::kInstruction:
        what = "a processing instruction" + where;
        break;
    }
    return what + " is longer than " + std::to_string(part.limit) + " bytes";
}

bool CheckXmlMarkup(const char* data, size_t size, const SXmlMarkupLimits& limits, const char* name,
                    std::string* refusal)
{
    size_t stride = 1;
    std::string wide;
    SXmlLongPart part;
    if (!FindLongXmlPart(XmlAsciiView(data ? data : "", data ? size : 0, stride, wide), limits, part))
        return true;
    if (refusal) {
        *refusal = (name && *name ? std::string(name) + ": " : std::string()) + "line " + std::to_string(part.line) +
                   ": " + DescribeLongXmlPart(part) + "; the document is not read";
    }
    return false;
}

} // namespace Velk::Serialization
