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

// The name hash works on little-endian words: the tail word of a name is the same value
// whether read from a word that runs on past the name or assembled from its bytes.
static_assert(std::endian::native == std::endian::little);

namespace NameHashDetail {

constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;

inline uint64_t Start(uint64_t seed) { return kMultiplier ^ seed; }

// Folds in one whole word of the name.
inline uint64_t Mix(uint64_t h, uint64_t w)
{
    h = (h ^ w) * kMultiplier;
    return h ^ (h >> 29);
}

// Folds in the last 0-7 bytes (as a word, zero above them) and the length.
inline uint32_t Finish(uint64_t h, uint64_t tail, size_t n)
{
    h = (h ^ tail ^ (uint64_t(n) << 56)) * kMultiplier;
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    return uint32_t(h >> 32);
}

// Continues over `n` bytes of which none has been folded in yet, `total` in the name.
inline uint32_t Continue(uint64_t h, const char* p, size_t n, size_t total)
{
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = Mix(h, w);
    }
    uint64_t tail = 0;
    if (n >= 4) {
        // Two overlapping 32-bit reads cover the rest.
        uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        tail = uint64_t(a) | (uint64_t(b) << (8 * (n - 4)));
    } else if (n > 0) {
        const auto byte = [p](size_t i) { return uint64_t(static_cast<unsigned char>(p[i])); };
        tail = byte(0) | (byte(n / 2) << (8 * (n / 2))) | (byte(n - 1) << (8 * (n - 1)));
    }
    return Finish(h, tail, total);
}

} // namespace NameHashDetail

// Hash of a name's `n` bytes under a seed, eight at a time: a byte-serial hash costs a
// multiply's latency per character, which dominated the import of short names.
inline uint32_t HashNameBytes(const char* p, size_t n, uint64_t seed)
{
    return NameHashDetail::Continue(NameHashDetail::Start(seed), p, n, n);
}

inline uint32_t HashNameBytes(const char* p, size_t n) { return HashNameBytes(p, n, NameHashSeed()); }

// The hash of a name and its length, reading at most `limit` bytes; *terminated tells
// whether a NUL ended it within them. A short name is hashed as its NUL is looked for, a
// word at a time: a call of memchr costs more than the whole scan. A loop over many names
// reads the seed once and passes it.
inline uint32_t HashName(const char* name, size_t limit, size_t* length, bool* terminated,
                         uint64_t seed = NameHashSeed())
{
    using namespace NameHashDetail;
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    uint64_t h = Start(seed);
    size_t n = 0;
    for (; limit - n >= 8 && n < 64; n += 8) {
        uint64_t w;
        std::memcpy(&w, name + n, 8);
        // The lowest marked byte is the first NUL (borrows only mark bytes above one).
        if (const uint64_t zero = (w - kOnes) & ~w & (kOnes << 7)) {
            const size_t bytes = size_t(std::countr_zero(zero)) / 8;
            n += bytes;
            *terminated = true;
            *length = n;
            return Finish(h, w & ((uint64_t(1) << (8 * bytes)) - 1), n);
        }
        h = Mix(h, w);
    }
    const void* end = std::memchr(name + n, 0, limit - n);
    *terminated = end != nullptr;
    *length = end ? size_t(static_cast<const char*>(end) - name) : limit;
    return Continue(h, name + n, *length - n, *length);
}

inline uint32_t HashName(const char* name, size_t* length)
{
    *length = std::strlen(name);
    return HashNameBytes(name, *length);
}

} // namespace Velk::Serialization
