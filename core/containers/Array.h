#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace Velk::Core {

// Where an Array takes its blocks when it is given one.
class IArrayAllocator
{
public:
    virtual void* Allocate(size_t bytes) = 0;
    virtual void Free(void* block) = 0;
    virtual ~IArrayAllocator() {}
};

// Simple growable array. Without an allocator the block comes from array new.
// While the growth flag is 1 the capacity doubles when it runs out, otherwise
// it grows by one element.
template <class T>
class Array
{
public:
    Array() = default;

    Array(const Array& other, IArrayAllocator* allocator = nullptr)
        : m_growth(other.m_growth)
        , m_allocator(allocator)
    {
        if (other.m_count > 0) {
            m_data = AllocateBlock(other.m_count);
            m_capacity = other.m_count;
            for (int32_t i = 0; i < other.m_count; ++i)
                m_data[i] = other.m_data[i];
            m_count = other.m_count;
        }
    }

    Array& operator=(const Array& other)
    {
        if (this != &other) {
            Array copy(other, m_allocator);
            Swap(copy);
        }
        return *this;
    }

    ~Array() { FreeBlock(m_data, m_capacity); }

    int32_t GetCount() const { return m_count; }
    int32_t GetCapacity() const { return m_capacity; }
    int32_t GetGrowth() const { return m_growth; }
    void SetGrowth(int32_t growth) { m_growth = growth; }
    T* GetData() { return m_data; }
    const T* GetData() const { return m_data; }
    T& operator[](int32_t i) { return m_data[i]; }
    const T& operator[](int32_t i) const { return m_data[i]; }

    void Add(const T& value)
    {
        if (m_count == m_capacity)
            Grow(m_growth && m_capacity > 0 ? int64_t(m_capacity) * 2 : int64_t(m_capacity) + 1);
        m_data[m_count++] = value;
    }

    // Empties the array; the block stays for reuse.
    void Clear() { m_count = 0; }

private:
    void Swap(Array& other)
    {
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_count, other.m_count);
        std::swap(m_growth, other.m_growth);
        std::swap(m_data, other.m_data);
        std::swap(m_allocator, other.m_allocator);
    }

    void Grow(int64_t capacity)
    {
        if (capacity > INT32_MAX / int64_t(sizeof(T)))
            throw std::bad_array_new_length();
        T* fresh = AllocateBlock(int32_t(capacity));
        for (int32_t i = 0; i < m_count; ++i)
            fresh[i] = std::move(m_data[i]);
        FreeBlock(m_data, m_capacity);
        m_data = fresh;
        m_capacity = int32_t(capacity);
    }

    T* AllocateBlock(int32_t n)
    {
        if (!m_allocator)
            return new T[size_t(n)];
        void* block = m_allocator->Allocate(size_t(n) * sizeof(T));
        if (!block)
            throw std::bad_alloc();
        T* data = static_cast<T*>(block);
        for (int32_t i = 0; i < n; ++i)
            new (data + i) T();
        return data;
    }

    void FreeBlock(T* data, int32_t n)
    {
        if (!data)
            return;
        if (!m_allocator) {
            delete[] data;
            return;
        }
        for (int32_t i = 0; i < n; ++i)
            data[i].~T();
        m_allocator->Free(data);
    }

    int32_t m_capacity = 0;
    int32_t m_count = 0;
    int32_t m_growth = 1;
    T* m_data = nullptr;
    IArrayAllocator* m_allocator = nullptr;
};

} // namespace Velk::Core
