#include <gtest/gtest.h>

// Mesa's off-screen renderer keeps a small record per context for the
// process, and cairo's font map keeps the fontconfig pattern of the first
// toy font (the message box icons) until cairo's static data is reset:
// known leaks of the libraries, not of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libOSMesa.so\nleak:libfontconfig.so\n";
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
