// DrawTextW: lines, word breaks, tabs, prefixes and alignment in a DC's font.
#include "platform/win32/internal/Controls.h"

#include <cairo.h>

#include <algorithm>
#include <vector>

using namespace Velk::Platform::Detail;

namespace {

int Width(HDC dc, const std::u16string& text)
{
    SIZE size{0, 0};
    if (!text.empty())
        GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    return size.cx;
}

std::u16string ExpandTabs(const std::u16string& text)
{
    std::u16string out;
    for (char16_t c : text) {
        if (c != u'\t') {
            out += c;
            continue;
        }
        const size_t column =
            out.size() - (out.find_last_of(u'\n') == std::u16string::npos ? 0 : out.find_last_of(u'\n') + 1);
        out.append(8 - column % 8, u' ');
    }
    return out;
}

std::vector<std::u16string> Paragraphs(const std::u16string& text)
{
    std::vector<std::u16string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

// Breaks a paragraph between words so that each line fits the width (a
// word wider than the width keeps a line of its own).
void Wrap(HDC dc, const std::u16string& paragraph, int width, std::vector<std::u16string>& out)
{
    if (paragraph.empty() || Width(dc, paragraph) <= width) {
        out.push_back(paragraph);
        return;
    }
    std::u16string line;
    size_t i = 0;
    while (i < paragraph.size()) {
        size_t end = paragraph.find(u' ', i);
        if (end == std::u16string::npos)
            end = paragraph.size();
        const std::u16string word = paragraph.substr(i, end - i);
        const std::u16string candidate = line.empty() ? word : line + u' ' + word;
        if (!line.empty() && Width(dc, candidate) > width) {
            out.push_back(line);
            line = word;
        } else {
            line = candidate;
        }
        i = end + 1;
    }
    out.push_back(line);
}

} // namespace

int DrawTextW(HDC dc, const WCHAR* text, int length, RECT* rect, UINT format)
{
    if (!dc || !rect || (!text && length != 0))
        return 0;
    std::u16string value = length < 0 ? std::u16string(text) : std::u16string(text, size_t(length));
    if (!(format & DT_NOPREFIX))
        value = StripPrefixes(value);
    if (format & DT_EXPANDTABS)
        value = ExpandTabs(value);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    const int lineHeight = std::max<int>(tm.tmHeight, 1);
    std::vector<std::u16string> lines;
    if (format & DT_SINGLELINE) {
        for (char16_t& c : value)
            if (c == u'\r' || c == u'\n')
                c = u' ';
        lines.push_back(value);
    } else {
        for (const std::u16string& p : Paragraphs(value)) {
            if (format & DT_WORDBREAK)
                Wrap(dc, p, rect->right - rect->left, lines);
            else
                lines.push_back(p);
        }
    }
    const int height = int(lines.size()) * lineHeight;
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const std::u16string& line : lines)
            widest = std::max(widest, Width(dc, line));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }
    int y = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineHeight;
    }
    const int saved = SaveDC(dc);
    if (!(format & DT_NOCLIP))
        IntersectClipRect(dc, rect->left, rect->top, rect->right, rect->bottom);
    for (const std::u16string& line : lines) {
        int x = rect->left;
        if (format & (DT_CENTER | DT_RIGHT)) {
            const int w = Width(dc, line);
            x = (format & DT_CENTER) ? rect->left + (rect->right - rect->left - w) / 2 : rect->right - w;
        }
        if (!line.empty())
            TextOutW(dc, x, y, line.c_str(), int(line.size()));
        y += lineHeight;
    }
    RestoreDC(dc, saved);
    return height;
}

BOOL DrawFocusRect(HDC dc, const RECT* rect)
{
    if (!dc || !rect)
        return FALSE;
    // A dotted frame: every other pixel of the edge.
    WithCairo(dc, [&](cairo_t* cr) {
        for (LONG x = rect->left; x < rect->right; x += 2) {
            cairo_rectangle(cr, x, rect->top, 1, 1);
            cairo_rectangle(cr, x, rect->bottom - 1, 1, 1);
        }
        for (LONG y = rect->top; y < rect->bottom; y += 2) {
            cairo_rectangle(cr, rect->left, y, 1, 1);
            cairo_rectangle(cr, rect->right - 1, y, 1, 1);
        }
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_fill(cr);
    });
    return TRUE;
}
