// One authority per skin window: the rights its dialogs give stay with it,
// and the bytes of a data folder are reserved as they arrive, shared by
// every writer of that folder.
#include "appengine/access/ActionClasses.h"
#include "appengine/access/CSkinAuthority.h"
#include "appengine/access/ContentBudgets.h"
#include "appengine/parser/CContentLoadBudget.h"
#include "core/files/ContentReads.h"
#include "platform/win32/UserActivation.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

using Velk::AppEngine::CDataFolderAccount;
using Velk::AppEngine::CSkinAuthority;
using Velk::AppEngine::CSkinAuthorityScope;

namespace {

TEST(SkinAuthority, ASaveDialogsFileIsWrittenUntilTheNextSaveDialogAndReadAfter)
{
    CSkinAuthority window, other;
    window.GrantFileToWrite("/home/u/Mine.export");
    window.GrantChosenPath("/home/u/Folder");
    EXPECT_TRUE(window.MayWriteChosen("/home/u/Mine.export"));
    EXPECT_TRUE(window.MayWriteChosen("Mine.export", "/home/u"));
    EXPECT_TRUE(window.MayReadChosen("/home/u/Folder/inner/x.preset"));
    // A folder or a file chosen to open is never written, nor what lies
    // beside the chosen file.
    EXPECT_FALSE(window.MayWriteChosen("/home/u/Folder/x.preset"));
    EXPECT_FALSE(window.MayWriteChosen("/home/u/Beside.export"));
    EXPECT_FALSE(window.MayReadChosen("/home/u/Beside.export"));
    // Nothing of it is another window's.
    EXPECT_FALSE(other.MayWriteChosen("/home/u/Mine.export"));
    EXPECT_FALSE(other.MayReadChosen("/home/u/Mine.export"));
    EXPECT_TRUE(other.GetChosenPaths().empty());
    // The next save dialog ends the right as it opens; reading stays.
    window.OpenSaveDialog();
    EXPECT_FALSE(window.MayWriteChosen("/home/u/Mine.export"));
    EXPECT_TRUE(window.MayReadChosen("/home/u/Mine.export"));
    // Only the last save dialog's file.
    window.GrantFileToWrite("/home/u/A.export");
    window.GrantFileToWrite("/home/u/B.export");
    EXPECT_FALSE(window.MayWriteChosen("/home/u/A.export"));
    EXPECT_TRUE(window.MayWriteChosen("/home/u/B.export"));
}

TEST(SkinAuthority, TheChosenPathsKeptAreBounded)
{
    CSkinAuthority window;
    for (int i = 0; i < 10000; ++i)
        window.GrantChosenPath("/data/file" + std::to_string(i));
    const std::vector<std::string> kept = window.GetChosenPaths();
    EXPECT_LE(kept.size(), 256u);
    EXPECT_EQ(kept.back(), "/data/file9999");
    EXPECT_FALSE(window.MayReadChosen("/data/file0")) << "the oldest go first";
}

// A load for a window decodes into that window's pixels; a load for none is
// a window of its own.
TEST(SkinAuthority, LoadsDecodeIntoTheirWindowsPixels)
{
    const auto window = std::make_shared<CSkinAuthority>();
    {
        const CSkinAuthorityScope scope(window);
        const Velk::AppEngine::CContentLoadScope load;
        EXPECT_EQ(CSkinAuthority::GetCurrent(), window);
        EXPECT_EQ(Velk::System::GetContentPixelAccount(), window->GetPixelAccount());
        EXPECT_TRUE(Velk::System::ChargeContentPixels("a.png", 100, 10));
    }
    EXPECT_EQ(window->GetPixelAccount()->GetUsed(), 1000u);
    EXPECT_EQ(CSkinAuthority::GetCurrent(), nullptr);
    {
        const Velk::AppEngine::CContentLoadScope load;
        ASSERT_NE(CSkinAuthority::GetCurrent(), nullptr);
        EXPECT_NE(CSkinAuthority::GetCurrent(), window);
    }
    EXPECT_EQ(CSkinAuthority::GetCurrent(), nullptr);
}

TEST(SkinAuthority, WritersOfADataFolderShareItsTotal)
{
    VelkTest::CTemporaryFolder temp;
    const std::string folder = temp.Path() + "/data";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/old.bin") << std::string(1000, 'x');
    CSkinAuthority first, second;
    // Two windows of one skin write one folder: one account.
    const auto account = first.GetDataFolderAccount(folder);
    EXPECT_EQ(second.GetDataFolderAccount(folder), account);
    const size_t limit = account->GetLimit();

    // Measured as the first write begins.
    auto write = CDataFolderAccount::BeginWrite(account);
    EXPECT_EQ(account->GetUsed(), 1000u);
    // Writers running together reserve from one total, in any order.
    constexpr int kWriters = 8;
    const size_t chunk = 1 << 20;
    std::atomic<size_t> granted {0};
    std::vector<std::thread> writers;
    for (int i = 0; i < kWriters; ++i)
        writers.emplace_back([&] {
            auto own = CDataFolderAccount::BeginWrite(second.GetDataFolderAccount(folder));
            while (own->Reserve(chunk))
                granted += chunk;
            own->Keep(0);
        });
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_LE(granted.load() + 1000, limit);
    EXPECT_GT(granted.load() + 1000 + chunk, limit);
    EXPECT_FALSE(write->Reserve(chunk));
    // A write not kept gives its bytes back; one kept in place of a file
    // gives that file's.
    EXPECT_TRUE(write->Reserve(0));
    const size_t used = account->GetUsed();
    {
        auto more = CDataFolderAccount::BeginWrite(account);
        EXPECT_FALSE(more->Reserve(limit - used + 1));
        more->Keep(1000);
    }
    EXPECT_EQ(account->GetUsed(), used - 1000);
    write.reset();
    // No writer left: measured again from the folder (nothing was written).
    auto again = CDataFolderAccount::BeginWrite(account);
    EXPECT_EQ(account->GetUsed(), 1000u);
}

} // namespace

namespace {

// A refusal says what the action would have done.
TEST(SkinAuthority, ARefusalNamesWhatTheActionDoes)
{
    const struct
    {
        const char* action;
        const char* said;
    } cases[] = {
        {"CopyObject", "not run, it replaces what the user's clipboard holds, which a skin does only in answer"},
        {"PasteObject", "not run, it reads the user's clipboard, which"},
        {"DisplayFileOpenDialog", "not run, it opens a dialog, which"},
        {"OpenUrl", "not run, it opens a document or address, which"},
    };
    for (const auto& c : cases) {
        unsigned classes = 0;
        ASSERT_TRUE(Velk::AppEngine::FindActionClasses(c.action, classes)) << c.action;
        EXPECT_NE(classes & Velk::AppEngine::kClassesNeedingUserInput, 0u) << c.action;
        EXPECT_EQ(Velk::AppEngine::InputRefusalReason(classes).rfind(c.said, 0), 0u)
            << c.action << ": " << Velk::AppEngine::InputRefusalReason(classes);
    }
}

// The authority decides by class: what needs the user's input runs only
// while a click or key given to its window is handled, each action once
// per input; an open only asks for the input (it is spent where it opens);
// the other classes are left to the folders and budgets.
TEST(SkinAuthority, ActionsThatNeedTheUsersInputRunOncePerClickGivenToTheirWindow)
{
    namespace Class = Velk::AppEngine::ActionClass;
    CSkinAuthority window, other;
    const int save = 0, dialog = 0, open = 0;
    EXPECT_FALSE(window.MayRunAction(Class::kWritesUserFiles, &save)) << "a timer's run";
    EXPECT_FALSE(window.MayRunAction(Class::kOpensDocument, &open));
    EXPECT_TRUE(window.MayRunAction(Class::kRunsScript | Class::kMayTakeLong | Class::kWritesContentFiles, &save));
    unsigned classes = 0;
    ASSERT_TRUE(Velk::AppEngine::FindActionClasses("DisplayFileSaveDialog", classes));
    {
        const Velk::Platform::CUserInputScope press(Velk::Platform::EUserInput::Start);
        window.GiveUserInput();
        EXPECT_FALSE(other.MayRunAction(Class::kChangesProductState, &save)) << "the click is the other window's";
        EXPECT_TRUE(window.MayRunAction(Class::kWritesUserFiles, &save));
        EXPECT_FALSE(window.MayRunAction(Class::kWritesUserFiles, &save)) << "once per input";
        EXPECT_TRUE(window.MayRunAction(classes, &dialog)) << "another action of the same click";
        EXPECT_TRUE(window.MayRunAction(Class::kOpensDocument, &open));
        EXPECT_TRUE(window.MayRunAction(Class::kOpensDocument, &open)) << "asked, not spent";
        EXPECT_TRUE(window.TakeUserOpen());
    }
    {
        const Velk::Platform::CUserInputScope release(Velk::Platform::EUserInput::Continue);
        EXPECT_FALSE(window.MayRunAction(Class::kWritesUserFiles, &save)) << "a release continues its press";
    }
    {
        const Velk::Platform::CUserInputScope key(Velk::Platform::EUserInput::Start);
        EXPECT_TRUE(window.MayRunAction(Class::kWritesUserFiles, &save)) << "a key given to no window";
    }
    // A row of the table may stand for many identifiers.
    Velk::AppEngine::RegisterActionClasses({{"Test_*_Setup", Class::kOpensDialog}});
    EXPECT_TRUE(Velk::AppEngine::FindActionClasses("Test_dsp.input3_Setup", classes));
    EXPECT_EQ(classes, unsigned(Class::kOpensDialog));
    EXPECT_FALSE(Velk::AppEngine::FindActionClasses("Test_Setup_More", classes));
}

} // namespace
