// The sanitizer build links the library's UBSan check data into a read-only
// segment (cmake/VelkCheckData.ld) so that leak checking does not scan it at every
// exit. A report writes into its check's data, so the pages are made writable again
// before any other initialiser of the library runs.
//
// The libraries are linked at a fixed address, and cmake/VelkCheckRelocations.py
// takes the data's relocations from the loader: loaded there (the loader takes the
// link address as its hint), the data is right as it is and its pages are not
// copied into the process. Loaded anywhere else, the data is relocated here from the
// table the script leaves (packed as DT_RELR is).
#ifdef VELK_CHECK_DATA_SEGMENT
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

extern "C" char __velk_check_data_start[] __attribute__((visibility("hidden")));
extern "C" char __velk_check_data_end[] __attribute__((visibility("hidden")));

// {table address, table size in bytes, data address}, as linked; written by the
// script after linking (zero: the loader relocated the data).
extern "C" __attribute__((visibility("hidden"), used)) const volatile std::uint64_t velkCheckRelocations[3] = {
    0, 0, 0};

namespace {

#ifdef MADV_POPULATE_WRITE
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateWrite = 23;
#endif

[[noreturn]] void Fail(const char* message, std::size_t length)
{
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, length);
    _exit(1);
}

void Relocate(std::uintptr_t bias, const std::uint64_t* entry, const std::uint64_t* end)
{
    constexpr unsigned kBits = 63;
    std::uint64_t* where = nullptr;
    for (; entry != end; ++entry) {
        if ((*entry & 1) == 0) {
            where = reinterpret_cast<std::uint64_t*>(bias + *entry);
            *where++ += bias;
            continue;
        }
        std::uint64_t* word = where;
        for (std::uint64_t bits = *entry >> 1; bits != 0; bits >>= 1, ++word) {
            if (bits & 1)
                *word += bias;
        }
        where += kBits;
    }
}

__attribute__((constructor(101))) void MakeCheckDataWritable()
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(__velk_check_data_start);
    const auto begin = start & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(__velk_check_data_end);
    if (end > begin && mprotect(reinterpret_cast<void*>(begin), end - begin, PROT_READ | PROT_WRITE) != 0) {
        static const char kMessage[] = "cannot make the sanitizer check data writable\n";
        Fail(kMessage, sizeof kMessage - 1);
    }
    const std::uint64_t tableSize = velkCheckRelocations[1];
    const std::uintptr_t bias = start - static_cast<std::uintptr_t>(velkCheckRelocations[2]);
    if (tableSize == 0 || bias == 0)
        return;
    // Copying every page in one call costs far less than a fault a page.
    [[maybe_unused]] const int populated = madvise(reinterpret_cast<void*>(begin), end - begin, kPopulateWrite);
    const auto* table = reinterpret_cast<const std::uint64_t*>(bias + velkCheckRelocations[0]);
    Relocate(bias, table, table + tableSize / sizeof(std::uint64_t));
}

} // namespace
#endif
