// A name typed into a file dialog without an extension, completed as the
// desktop's dialogs complete it (the live dialog and velk-host's answers
// share the rule).
#include "platform/win32/TypedFileName.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace StandIn = Velk::Platform::Test;
namespace fs = std::filesystem;

TEST(TypedFileName, ASaveAddsTheExtensionAnOpenTakesTheFileWithIt)
{
    VelkTest::CTemporaryFolder temp;
    const std::string folder = temp.Path();
    for (const char* file : {"Mine.preset", "Both", "Both.preset", "Other.txt"})
        std::ofstream(folder + "/" + file) << "x";
    fs::create_directories(folder + "/Folder.preset");
    struct SCase
    {
        bool save;
        const char16_t* extension;
        const char* typed;
        const char* given;
    };
    const std::vector<SCase> cases = {
        {true, u"preset", "New", "New.preset"},
        {true, u"preset", "Mine", "Mine.preset"},
        {true, u"preset", "New.v2", "New.v2"},
        {true, u"", "New", "New"},
        {false, u"preset", "Mine", "Mine.preset"},
        {false, u"preset", "Both", "Both"},
        {false, u"preset", "Nope", "Nope"},
        {false, u"preset", "Other", "Other"},
        {false, u"preset", "Folder", "Folder"},
        {false, u"preset", "Mine.preset", "Mine.preset"},
        {false, u"", "Mine", "Mine"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(std::string(c.save ? "save " : "open ") + c.typed);
        StandIn::FileDialogRequest request;
        request.save = c.save;
        request.defaultExtension = c.extension;
        EXPECT_EQ(StandIn::CompleteTypedFileName(request, folder + "/" + c.typed), folder + "/" + c.given);
    }
    // A dot in a folder's name is not the name's extension; a folder alone
    // names no file.
    StandIn::FileDialogRequest save;
    save.save = true;
    save.defaultExtension = u"preset";
    EXPECT_EQ(StandIn::CompleteTypedFileName(save, folder + ".d/New"), folder + ".d/New.preset");
    EXPECT_EQ(StandIn::CompleteTypedFileName(save, folder + "/"), folder + "/");
}
