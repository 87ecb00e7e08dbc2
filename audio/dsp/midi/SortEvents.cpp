#include "audio/dsp/midi/CMIDIEvent.h"

#include <algorithm>
#include <cstddef>

namespace Velk::Audio::MIDI {
namespace {

using Event = CMIDIEvent;

inline bool Less(const Event& a, const Event& b)
{
    return a.Time() < b.Time();
}

inline void SwapEvents(Event& a, Event& b)
{
    Event t(a);
    a = b;
    b = t;
}

// Reverses [first, last) in place.
void Reverse(Event* first, Event* last)
{
    while (first < last && first < --last)
        SwapEvents(*first++, *last);
}

// Exchanges [first, middle) and [middle, last) in place; returns where the
// first part now starts.
Event* Rotate(Event* first, Event* middle, Event* last)
{
    if (first == middle)
        return last;
    if (middle == last)
        return first;
    Reverse(first, middle);
    Reverse(middle, last);
    Reverse(first, last);
    return first + (last - middle);
}

// First position in [first, last) whose item is not less than value.
Event* FindFirst(Event* first, Event* last, const Event& value)
{
    ptrdiff_t n = last - first;
    while (n > 0) {
        const ptrdiff_t half = n / 2;
        if (Less(first[half], value)) {
            first += half + 1;
            n -= half + 1;
        } else {
            n = half;
        }
    }
    return first;
}

// First position in [first, last) whose item is greater than value.
Event* FindLast(Event* first, Event* last, const Event& value)
{
    ptrdiff_t n = last - first;
    while (n > 0) {
        const ptrdiff_t half = n / 2;
        if (!Less(value, first[half])) {
            first += half + 1;
            n -= half + 1;
        } else {
            n = half;
        }
    }
    return first;
}

// Stable insertion sort for the short first-level ranges.
void InsertionSort(Event* first, Event* last)
{
    for (Event* i = first + 1; i < last; ++i) {
        if (!Less(*i, i[-1]))
            continue;
        Event v(*i);
        Event* j = i;
        do {
            *j = j[-1];
            --j;
        } while (j > first && Less(v, j[-1]));
        *j = v;
    }
}

// Merges A = [first, middle) with B = [middle, last); A is copied into the cache
// (|A| <= cache size). Equal items keep A before B.
void MergeForwardThroughCache(Event* first, Event* middle, Event* last, Event* cache)
{
    const ptrdiff_t na = middle - first;
    for (ptrdiff_t i = 0; i < na; ++i)
        cache[i] = first[i];
    Event* a = cache;
    Event* aEnd = cache + na;
    Event* b = middle;
    Event* out = first;
    while (a < aEnd && b < last) {
        if (Less(*b, *a))
            *out++ = *b++;
        else
            *out++ = *a++;
    }
    while (a < aEnd)
        *out++ = *a++;
}

// Same with B in the cache (|B| <= cache size), merged from the end.
void MergeBackwardThroughCache(Event* first, Event* middle, Event* last, Event* cache)
{
    const ptrdiff_t nb = last - middle;
    for (ptrdiff_t i = 0; i < nb; ++i)
        cache[i] = middle[i];
    Event* a = middle;
    Event* b = cache + nb;
    Event* out = last;
    while (a > first && b > cache) {
        if (Less(b[-1], a[-1]))
            *--out = *--a;
        else
            *--out = *--b;
    }
    while (b > cache)
        *--out = *--b;
}

// Stable merge of two sorted neighbours: through the cache when one side fits,
// otherwise split by binary search, rotate and merge the halves (depth log n).
void Merge(Event* first, Event* middle, Event* last, Event* cache, ptrdiff_t cacheSize)
{
    for (;;) {
        const ptrdiff_t na = middle - first;
        const ptrdiff_t nb = last - middle;
        if (na == 0 || nb == 0)
            return;
        if (!Less(*middle, middle[-1]))
            return; // already in order
        if (Less(last[-1], *first)) {
            Rotate(first, middle, last);
            return;
        }
        if (na <= cacheSize) {
            MergeForwardThroughCache(first, middle, last, cache);
            return;
        }
        if (nb <= cacheSize) {
            MergeBackwardThroughCache(first, middle, last, cache);
            return;
        }
        Event* cutA;
        Event* cutB;
        if (na > nb) {
            cutA = first + na / 2;
            cutB = FindFirst(middle, last, *cutA);
        } else {
            cutB = middle + nb / 2;
            cutA = FindLast(first, middle, *cutB);
        }
        Event* newMiddle = Rotate(cutA, middle, cutB);
        // Recurse on the smaller side, loop on the larger one.
        if ((newMiddle - first) < (last - newMiddle)) {
            Merge(first, cutA, newMiddle, cache, cacheSize);
            first = newMiddle;
            middle = cutB;
        } else {
            Merge(newMiddle, cutB, last, cache, cacheSize);
            last = newMiddle;
            middle = cutA;
        }
    }
}

// Splits the array into D = P/4 ranges of S or S+1 items, level after level.
struct CLevelIterator
{
    size_t size = 0;
    size_t denominator = 1;
    size_t decimal = 0, numerator = 0;
    size_t decimalStep = 0, numeratorStep = 0;

    explicit CLevelIterator(size_t n)
        : size(n)
    {
        size_t p = 1;
        while (p * 2 <= n)
            p *= 2;
        denominator = p / 4;
        decimalStep = n / denominator;
        numeratorStep = n % denominator;
    }
    void Begin() { decimal = numerator = 0; }
    bool Finished() const { return decimal >= size; }
    void NextRange(size_t& start, size_t& end)
    {
        start = decimal;
        decimal += decimalStep;
        numerator += numeratorStep;
        if (numerator >= denominator) {
            numerator -= denominator;
            ++decimal;
        }
        end = decimal;
    }
    bool NextLevel()
    {
        decimalStep += decimalStep;
        numeratorStep += numeratorStep;
        if (numeratorStep >= denominator) {
            numeratorStep -= denominator;
            ++decimalStep;
        }
        return decimalStep < size;
    }
    size_t Length() const { return decimalStep; }
};

template <int K>
void SortWithCache(Event* events, int count)
{
    CLevelIterator it {size_t(count)};
    it.Begin();
    while (!it.Finished()) {
        size_t s, e;
        it.NextRange(s, e);
        InsertionSort(events + s, events + e);
    }
    if (count < 8)
        return;
    Event cache[K];
    while (it.Length() < size_t(count)) {
        it.Begin();
        while (!it.Finished()) {
            size_t aStart, aEnd, bStart, bEnd;
            it.NextRange(aStart, aEnd);
            it.NextRange(bStart, bEnd);
            Merge(events + aStart, events + aEnd, events + bEnd, cache, K);
        }
        if (!it.NextLevel())
            break;
    }
}

} // namespace

void SortEvents(CMIDIEvent* events, int count)
{
    if (!events || count < 2)
        return;
    if (count == 2) {
        if (Less(events[1], events[0]))
            SwapEvents(events[0], events[1]);
        return;
    }
    if (count == 3) {
        if (Less(events[1], events[0]))
            SwapEvents(events[0], events[1]);
        if (Less(events[2], events[1])) {
            SwapEvents(events[1], events[2]);
            if (Less(events[1], events[0]))
                SwapEvents(events[0], events[1]);
        }
        return;
    }
    if (count < 64)
        SortWithCache<64>(events, count);
    else if (count < 256)
        SortWithCache<256>(events, count);
    else
        SortWithCache<512>(events, count);
}

} // namespace Velk::Audio::MIDI
