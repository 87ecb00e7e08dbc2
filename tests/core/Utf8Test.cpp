#include "core/win32/CUTF8Converter.h"
#include "core/win32/Win32Services.h"
#include "core/win32/Win32UTF8.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace W = Velk::System::Win32UTF8;
using Velk::System::CUTF8Converter;

TEST(Utf8Test, MultiByteToWideCharStrictElseFallback)
{
    // Japanese text and an emoji (a surrogate pair) keep their characters.
    const char* text = "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB5";
    WCHAR out[16];
    const int n = W::MultiByteToWideChar(W::CP_UTF8, 0, text, -1, out, 16);
    ASSERT_EQ(n, 6);
    EXPECT_EQ(std::u16string(out), u"\u65E5\u672C \U0001F3B5");
    EXPECT_EQ(W::MultiByteToWideChar(W::CP_UTF8, 0, text, -1, nullptr, 0), 6);

    // A lone E9 is not UTF-8: the whole text goes through the fallback page.
    const char* latin = "caf\xE9 \xC3\xA9";
    ASSERT_EQ(W::MultiByteToWideChar(W::CP_UTF8, 0, latin, -1, out, 16), 8);
    EXPECT_EQ(std::u16string(out), u"caf\u00E9 \u00C3\u00A9");

    // Overlong forms and encoded surrogates are invalid too.
    ASSERT_EQ(W::MultiByteToWideChar(W::CP_UTF8, 0, "\xC0\xAF", 2, out, 16), 2);
    EXPECT_EQ(out[0], u'\u00C0');
    EXPECT_EQ(W::MultiByteToWideChar(W::CP_UTF8, 0, nullptr, -1, out, 16), 0);
    EXPECT_EQ(W::MultiByteToWideChar(W::CP_UTF8, 0, "abc", -1, out, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(Utf8Test, WideCharToMultiByte)
{
    char out[32];
    const WCHAR text[] = u"\u00E9\U0001F3B5";
    ASSERT_EQ(W::WideCharToMultiByte(W::CP_UTF8, 0, text, -1, out, 32, nullptr, nullptr), 7);
    EXPECT_STREQ(out, "\xC3\xA9\xF0\x9F\x8E\xB5");
    const WCHAR lone[] = {0xD800, u'a', 0};
    ASSERT_EQ(W::WideCharToMultiByte(W::CP_UTF8, 0, lone, -1, out, 32, nullptr, nullptr), 5);
    EXPECT_STREQ(out, "\xEF\xBF\xBD" "a");
}

TEST(Utf8Test, ConverterBuffersAndDetach)
{
    CUTF8Converter converter;
    EXPECT_EQ(converter.ToWide(nullptr), nullptr);
    EXPECT_EQ(converter.ToUTF8(nullptr), nullptr);
    ASSERT_NE(converter.ToWide(""), nullptr);
    EXPECT_EQ(converter.ToWide("")[0], 0);
    EXPECT_STREQ(converter.ToUTF8(u""), "");

    EXPECT_EQ(std::u16string(converter.ToWide("na\xC3\xAFve")), u"na\u00EFve");
    EXPECT_STREQ(converter.ToUTF8(u"na\u00EFve"), "na\xC3\xAFve");
    EXPECT_STREQ(converter.ToUTF8(u"x"), "x"); // reuses the larger buffer

    std::unique_ptr<char[]> detached(converter.DetachUTF8(u"\u00E9t\u00E9"));
    EXPECT_STREQ(detached.get(), "\xC3\xA9t\xC3\xA9");
    std::unique_ptr<WCHAR[]> wide(converter.DetachWide("ok"));
    EXPECT_EQ(std::u16string(wide.get()), u"ok");
    EXPECT_STREQ(converter.ToUTF8(u"again"), "again");
    EXPECT_EQ(converter.DetachUTF8(nullptr), nullptr);
}

TEST(Utf8Test, CharNextSteps)
{
    const char* twoBytes = "\xC3\xA9x";
    EXPECT_EQ(W::CharNextA(twoBytes), twoBytes + 2);
    const char* fourBytes = "\xF0\x9F\x8E\xB5x";
    EXPECT_EQ(W::CharNextA(fourBytes), fourBytes + 4);
    const char* stray = "\x80x";
    EXPECT_EQ(W::CharNextA(stray), stray + 1);
    const char* cut = "\xE6\x97";
    EXPECT_EQ(W::CharNextA(cut), cut + 1);
    const char* end = "";
    EXPECT_EQ(W::CharNextA(end), end);
    EXPECT_FALSE(W::IsDBCSLeadByte(0x81));
}

TEST(Utf8Test, EnvironmentAndTextResults)
{
    ASSERT_TRUE(W::SetEnvironmentVariableA("VELK_UTF8_TEST", "\xC3\xA9t\xC3\xA9"));
    char buffer[16];
    EXPECT_EQ(W::GetEnvironmentVariableA("VELK_UTF8_TEST", buffer, sizeof buffer), 5u);
    EXPECT_STREQ(buffer, "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(W::GetEnvironmentVariableA("VELK_UTF8_TEST", buffer, 5), 0u); // no room for the terminator
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(W::GetEnvironmentVariableA("VELK_UTF8_TEST", nullptr, 0), 0u); // no buffer: does not fit either
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_TRUE(W::SetEnvironmentVariableA("VELK_UTF8_TEST", nullptr));
    EXPECT_EQ(W::GetEnvironmentVariableA("VELK_UTF8_TEST", buffer, sizeof buffer), 0u);

    const DWORD needed = W::GetCurrentDirectoryA(0, nullptr);
    std::string cwd(needed, '\0');
    EXPECT_EQ(W::GetCurrentDirectoryA(needed, cwd.data()), needed - 1);
    char tiny[2] = "z";
    EXPECT_EQ(W::GetCurrentDirectoryA(sizeof tiny, tiny), needed);
    EXPECT_STREQ(tiny, "z"); // left untouched

    char full[512];
    char* filePart = nullptr;
    ASSERT_GT(W::GetFullPathNameA("/a/./b/../c.txt", sizeof full, full, &filePart), 0u);
    EXPECT_STREQ(full, "/a/c.txt");
    EXPECT_STREQ(filePart, "c.txt");
    EXPECT_NE(std::strlen(W::GetCommandLineA()), 0u);
}

TEST(Utf8Test, GuiServiceNames)
{
    EXPECT_FALSE(Velk::Win32::IsWow64());
    EXPECT_STREQ(Velk::Win32::GetUnicodeTextFormatName(), "Velk::Win32::CF_UNICODETEXT");
    EXPECT_STREQ(Velk::Win32::GetFileDropFormatName(), "Velk::Win32::CF_HDROP");
}
