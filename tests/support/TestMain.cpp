#include <gtest/gtest.h>

// Mesa's off-screen renderer keeps a small record per context for the
// process, and cairo's font map keeps the fontconfig pattern of the first
// toy font (the message box icons) until cairo's static data is reset:
// known leaks of the libraries, not of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libOSMesa.so\nleak:libfontconfig.so\n";
}

// LeakSanitizer's tracking of dynamic TLS (threads' blocks of libraries opened
// with dlopen: Mesa, the script module) takes a heap block that happens to sit 16
// bytes into a page for an old C library's layout and scans a bogus range: "Tracer
// caught signal 11" at exit, now and then. Those blocks are heap blocks reachable
// from the thread's own data, so leaks are still found without the tracking.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
