#pragma once

// Scanners for the value syntaxes of SVG attributes: numbers, lengths,
// colours and transform lists. Every scanner refuses what it cannot read and
// never reads past the end it is given.

#include <cairo.h>

#include <cstdint>
#include <string_view>

namespace Velk::Graphics::SVG::Detail {

inline bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view Trim(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

void SkipSpaces(const char*& p, const char* end);
// Whitespace, at most one comma, whitespace.
void SkipCommaSpaces(const char*& p, const char* end);

// One number of the SVG grammar; finite values only. On failure p is kept.
bool ScanNumber(const char*& p, const char* end, double& value);
// The whole text (spaces around allowed) is one number.
bool ParseNumber(std::string_view text, double& value);

enum class EUnit : uint8_t
{
    None,
    Px,
    Pt,
    Pc,
    Mm,
    Cm,
    In,
    Percent,
    Em,
    Ex,
};

struct CLength
{
    double value = 0.0;
    EUnit unit = EUnit::None;
};

bool ScanLength(const char*& p, const char* end, CLength& length);
bool ParseLength(std::string_view text, CLength& length);
// A unit name alone ("px", "mm", ...); anything else is None.
EUnit UnitFromName(std::string_view name);

// Pixels of a length: absolute units at dpi, em and ex on the font size,
// percentages of percentBase.
double ToPixels(const CLength& length, double dpi, double fontSize, double percentBase);

// A colour as 0xAABBGGRR. currentColor sets isCurrent and leaves color as it is.
bool ParseColor(std::string_view text, uint32_t& color, bool& isCurrent);
bool FindNamedColor(std::string_view name, uint32_t& rgb);

// A transform list; false (and m untouched) when any part of it is invalid.
bool ParseTransform(std::string_view text, cairo_matrix_t& m);

} // namespace Velk::Graphics::SVG::Detail
