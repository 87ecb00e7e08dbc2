#include "core/containers/CCharString.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
namespace {

// Calls into the library without checking the object on this side, so that the
// library's own check is the one that reports.
__attribute__((no_sanitize("undefined"), noinline)) const char* TextOf(const Velk::Core::CCharString* text)
{
    return text->GetString();
}

} // namespace

// The sanitizer build keeps the library's check data in pages that leak checking
// does not scan and relocates it itself where the library is not loaded at the
// address it was linked at; a check failing inside the library must still print its
// report (the report writes into that data), with the source file and type the
// data points to.
TEST(SanitizerReportDeathTest, ACheckFailingInTheLibraryReports)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(TextOf(nullptr), "core/containers/CCharString\\.cpp:[0-9]+:[0-9]+: runtime error: member access "
                                  "within null pointer of type 'const struct CCharString'");
}
#endif
