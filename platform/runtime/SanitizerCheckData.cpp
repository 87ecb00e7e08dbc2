// The sanitizer build links the library's UBSan check data into a read-only
// segment (cmake/VelkCheckData.ld) so that leak checking does not scan it at every
// exit; the loader relocates it all the same. A report writes into its check's
// data, so the pages are made writable again before any other initialiser of the
// library runs.
#ifdef VELK_CHECK_DATA_SEGMENT
#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

extern "C" char __velk_check_data_start[] __attribute__((visibility("hidden")));
extern "C" char __velk_check_data_end[] __attribute__((visibility("hidden")));

namespace {

__attribute__((constructor(101))) void MakeCheckDataWritable()
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(__velk_check_data_start) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(__velk_check_data_end);
    if (end > begin && mprotect(reinterpret_cast<void*>(begin), end - begin, PROT_READ | PROT_WRITE) != 0) {
        static const char kMessage[] = "cannot make the sanitizer check data writable\n";
        [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
        _exit(1);
    }
}

} // namespace
#endif
