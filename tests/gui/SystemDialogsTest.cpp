// File, colour and folder dialogs over the stand-in's scripted system
// dialogs: what the system call is given, and how answers come back.
#include "gui/dialogs/CFileDialog.h"
#include "gui/dialogs/CFolderSelectDialog.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/WinCommonDialogs.h"
#include "platform/win32/WinDpi.h"
#include "tests/gui/GuiFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Velk::GUI;
using namespace Velk::GUI::Dialogs;
namespace StandIn = Velk::Platform::Test;

namespace {

using FileAnswer = StandIn::FileDialogAnswer;

class SystemDialogsTest : public Velk::Test::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        m_previousBox = StandIn::SetMessageBoxResponder([this](const std::u16string& text,
                                                               const std::u16string& caption, UINT type) {
            boxes.push_back({text, caption, type});
            return IDOK;
        });
    }
    void TearDown() override
    {
        StandIn::SetMessageBoxResponder(m_previousBox);
        StandIn::SetFileDialogResponder(nullptr);
        StandIn::SetColorDialogResponder(nullptr);
        StandIn::SetFolderBrowserResponder(nullptr);
        StandIn::SetSystemVersion(10, 0);
        GuiTest::TearDown();
    }

    // Runs the dialog with the answer; the request it made.
    StandIn::FileDialogRequest RunFile(CFileDialog& dialog, FileAnswer answer, bool& chosen, std::string* path = nullptr)
    {
        StandIn::FileDialogRequest request;
        StandIn::SetFileDialogResponder([&](const StandIn::FileDialogRequest& r) {
            request = r;
            return answer;
        });
        char* result = reinterpret_cast<char*>(1);
        chosen = dialog.Run(nullptr, result);
        if (path)
            *path = result ? result : "";
        EXPECT_EQ(chosen, result != nullptr);
        delete[] result;
        return request;
    }

    struct Box
    {
        std::u16string text, caption;
        UINT type;
    };
    std::vector<Box> boxes;
    StandIn::MessageBoxResponder m_previousBox;
};

TEST_F(SystemDialogsTest, OpenDialogGetsItsSettingsAndCancelShowsNoError)
{
    CFileOpenDialog dialog;
    dialog.AddFileType("Presets", "*.vpr");
    dialog.AddFileType("All files", "*.*");
    dialog.SetTitle("Load preset");
    dialog.SetDefaultExtension("vpr");
    bool chosen = true;
    const StandIn::FileDialogRequest request = RunFile(dialog, FileAnswer{}, chosen);
    EXPECT_FALSE(chosen);
    EXPECT_TRUE(boxes.empty()) << "a cancel is not an error";
    EXPECT_FALSE(request.save);
    EXPECT_EQ(request.flags, DWORD(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST));
    EXPECT_EQ(request.filter, (std::vector<std::u16string>{u"Presets", u"*.vpr", u"All files", u"*.*"}));
    EXPECT_EQ(request.filterIndex, 1u);
    EXPECT_TRUE(request.hasTitle);
    EXPECT_EQ(request.title, u"Load preset");
    EXPECT_EQ(request.defaultExtension, u"vpr");
    EXPECT_GE(request.maxFile, 520u);
    EXPECT_TRUE(AreDpiAwarenessContextsEqual(request.threadContext, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2));
}

TEST_F(SystemDialogsTest, InitialFolderGoesThroughTheFileNameOnNewerSystems)
{
    CFileOpenDialog dialog;
    dialog.SetDefaultPath("/home/user/presets/");
    bool chosen = false;
    std::string path;
    StandIn::FileDialogRequest request =
        RunFile(dialog, FileAnswer{FileAnswer::EKind::Choose, u"/home/user/presets/a.vpr", 0}, chosen, &path);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(path, "/home/user/presets/a.vpr");
    EXPECT_EQ(request.file, u"/home/user/presets/.");
    EXPECT_FALSE(request.hasInitialFolder);

    StandIn::SetSystemVersion(6, 0);
    request = RunFile(dialog, FileAnswer{}, chosen);
    EXPECT_TRUE(request.hasInitialFolder);
    EXPECT_EQ(request.initialFolder, u"/home/user/presets");
    EXPECT_EQ(request.file, u"");

    // A name ending in a separator opens in that folder.
    CFileSaveDialog save;
    save.SetFileName("/data/songs/");
    save.SetFileMustExist(false);
    request = RunFile(save, FileAnswer{}, chosen);
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.flags, DWORD(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
    EXPECT_EQ(request.file, u"/data/songs/.");
    EXPECT_TRUE(request.hasInitialFolder);
    EXPECT_EQ(request.initialFolder, u"/data/songs");
}

TEST_F(SystemDialogsTest, LongNamesKeepRoomForTheDotAndTheTerminator)
{
    for (size_t length : {518u, 519u, 520u, 600u}) {
        CFileSaveDialog dialog;
        dialog.SetFileName((std::string(length - 1, 'n') + "/").c_str());
        bool chosen = false;
        const StandIn::FileDialogRequest request = RunFile(dialog, FileAnswer{}, chosen);
        ASSERT_FALSE(request.file.empty()) << length;
        EXPECT_LE(request.file.size() + 1, size_t(request.maxFile)) << length;
        if (length <= 520) {
            EXPECT_EQ(request.file, std::u16string(length - 1, u'n') + u"/.") << length;
        }
    }
}

TEST_F(SystemDialogsTest, FailuresAreReportedInAnErrorBox)
{
    CFileOpenDialog dialog;
    dialog.SetFileName("/x/song.wav");
    bool chosen = true;
    RunFile(dialog, FileAnswer{FileAnswer::EKind::Fail, u"", 0x3003}, chosen);
    EXPECT_FALSE(chosen);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"System File Dialog Error");
    const std::u16string& text = boxes[0].text;
    EXPECT_EQ(text.rfind(u"Failed to Open File Dialog. Error code:12291 / ", 0), 0u) << std::string(text.begin(), text.end());
    EXPECT_NE(text.find(u")\nFile:/x/song.wav\nDirectory:/x"), std::u16string::npos);
}

class CColorRecorder : public IColorDialogCallback
{
public:
    void OnColor(const Velk::Graphics::CColor3& color) override { colors.push_back(RGB(color.r, color.g, color.b)); }
    std::vector<COLORREF> colors;
};

TEST_F(SystemDialogsTest, ColourDialogPreviewsEveryPickAndUndoesOnCancel)
{
    CColorDialog dialog;
    CColorRecorder recorder;
    StandIn::ColorDialogRequest request;
    StandIn::SetColorDialogResponder([&](const StandIn::ColorDialogRequest& r) {
        request = r;
        return StandIn::ColorDialogAnswer{{RGB(1, 2, 3), RGB(1, 2, 3), RGB(9, 8, 7)}, true};
    });
    EXPECT_TRUE(dialog.Run(nullptr, &recorder));
    EXPECT_EQ(request.flags, 0x112u);
    EXPECT_EQ(request.customColors, std::vector<COLORREF>(16, 0));
    EXPECT_EQ(recorder.colors, (std::vector<COLORREF>{RGB(1, 2, 3), RGB(9, 8, 7), RGB(9, 8, 7)}))
        << "each change once, then the final colour";

    const Velk::Graphics::CColor3 initial{200, 100, 50};
    dialog.SetInitialColor(&initial);
    recorder.colors.clear();
    StandIn::SetColorDialogResponder([&](const StandIn::ColorDialogRequest& r) {
        request = r;
        return StandIn::ColorDialogAnswer{{RGB(5, 5, 5)}, false};
    });
    EXPECT_FALSE(dialog.Run(nullptr, &recorder));
    EXPECT_EQ(request.flags, 0x113u);
    EXPECT_EQ(request.initial, RGB(200, 100, 50));
    EXPECT_EQ(recorder.colors, (std::vector<COLORREF>{RGB(5, 5, 5), RGB(200, 100, 50)})) << "the preview is undone";
}

TEST_F(SystemDialogsTest, FolderDialogNormalisesAndSendsTheInitialFolderAsUtf16)
{
    CFolderSelectDialog dialog;
    const struct
    {
        const char* given;
        const char* stored;
    } cases[] = {{"C:/Audio/./Presets/", "C:/Audio/Presets"},
                 {"C:\\Audio\\Presets\\\\", "C:/Audio/Presets"},
                 {"/a/b/../c/", "/a/c"}};
    for (const auto& c : cases) {
        dialog.SetInitialFolder(c.given);
        EXPECT_STREQ(dialog.GetInitialFolder(), c.stored) << c.given;
    }

    dialog.SetInitialFolder("/home/B\xC3\xA9la/Presets");
    StandIn::FolderBrowserRequest request;
    StandIn::SetFolderBrowserResponder([&](const StandIn::FolderBrowserRequest& r) {
        request = r;
        return StandIn::FolderBrowserAnswer{StandIn::FolderBrowserAnswer::EKind::Choose, u"/home/B\u00e9la/Out"};
    });
    char* result = nullptr;
    ASSERT_TRUE(dialog.Run(nullptr, &result));
    EXPECT_STREQ(result, "/home/B\xC3\xA9la/Out");
    delete[] result;
    EXPECT_EQ(request.flags, 0x41u);
    EXPECT_TRUE(request.selectionSet);
    EXPECT_TRUE(request.selectionWide);
    EXPECT_EQ(request.selectionText, u"/home/B\u00e9la/Presets");
    EXPECT_TRUE(AreDpiAwarenessContextsEqual(request.threadContext, DPI_AWARENESS_CONTEXT_UNAWARE));

    for (auto kind : {StandIn::FolderBrowserAnswer::EKind::Cancel, StandIn::FolderBrowserAnswer::EKind::Virtual}) {
        StandIn::SetFolderBrowserResponder(
            [&](const StandIn::FolderBrowserRequest&) { return StandIn::FolderBrowserAnswer{kind, u"::{virtual}"}; });
        result = reinterpret_cast<char*>(1);
        EXPECT_FALSE(dialog.Run(nullptr, &result));
        EXPECT_EQ(result, nullptr);
    }

    // Without an initial folder nothing is selected.
    dialog.SetInitialFolder(nullptr);
    StandIn::SetFolderBrowserResponder([&](const StandIn::FolderBrowserRequest& r) {
        request = r;
        return StandIn::FolderBrowserAnswer{};
    });
    EXPECT_FALSE(dialog.Run(nullptr, &result));
    EXPECT_FALSE(request.selectionSet);
}

} // namespace
