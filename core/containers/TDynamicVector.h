#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

namespace Velk::Core {

// Grows to exactly what is needed (at least capacity + step); shrinks to the
// exact need once it is more than one step below the capacity.
class CStepGrowthStrategy
{
public:
    int32_t step = 1;

    int32_t ComputeCapacity(int32_t capacity, int32_t needed) const
    {
        if (needed > capacity)
            return int32_t(std::min<int64_t>(std::max<int64_t>(needed, int64_t(capacity) + step), INT32_MAX));
        // Nothing needed releases the buffer, whatever its size.
        if (needed == 0 || int64_t(needed) < int64_t(capacity) - step)
            return needed;
        return capacity;
    }
};

// The string's policy: grow by half, multiples of 4, shrink below two thirds.
class CExpGrowthStrategy
{
public:
    static int32_t RoundUp4(int64_t n)
    {
        const int64_t r = (n + 3) / 4 * 4;
        return r > INT32_MAX ? INT32_MAX - 3 : int32_t(r);
    }

    int32_t ComputeCapacity(int32_t capacity, int32_t needed) const
    {
        if (needed > capacity)
            return RoundUp4(std::max<int64_t>(needed, int64_t(capacity) * 3 / 2));
        if (needed >= (2 * int64_t(capacity)) / 3)
            return capacity;
        return needed == 0 ? 0 : RoundUp4(needed);
    }
};

template <class T>
struct TMemoryCopier
{
    static void Copy(T* dst, const T* src, int32_t n)
    {
        static_assert(std::is_trivially_copyable_v<T>, "TMemoryCopier needs trivially copyable elements");
        if (n > 0)
            std::memcpy(dst, src, size_t(n) * sizeof(T));
    }
};

template <class T>
struct TEqualOperatorCopier
{
    static void Copy(T* dst, const T* src, int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            dst[i] = src[i];
    }
};

namespace Detail {
// Element counts are 32-bit; the byte size is computed in size_t and checked
// before anything is allocated.
template <class T>
T* AllocateElements(int32_t n)
{
    if (n <= 0)
        return nullptr;
    if (size_t(n) > std::numeric_limits<size_t>::max() / sizeof(T) || size_t(n) * sizeof(T) > size_t(INT32_MAX))
        throw std::bad_array_new_length();
    return new T[size_t(n)];
}
} // namespace Detail

// Growable array that does not keep its elements when it reallocates: the
// owner refills the content after a resize.
template <class T, class TGrowthStrategy = CStepGrowthStrategy>
class TNCDynamicVector
{
public:
    using ValueType = T;

    T* data = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
    TGrowthStrategy growth;

    explicit TNCDynamicVector(int32_t n = 0)
    {
        if (n > 0) {
            data = Detail::AllocateElements<T>(n);
            count = capacity = n;
        }
    }

    TNCDynamicVector(const TNCDynamicVector&) = delete;
    TNCDynamicVector& operator=(const TNCDynamicVector&) = delete;

    virtual ~TNCDynamicVector()
    {
        delete[] data;
        data = nullptr;
        count = capacity = 0;
    }

    virtual void SetSize(int32_t newCount, bool allowShrink)
    {
        if (newCount < 0)
            newCount = 0;
        const int32_t newCapacity = growth.ComputeCapacity(capacity, newCount);
        if (newCapacity > capacity || (allowShrink && newCapacity < capacity)) {
            // A failed allocation leaves the vector as it was.
            T* fresh = Detail::AllocateElements<T>(newCapacity);
            delete[] data;
            data = fresh;
            capacity = newCapacity;
        }
        count = newCount;
    }

    int32_t GetCount() const { return count; }
    int32_t GetCapacity() const { return capacity; }
    T* GetData() { return data; }
    const T* GetData() const { return data; }
    T& operator[](int32_t i) { return data[i]; }
    const T& operator[](int32_t i) const { return data[i]; }
    T* begin() { return data; }
    T* end() { return data + count; }
    const T* begin() const { return data; }
    const T* end() const { return data + count; }

protected:
    // Moves the buffer to one of newCapacity elements, keeping the first
    // min(newCapacity, keep) elements. An exception while constructing the new
    // buffer leaves the old one in place.
    template <class TCopier>
    void Reallocate(int32_t newCapacity, int32_t keep)
    {
        T* fresh = Detail::AllocateElements<T>(newCapacity);
        const int32_t n = std::min(newCapacity, keep);
        if (fresh && data && n > 0) {
            try {
                TCopier::Copy(fresh, data, n);
            } catch (...) {
                delete[] fresh;
                throw;
            }
        }
        delete[] data;
        data = fresh;
        capacity = newCapacity;
    }
};

// Growable array that keeps its elements across reallocation, copying them
// with the copy policy.
template <class T, class TGrowthStrategy = CStepGrowthStrategy, class TCopier = TEqualOperatorCopier<T>>
class TDynamicVector : public TNCDynamicVector<T, TGrowthStrategy>
{
    using Base = TNCDynamicVector<T, TGrowthStrategy>;

public:
    explicit TDynamicVector(int32_t n = 0, const T* values = nullptr)
        : Base(n)
    {
        if (values && n > 0)
            TCopier::Copy(this->data, values, n);
    }

    TDynamicVector(const TDynamicVector& other)
        : Base(other.count)
    {
        if (other.count > 0)
            TCopier::Copy(this->data, other.data, other.count);
    }

    TDynamicVector& operator=(const TDynamicVector& other)
    {
        if (this != &other) {
            this->SetSize(other.count, true);
            if (other.count > 0)
                TCopier::Copy(this->data, other.data, other.count);
        }
        return *this;
    }

    void SetSize(int32_t newCount, bool allowShrink) override
    {
        if (newCount < 0)
            newCount = 0;
        const int32_t newCapacity = this->growth.ComputeCapacity(this->capacity, newCount);
        if (newCapacity > this->capacity || (allowShrink && newCapacity < this->capacity))
            this->template Reallocate<TCopier>(newCapacity, this->count); // leaves the vector as it was on failure
        this->count = newCount;
    }

    // Sets the size without keeping the elements (whole rewrites).
    void SetSizeNoCopy(int32_t newCount, bool allowShrink) { Base::SetSize(newCount, allowShrink); }
};

} // namespace Velk::Core
