#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>

namespace Velk::Serialization {

// A random seed per process, so that names crafted to collide in one process do not in
// another and cannot make a table quadratic. Read once, on first use: a table filled during
// static initialisation hashes as every later use does. Nothing stored depends on it.
inline uint64_t NameHashSeed()
{
    static const uint64_t seed = []() -> uint64_t {
        try {
            std::random_device device;
            return (uint64_t(device()) << 32) ^ device();
        } catch (...) {
            // No entropy source: the address of the seed differs per process under ASLR.
            static const char anchor = 0;
            return uint64_t(reinterpret_cast<uintptr_t>(&anchor)) * 0xD6E8FEB86659FD93ull;
        }
    }();
    return seed;
}

// Hash of a name's `n` bytes under a seed, eight at a time: a byte-serial hash costs a multiply's
// latency per character, which dominated the import of short names.
inline uint32_t HashNameBytes(const char* p, size_t n, uint64_t seed)
{
    const uint64_t k = 0x9E3779B97F4A7C15ull;
    uint64_t h = k ^ seed ^ n;
    auto mix = [k](uint64_t a, uint64_t w) {
        a = (a ^ w) * k;
        return a ^ (a >> 29);
    };
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = mix(h, w);
    }
    if (n >= 4) {
        // Two overlapping 32-bit reads cover the rest.
        uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        h = mix(h, (uint64_t(a) << 32) | b);
    } else if (n > 0) {
        const auto byte = [p](size_t i) { return uint64_t(static_cast<unsigned char>(p[i])); };
        h = mix(h, (byte(0) << 16) | (byte(n / 2) << 8) | byte(n - 1));
    }
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    return uint32_t(h >> 32);
}

inline uint32_t HashNameBytes(const char* p, size_t n) { return HashNameBytes(p, n, NameHashSeed()); }

// The hash of a name and its length, reading at most `limit` bytes; *terminated tells
// whether a NUL ended it within them. The NUL of a short name is found a word at a time:
// a call of memchr costs more than the whole scan.
inline uint32_t HashName(const char* name, size_t limit, size_t* length, bool* terminated,
                         uint64_t seed = NameHashSeed())
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    size_t n = 0;
    for (; limit - n >= 8 && n < 64; n += 8) {
        uint64_t w;
        std::memcpy(&w, name + n, 8);
        // The lowest marked byte is the first NUL (borrows only mark bytes above one).
        if (const uint64_t zero = (w - kOnes) & ~w & (kOnes << 7)) {
            n += size_t(std::countr_zero(zero)) / 8;
            *terminated = true;
            *length = n;
            return HashNameBytes(name, n, seed);
        }
    }
    const void* end = std::memchr(name + n, 0, limit - n);
    *terminated = end != nullptr;
    *length = end ? size_t(static_cast<const char*>(end) - name) : limit;
    return HashNameBytes(name, *length, seed);
}

inline uint32_t HashName(const char* name, size_t* length)
{
    *length = std::strlen(name);
    return HashNameBytes(name, *length);
}

} // namespace Velk::Serialization
