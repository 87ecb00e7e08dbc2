#include "core/containers/CCharString.h"
#include "core/shell/CModulePath.h"
#include "core/shell/RunShellCommand.h"
#include "core/win32/Win32UTF8.h"

#include <gtest/gtest.h>

#include <string>

using Velk::Core::CCharString;
using Velk::System::CModulePath;
using Velk::System::RunShellCommand;

TEST(ShellTest, CapturesOutputAndExitCode)
{
    CCharString output("stale");
    EXPECT_EQ(RunShellCommand("echo hello", &output), 0u);
    EXPECT_STREQ(output.GetString(), "hello\n");

    EXPECT_EQ(RunShellCommand("exit 3", &output), 3u);
    EXPECT_STREQ(output.GetString(), "");
    EXPECT_EQ(RunShellCommand("exit 3", nullptr), 3u);
    EXPECT_EQ(RunShellCommand("echo lost; exit 5", nullptr), 5u);
}

TEST(ShellTest, ErrorsShareThePipeAndInputIsEmpty)
{
    CCharString output;
    EXPECT_EQ(RunShellCommand("echo out; echo err 1>&2; echo out2", &output), 0u);
    EXPECT_STREQ(output.GetString(), "out\nerr\nout2\n");
    // A command reading its input sees the end at once instead of hanging.
    EXPECT_EQ(RunShellCommand("cat; echo done", &output), 0u);
    EXPECT_STREQ(output.GetString(), "done\n");
    // The command is one argument of the shell: quotes and blanks reach it intact.
    EXPECT_EQ(RunShellCommand("printf '%s|' \"a b\" c", &output), 0u);
    EXPECT_STREQ(output.GetString(), "a b|c|");
    EXPECT_EQ(RunShellCommand("kill -9 $$", &output), 128u + 9u);
}

TEST(ShellTest, ReadsLargeOutputWhole)
{
    CCharString output;
    // 200000 bytes: far more than a pipe holds.
    EXPECT_EQ(RunShellCommand("head -c 200000 /dev/zero | tr '\\0' 'a'; exit 7", &output), 7u);
    ASSERT_EQ(output.GetLength(), 200000);
    EXPECT_EQ(std::string(output.GetString()).find_first_not_of('a'), std::string::npos);
}

TEST(ShellTest, ModulePathOfLibraryAndExecutable)
{
    CModulePath executable;
    EXPECT_NE(executable.GetModule(), nullptr);
    EXPECT_STREQ(executable.GetFileName(), "test_core");

    CModulePath library;
    library.FromAddress(nullptr);
    EXPECT_STREQ(library.GetFileName(), "libvelk.so");
    EXPECT_NE(library.GetModule(), executable.GetModule());
    EXPECT_EQ(std::string(library.GetPath()).front(), '/');

    CModulePath fromLocal;
    static int local = 0;
    fromLocal.FromAddress(&local);
    EXPECT_STREQ(fromLocal.GetPath(), executable.GetPath());

    // Measuring gives the whole length; a short buffer gives 0.
    namespace W = Velk::System::Win32UTF8;
    const DWORD length = W::GetModuleFileNameA(nullptr, nullptr, 0);
    EXPECT_EQ(length, std::string(executable.GetPath()).size());
    char small[4];
    EXPECT_EQ(W::GetModuleFileNameA(nullptr, small, sizeof small), 0u);
    EXPECT_STREQ(small, "");

    CModulePath invalid;
    static int notAModuleBase = 0;
    invalid.Init(&notAModuleBase);
    EXPECT_STREQ(invalid.GetPath(), "");
    EXPECT_STREQ(invalid.GetFileName(), "");
}

TEST(ShellTest, ModulesAreCountedByBaseAddress)
{
    namespace W = Velk::System::Win32UTF8;
    CModulePath library;
    library.FromAddress(nullptr);

    HMODULE loaded = W::LoadLibraryA(library.GetPath());
    ASSERT_EQ(loaded, library.GetModule());
    EXPECT_NE(W::GetProcAddress(loaded, "_ZN4Velk6System15RunShellCommandEPKcPNS_4Core11CCharStringE"), nullptr);
    EXPECT_EQ(W::GetProcAddress(loaded, "no_such_symbol"), nullptr);
    EXPECT_TRUE(W::FreeLibrary(loaded));
    EXPECT_FALSE(W::FreeLibrary(loaded)); // no reference of ours is left

    HMODULE found = nullptr;
    ASSERT_TRUE(W::GetModuleHandleEx(0, "libvelk.so", &found));
    EXPECT_EQ(found, library.GetModule());
    EXPECT_TRUE(W::FreeLibrary(found));
    ASSERT_TRUE(W::GetModuleHandleEx(W::GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                         W::GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                     reinterpret_cast<const char*>(&RunShellCommand), &found));
    EXPECT_EQ(found, library.GetModule());
    EXPECT_FALSE(W::FreeLibrary(found));

    EXPECT_EQ(W::LoadLibraryA("/no/such/library.so"), nullptr);
    EXPECT_FALSE(W::GetModuleHandleEx(0, "libnosuch.so", &found));
    EXPECT_EQ(found, nullptr);
}
