#pragma once

#include "core/containers/ICount.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace Velk::Core {

// A power-of-two ring of samples: wrapping is a mask. Setting the count
// rounds up to a power of two and reallocates only when that changes; the
// contents are then undefined and the owner clears them.
template <class T>
class TCircularBuffer : public virtual Velk::Containers::ICount
{
public:
    TCircularBuffer() = default;
    TCircularBuffer(const TCircularBuffer& other)
        : IConstCount(), ICount(), mask(other.mask), position(other.position), length(other.length)
    {
        if (length > 0) {
            samples.reset(new T[size_t(length)]);
            std::memcpy(samples.get(), other.samples.get(), size_t(length) * sizeof(T));
        }
    }
    TCircularBuffer& operator=(const TCircularBuffer& other)
    {
        if (this != &other) {
            TCircularBuffer copy(other);
            samples.swap(copy.samples);
            mask = copy.mask;
            position = copy.position;
            length = copy.length;
        }
        return *this;
    }
    ~TCircularBuffer() override = default;

    int32_t GetCount() const override { return length; }

    void SetCount(int32_t count) override
    {
        const int32_t rounded = RoundUp(count);
        if (rounded == length)
            return;
        samples.reset();
        if (rounded > 0)
            samples.reset(new T[size_t(rounded)]);
        length = rounded;
        mask = rounded > 0 ? rounded - 1 : 0;
    }

    // 0 stays 0, 1 becomes 2, otherwise the next power of two (capped at 2^30).
    static int32_t RoundUp(int32_t count)
    {
        if (count <= 0)
            return 0;
        int32_t n = 2;
        while (n < count && n < (int32_t(1) << 30))
            n <<= 1;
        return n;
    }

    void Zero()
    {
        if (length > 0)
            std::memset(samples.get(), 0, size_t(length) * sizeof(T));
    }

    std::unique_ptr<T[]> samples;
    int32_t mask = 0;
    int32_t position = 0;
    int32_t length = 0;
};

} // namespace Velk::Core
