#include <gtest/gtest.h>

// Mesa's off-screen renderer keeps a small record per context for the
// process (a known leak of the library, not of ours).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libOSMesa.so\n";
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
