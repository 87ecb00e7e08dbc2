#include "script/engine/LinearSearch.h"

#include <algorithm>
#include <array>

namespace Velk::AngelScriptEngine::LinearSearch {

namespace {

// Byte i of a text, read from its start or from its end.
struct CForward
{
    const unsigned char* start;
    unsigned char operator[](size_t i) const { return start[i]; }
};

struct CBackward
{
    const unsigned char* end;
    unsigned char operator[](size_t i) const { return *(end - 1 - i); }
};

CForward Forward(std::string_view text)
{
    return {reinterpret_cast<const unsigned char*>(text.data())};
}

CBackward Backward(std::string_view text)
{
    return {reinterpret_cast<const unsigned char*>(text.data()) + text.size()};
}

// The maximal suffix of pattern for the byte order (or its reverse): its
// start minus one (npos for the whole pattern) and its period.
template <class TText>
void MaximalSuffix(const TText& pattern, size_t length, bool reverse, size_t& before, size_t& period)
{
    size_t i = npos; // wraps to 0 when one is added
    size_t j = 0;
    size_t k = 1;
    period = 1;
    while (j + k < length) {
        const unsigned char a = pattern[i + k];
        const unsigned char b = pattern[j + k];
        if (a == b) {
            if (k == period) {
                j += period;
                k = 1;
            } else {
                ++k;
            }
        } else if (reverse ? a < b : a > b) {
            j += k;
            k = 1;
            period = j - i;
        } else {
            i = j++;
            k = period = 1;
        }
    }
    before = i;
}

// The first place of a non-empty pattern in text, by the two-way matching
// of Crochemore and Perrin (each byte of the text is looked at a bounded
// number of times), with a skip by the last byte of the window.
template <class TText>
size_t TwoWay(const TText& text, size_t textLength, const TText& pattern, size_t length)
{
    size_t split = 0;
    size_t period = 0;
    MaximalSuffix(pattern, length, false, split, period);
    size_t otherSplit = 0;
    size_t otherPeriod = 0;
    MaximalSuffix(pattern, length, true, otherSplit, otherPeriod);
    if (otherSplit + 1 > split + 1) {
        split = otherSplit;
        period = otherPeriod;
    }
    bool periodic = true;
    for (size_t i = 0; i < split + 1; ++i) {
        if (pattern[i] != pattern[i + period]) {
            periodic = false;
            break;
        }
    }
    size_t kept = 0;
    if (periodic)
        kept = length - period;
    else
        period = std::max(split + 1, length - split - 1) + 1;

    // One past the last place of each byte in the pattern (0: nowhere).
    std::array<size_t, 256> last {};
    for (size_t i = 0; i < length; ++i)
        last[pattern[i]] = i + 1;

    size_t memory = 0;
    size_t at = 0;
    while (at + length <= textLength) {
        if (const size_t shift = length - last[text[at + length - 1]]; shift != 0) {
            at += std::max(shift, memory);
            memory = 0;
            continue;
        }
        size_t k = std::max(split + 1, memory);
        while (k < length && pattern[k] == text[at + k])
            ++k;
        if (k < length) {
            at += k - split;
            memory = 0;
            continue;
        }
        k = split + 1;
        while (k > memory && pattern[k - 1] == text[at + k - 1])
            --k;
        if (k <= memory)
            return at;
        at += period;
        memory = kept;
    }
    return npos;
}

class CByteSet
{
public:
    explicit CByteSet(std::string_view set)
    {
        for (const char c : set)
            m_has[static_cast<unsigned char>(c)] = true;
    }
    bool Has(char c) const { return m_has[static_cast<unsigned char>(c)]; }

private:
    std::array<bool, 256> m_has {};
};

} // namespace

size_t Find(std::string_view text, std::string_view pattern, size_t from)
{
    if (pattern.empty())
        return from <= text.size() ? from : npos;
    if (from >= text.size() || text.size() - from < pattern.size())
        return npos;
    const std::string_view rest = text.substr(from);
    const size_t at = TwoWay(Forward(rest), rest.size(), Forward(pattern), pattern.size());
    return at == npos ? npos : from + at;
}

size_t FindLast(std::string_view text, std::string_view pattern, size_t from)
{
    if (pattern.size() > text.size())
        return npos;
    const size_t latest = std::min(text.size() - pattern.size(), from);
    if (pattern.empty())
        return latest;
    // The first place in the text read backwards from the end of the last
    // window that may match.
    const std::string_view window = text.substr(0, latest + pattern.size());
    const size_t at = TwoWay(Backward(window), window.size(), Backward(pattern), pattern.size());
    return at == npos ? npos : window.size() - at - pattern.size();
}

size_t FindFirstOf(std::string_view text, std::string_view set, size_t from)
{
    if (set.empty())
        return npos;
    const CByteSet bytes(set);
    for (size_t i = from; i < text.size(); ++i) {
        if (bytes.Has(text[i]))
            return i;
    }
    return npos;
}

size_t FindFirstNotOf(std::string_view text, std::string_view set, size_t from)
{
    const CByteSet bytes(set);
    for (size_t i = from; i < text.size(); ++i) {
        if (!bytes.Has(text[i]))
            return i;
    }
    return npos;
}

size_t FindLastOf(std::string_view text, std::string_view set, size_t from)
{
    if (text.empty() || set.empty())
        return npos;
    const CByteSet bytes(set);
    for (size_t i = std::min(from, text.size() - 1) + 1; i-- > 0;) {
        if (bytes.Has(text[i]))
            return i;
    }
    return npos;
}

size_t FindLastNotOf(std::string_view text, std::string_view set, size_t from)
{
    if (text.empty())
        return npos;
    const CByteSet bytes(set);
    for (size_t i = std::min(from, text.size() - 1) + 1; i-- > 0;) {
        if (!bytes.Has(text[i]))
            return i;
    }
    return npos;
}

} // namespace Velk::AngelScriptEngine::LinearSearch
