// Core services the graphics and GUI code uses: iterators over standard
// containers, enable flags, clipboard format names, the UTF-8 layer's font
// and window-class entry points.
#include "core/clipboard/ClipboardFormats.h"
#include "core/runtime/TStdIterator.h"
#include "core/system/CEnable.h"
#include "core/win32/Win32UTF8Windows.h"
#include "platform/win32/Clipboard.h"
#include "tests/support/StandInFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(CoreServicesTest, IteratorsOverStandardContainers)
{
    const std::vector<int> values = {1, 2, 3};
    std::unique_ptr<Velk::Containers::IConstIterator<int>> it(Velk::Containers::NewStdIterator(values));
    EXPECT_TRUE(it->IsDone()) << "not started";
    std::vector<int> seen;
    for (it->Start(); !it->IsDone(); it->Next())
        seen.push_back(*it->GetValue());
    EXPECT_EQ(seen, values);
    Velk::Containers::TStdReverseIterator<std::vector<int>> back(values);
    seen.clear();
    for (back.Start(); !back.IsDone(); back.Next())
        seen.push_back(*back.GetValue());
    EXPECT_EQ(seen, (std::vector<int>{3, 2, 1}));

    auto twice = [](int v) { return v * 2; };
    Velk::Containers::TStd2WaysIterator<std::vector<int>, int, decltype(twice)> ways(values, twice);
    ways.Last();
    EXPECT_EQ(ways.GetValue(), 6);
    ways.Previous();
    EXPECT_EQ(ways.GetValue(), 4);
    ways.Next();
    ways.Next();
    EXPECT_TRUE(ways.IsDone());
}

TEST(CoreServicesTest, EnableFlagsTellOnlyChanges)
{
    Velk::Core::CEnable flag;
    int told = 0;
    struct Counter : Velk::Core::INotify
    {
        int* n;
        void Notify() override { ++*n; }
    } counter;
    counter.n = &told;
    flag.GetEnabledEventProvider()->AddListener(&counter);
    flag.SetEnabled(true);
    flag.SetEnabled(false);
    flag.Enable(false);
    EXPECT_FALSE(flag.IsEnabled());
    EXPECT_EQ(told, 1);
    Velk::Core::INotify* listener = &counter;
    flag.GetEnabledEventProvider()->RemoveListener(listener, false);
}

TEST(CoreServicesTest, ClipboardFormatNames)
{
    using namespace Velk::System::Win32;
    EXPECT_EQ(ClipboardFormatFromName("Velk::Win32::CF_UNICODETEXT"), 13u);
    EXPECT_EQ(ClipboardFormatFromName("Velk::Win32::CF_HDROP"), 15u);
    EXPECT_EQ(ClipboardFormatFromName(nullptr), 0u);
    const UINT registered = ClipboardFormatFromName("Velk::Test::Format");
    EXPECT_GE(registered, 0xC000u);
    char name[8];
    EXPECT_EQ(ClipboardFormatToName(registered, name, sizeof(name)), 7);
    EXPECT_STREQ(name, "Velk::T");
    char full[64];
    ClipboardFormatToName(13, full, sizeof(full));
    EXPECT_STREQ(full, "Velk::Win32::CF_UNICODETEXT");
    ClipboardFormatToName(2, full, sizeof(full));
    EXPECT_STREQ(full, "");
}

using Utf8LayerTest = Velk::Test::StandInTest;

TEST_F(Utf8LayerTest, FontsAndClassesTakeUtf8Names)
{
    LOGFONTA lf{};
    lf.lfHeight = -11;
    std::strcpy(lf.lfFaceName, "D\xC3\xA9jaVu");
    HFONT font = Velk::System::Win32UTF8::CreateFontIndirectA(&lf);
    ASSERT_NE(font, nullptr);
    LOGFONTW back{};
    GetObjectW(font, sizeof(back), &back);
    EXPECT_EQ(std::u16string(back.lfFaceName), u"D\u00e9jaVu");
    Velk::Core::CCharString name;
    Velk::System::Win32UTF8::LogFontFaceNameToUTF8(back, name);
    EXPECT_STREQ(name.GetString(), "D\xC3\xA9jaVu");
    DeleteObject(font);
    EXPECT_EQ(Velk::System::Win32UTF8::CreateFontIndirectA(nullptr), nullptr);

    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = "Velk::Test::\xC3\x89t\xC3\xA9";
    ASSERT_NE(Velk::System::Win32UTF8::RegisterClassExA(&wc), 0);
    HWND w = Velk::System::Win32UTF8::CreateWindowExA(0, wc.lpszClassName, "\xC3\xA9", WS_POPUP, 0, 0, 10, 10,
                                                       nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    WCHAR text[8];
    GetWindowTextW(w, text, 8);
    EXPECT_EQ(std::u16string(text), u"\u00e9");
    DestroyWindow(w);
    EXPECT_TRUE(Velk::System::Win32UTF8::UnregisterClassA(wc.lpszClassName, nullptr));
}

} // namespace
