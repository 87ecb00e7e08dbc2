// Every pure virtual slot of the library's vtables points to __cxa_pure_virtual:
// defined here, hidden, those tens of thousands of slots are bound when the library
// is linked instead of being looked up by the dynamic loader at every start. It
// does what the C++ runtime's own does.
#include <exception>

#include <unistd.h>

extern "C" __attribute__((visibility("hidden"), noreturn)) void __cxa_pure_virtual()
{
    static const char kMessage[] = "pure virtual method called\n";
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    std::terminate();
}
