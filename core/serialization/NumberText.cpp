#include "core/serialization/NumberText.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace Velk::Serialization {

namespace {

using u128 = unsigned __int128;

constexpr int kMaxPrecision = 20;
// m * 10^k stays below 2^127 for every 53-bit m while k is at most 22.
constexpr int kMaxScale = 22;

struct CPowersOfTen
{
    u128 p[kMaxScale + 2] = {};
    constexpr CPowersOfTen()
    {
        u128 x = 1;
        for (u128& power : p) {
            power = x;
            x *= 10;
        }
    }
};
constexpr CPowersOfTen kTen;

// floor(m * 2^e * 10^k) and where the rest lies against one half (-1 below, 0 at, 1
// above); false when the exact product does not fit 128 bits.
bool Scale(uint64_t m, int e, int k, u128& whole, int& rest)
{
    if (k < 0 || k > kMaxScale)
        return false;
    const u128 n = u128(m) * kTen.p[k];
    if (e >= 0) {
        if (e > 126 || (n >> (127 - e)) != 0)
            return false;
        whole = n << e;
        rest = -1;
        return true;
    }
    const int q = -e;
    if (q > 127)
        return false;
    whole = n >> q;
    const u128 remainder = n & ((u128(1) << q) - 1);
    const u128 half = u128(1) << (q - 1);
    rest = remainder < half ? -1 : (remainder == half ? 0 : 1);
    return true;
}

// "00" to "99".
struct CDigitPairs
{
    char text[200] = {};
    constexpr CDigitPairs()
    {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = char('0' + i / 10);
            text[2 * i + 1] = char('0' + i % 10);
        }
    }
};
constexpr CDigitPairs kPairs;

// Writes the last n (at most ten) digits of v, with leading zeros, ending at end.
void PutDigits(uint64_t v, int n, char* end)
{
    for (; n >= 2; n -= 2) {
        end -= 2;
        std::memcpy(end, kPairs.text + 2 * (v % 100), 2);
        v /= 100;
    }
    if (n)
        end[-1] = char('0' + v % 10);
}

// Writes the precision digits of d (below 10^precision) into digits.
void Digits(u128 d, int precision, char* digits)
{
    // Ten digits a half: one 128-bit division at most, the rest by 64-bit steps.
    constexpr uint64_t kHalf = 10000000000u;
    uint64_t high, low;
    if ((d >> 64) == 0) {
        high = uint64_t(d) / kHalf;
        low = uint64_t(d) % kHalf;
    } else {
        high = uint64_t(d / kHalf);
        low = uint64_t(d - u128(high) * kHalf);
    }
    if (precision <= 10) {
        PutDigits(low, precision, digits + precision);
        return;
    }
    PutDigits(low, 10, digits + precision);
    PutDigits(high, precision - 10, digits + precision - 10);
}

// The exact conversion of a finite, normal, nonzero value; null where it cannot be done
// in 128 bits. out holds at least 32 bytes.
char* WriteExact(char* out, double value, int precision)
{
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    const int biased = int((bits >> 52) & 0x7FF);
    if (biased == 0 || biased == 0x7FF)
        return nullptr;
    const uint64_t m = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
    const int e = biased - 1075;
    // The decimal exponent X of the value, from floor(log2) * log10(2), then corrected.
    int x = ((biased - 1023) * 78913) >> 18;
    u128 whole = 0;
    int rest = 0;
    for (int attempt = 0;; ++attempt) {
        if (attempt == 3 || !Scale(m, e, precision - 1 - x, whole, rest))
            return nullptr;
        if (whole >= kTen.p[precision])
            ++x;
        else if (whole < kTen.p[precision - 1])
            --x;
        else
            break;
    }
    // Nearest, ties to even, as the general conversion rounds.
    if (rest > 0 || (rest == 0 && (whole & 1)))
        ++whole;
    if (whole == kTen.p[precision]) {
        whole = kTen.p[precision - 1];
        ++x;
    }
    char digits[kMaxPrecision];
    Digits(whole, precision, digits);
    int count = precision; // without the trailing zeros that "%g" drops
    while (count > 1 && digits[count - 1] == '0')
        --count;

    char* p = out;
    if (bits >> 63)
        *p++ = '-';
    if (x < -4 || x >= precision) {
        *p++ = digits[0];
        if (count > 1) {
            *p++ = '.';
            std::memcpy(p, digits + 1, size_t(count - 1));
            p += count - 1;
        }
        *p++ = 'e';
        *p++ = x < 0 ? '-' : '+';
        unsigned magnitude = unsigned(x < 0 ? -x : x);
        if (magnitude >= 100) {
            *p++ = char('0' + magnitude / 100);
            magnitude %= 100;
        }
        *p++ = char('0' + magnitude / 10);
        *p++ = char('0' + magnitude % 10);
    } else if (x >= 0) {
        std::memcpy(p, digits, size_t(x + 1));
        p += x + 1;
        if (count > x + 1) {
            *p++ = '.';
            std::memcpy(p, digits + x + 1, size_t(count - x - 1));
            p += count - x - 1;
        }
    } else {
        *p++ = '0';
        *p++ = '.';
        for (int i = 0; i < -x - 1; ++i)
            *p++ = '0';
        std::memcpy(p, digits, size_t(count));
        p += count;
    }
    return p;
}

} // namespace

char* WriteGeneralNumber(char* first, char* last, double value, int precision)
{
    if (precision >= 1 && precision <= kMaxPrecision && last - first >= 32)
        if (char* end = WriteExact(first, value, precision))
            return end;
    const std::to_chars_result result = std::to_chars(first, last, value, std::chars_format::general, precision);
    return result.ec == std::errc() ? result.ptr : nullptr;
}

} // namespace Velk::Serialization
