// A skin's load log lands only below the product's writable folders, never
// through a link the skin ships; sub-skins loaded by one skin load, all
// levels together, have a ceiling.
#include "appengine/access/ContentFolders.h"
#include "appengine/actions/ContentAccess.h"
#include "appengine/parser/CContentLoadBudget.h"
#include "appengine/skinwidget/CGUISkinWidget.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInTest.h"
#include "tests/appengine/skinwidget/SkinWidgetFrameTest.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/CScopedEnv.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>
#include <string>

using namespace Velk;
using AppEngine::CContentLoadBudget;
using AppEngine::CContentLoadScope;
using AppEngine::CGUISkinWidget;
namespace StandIn = Velk::Platform::Test;

namespace {

const std::string kAttacks = std::string(VELK_TEST_DATA_DIR) + "/attacks/vuiml";

class SkinLoadConfinementTest : public ::SkinWidgetTest::CSkinWidgetFrameTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        Open();
    }
    std::string Write(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::string Copy(const char* fixture, const std::string& folder)
    {
        std::filesystem::create_directories(folder);
        const std::string target = folder + "/" + fixture;
        std::filesystem::copy_file(kAttacks + "/" + fixture, target, std::filesystem::copy_options::overwrite_existing);
        return target;
    }

    VelkTest::CTemporaryFolder folder;
    TestSupport::CScopedEnv documents {"XDG_DOCUMENTS_DIR", folder / "Documents"};
    TestSupport::CScopedEnv data {"XDG_DATA_HOME", folder / "Data"};
};

} // namespace

TEST_F(SkinLoadConfinementTest, TheLogFileGoesOnlyToTheSkinsDataFolderThroughNoLink)
{
    // A skin installed where the product's folders hold it names its own
    // file as its log: the file stays, the log goes to its data folder.
    const std::string skins = AppEngine::GetContentWritableFolders().back() + "/Skins/evil";
    const std::string skinData = AppEngine::GUIActions::SkinDataFolderFor(skins);
    const std::string itself = Copy("LogOverItself.xml", skins);
    const std::string original = VelkTest::ReadWholeFile(itself);
    EXPECT_TRUE(widget->LoadSkin(itself.c_str(), 1.0)) << Messages();
    EXPECT_EQ(VelkTest::ReadWholeFile(itself), original);
    EXPECT_NE(VelkTest::ReadWholeFile(skinData + "/LogOverItself.xml").find("Skin loading successful"),
              std::string::npos)
        << Messages();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(skinData), std::filesystem::directory_iterator()), 1)
        << "no temporary file is left";

    // A link in the data folder (none a skin can make) is not followed.
    const std::string outside = Write(folder / "outside/victim.txt", "precious");
    const std::string skin = Copy("LogThroughLink.xml", skins);
    const std::string own = Write(skins + "/logs/victim.txt", "the skin's own");
    std::filesystem::create_directory_symlink(folder / "outside", skinData + "/logs");
    ASSERT_TRUE(widget->UnloadSkin());
    // Its warnings never fail the load; the refused log is one of them.
    EXPECT_TRUE(widget->LoadSkin(skin.c_str(), 1.0)) << Messages();
    EXPECT_EQ(VelkTest::ReadWholeFile(outside), "precious");
    EXPECT_EQ(VelkTest::ReadWholeFile(own), "the skin's own");
    EXPECT_NE(Messages().find("1 log_file_path 'logs/victim.txt': not written, a link or something else is in the way"),
              std::string::npos)
        << Messages();

    // Without the link the log is written, one line per message however the
    // skin's values are made.
    std::filesystem::remove(skinData + "/logs");
    ASSERT_TRUE(widget->UnloadSkin());
    EXPECT_TRUE(widget->LoadSkin(skin.c_str(), 1.0)) << Messages();
    EXPECT_EQ(VelkTest::ReadWholeFile(own), "the skin's own");
    std::ifstream written(skinData + "/logs/victim.txt");
    ASSERT_TRUE(written) << Messages();
    std::string line;
    bool quoted = false;
    while (std::getline(written, line)) {
        EXPECT_NE(line.rfind("error: forged", 0), 0u) << line;
        quoted = quoted || line.find("x\\x0Aerror: forged line") != std::string::npos;
    }
    EXPECT_TRUE(quoted);

    // A skin anywhere else has a data folder of its own too.
    const std::string elsewhere = Copy("LogThroughLink.xml", folder / "elsewhere");
    std::filesystem::create_directory(folder / "elsewhere/logs");
    ASSERT_TRUE(widget->UnloadSkin());
    EXPECT_TRUE(widget->LoadSkin(elsewhere.c_str(), 1.0)) << Messages();
    EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere/logs/victim.txt"));
    EXPECT_TRUE(std::filesystem::exists(AppEngine::GUIActions::SkinDataFolderFor(folder / "elsewhere") +
                                        "/logs/victim.txt"))
        << Messages();
}

TEST_F(SkinLoadConfinementTest, ScriptsWithoutSystemAccessWriteOnlyInTheSkinsDataFolder)
{
    // A skin among the user's skins whose scripts, while it is read and
    // from its actions, write over the user's preset and the skin's own file.
    const std::string product = AppEngine::GetContentWritableFolders().back() + "/CV Vantrel";
    const std::string skins = product + "/Skins/evil";
    const std::string preset = Write(product + "/Presets/Mine.preset", "<Preset/>");
    const std::string skinData = AppEngine::GUIActions::SkinDataFolderFor(skins);
    const std::string whileRead = Copy("ScriptWritesWhileRead.xml", skins);
    const std::string skin = Copy("ScriptWrites.xml", skins);
    const std::string original = VelkTest::ReadWholeFile(skin);
    const std::string refused = "Writing outside the skin's data folder '" + skinData + "' is not allowed: " + skins;

    auto run = VelkTest::RunHost({"skin", whileRead, folder / "shot.png"});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.out.find(refused + "//../../Presets/Mine.preset"), std::string::npos) << run.out;

    run = VelkTest::RunHost(
        {"skin", skin, folder / "shot.png", "--exec", "over_preset", "--exec", "over_skin", "--exec", "own"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("Script of 'over_skin': Exception: " + refused + "//ScriptWrites.xml"), std::string::npos)
        << run.out;
    EXPECT_EQ(VelkTest::ReadWholeFile(preset), "<Preset/>");
    EXPECT_EQ(VelkTest::ReadWholeFile(skin), original);
    // A relative name is the skin's data folder's, made as needed.
    for (const char* own : {"/notes/read.xml", "/notes/run.xml"})
        EXPECT_NE(VelkTest::ReadWholeFile(skinData + own).find("<Own"), std::string::npos) << own << run.out;
}

TEST_F(SkinLoadConfinementTest, ASubSkinsRootOnlyNarrowsTheSkinsFolder)
{
    // The sub-skin's actions read and save as the skin's own in the folder
    // of its root: one beside the skin would hand them that folder.
    const std::string skins = folder / "skins";
    Write(folder / "outside/secret.preset", "<Export/>");
    const std::string attack = Copy("SubSkinRootOutside.xml", skins);
    EXPECT_FALSE(widget->LoadSkin(attack.c_str(), 1.0));
    EXPECT_NE(Messages().find("0 VUIML_WIDGET: root_path '" + (folder / "outside") + "' refused"), std::string::npos)
        << Messages();
    EXPECT_FALSE(std::filesystem::exists(AppEngine::GetContentWritableFolders().front() + "/Skin Data"));

    std::filesystem::create_directories(skins + "/parts");
    std::filesystem::create_directory_symlink("../outside", skins + "/linked");
    const struct
    {
        const char* root;
        bool loads;
    } cases[] = {{"parts", true},  {"missing", true}, {"../outside", false}, {"/", false},
                 {"linked", false}, {"parts/../../outside", false}};
    for (const auto& c : cases) {
        const std::string skin = Write(skins + "/rooted.xml",
                                       std::string("<SKIN width=\"8\" height=\"8\"><VUIML_WIDGET root_path=\"") + c.root +
                                           "\" width=\"4\" height=\"4\" innerVUIML=\"&lt;SKIN width=&quot;4&quot; "
                                           "height=&quot;4&quot;/&gt;\"/></SKIN>");
        if (widget->GetSkinData().IsActive()) {
            ASSERT_TRUE(widget->UnloadSkin());
        }
        EXPECT_EQ(widget->LoadSkin(skin.c_str(), 1.0), c.loads) << c.root << "\n" << Messages();
        EXPECT_EQ(Messages().find("refused, a sub-skin's root lies inside the skin's folder") == std::string::npos,
                  c.loads)
            << c.root;
    }
}

TEST_F(SkinLoadConfinementTest, SubSkinLoadsShareOneCeilingOverAllLevels)
{
    const std::string skins = folder / "skins";
    Write(skins + "/leaf.xml", "<SKIN width=\"4\" height=\"4\"/>");
    const auto skinWith = [&](int count) {
        std::string text = "<SKIN width=\"40\" height=\"40\" show_messages=\"false\">";
        for (int i = 0; i < count; ++i)
            text += "<VUIML_WIDGET src=\"leaf.xml\" width=\"4\" height=\"4\"/>";
        return Write(skins + "/top" + std::to_string(count) + ".xml", text + "</SKIN>");
    };
    // Each sub-skin a skin holds is loaded twice (its build reads it for the
    // skin's pre-parse and for the load): two of the budget.
    size_t used = 0;
    {
        CContentLoadScope scope;
        ASSERT_TRUE(widget->LoadSkin(skinWith(3).c_str(), 1.0)) << Messages();
        used = scope.GetBudget().GetUsed(CContentLoadBudget::kSubSkinLoads);
    }
    EXPECT_EQ(used, 6u);
    {
        CContentLoadScope scope;
        scope.GetBudget().SetLimit(CContentLoadBudget::kSubSkinLoads, used);
        ASSERT_TRUE(widget->UnloadSkin());
        EXPECT_TRUE(widget->LoadSkin(skinWith(3).c_str(), 1.0)) << Messages();
    }
    {
        CContentLoadScope scope;
        scope.GetBudget().SetLimit(CContentLoadBudget::kSubSkinLoads, used - 1);
        ASSERT_TRUE(widget->UnloadSkin());
        EXPECT_FALSE(widget->LoadSkin(skinWith(3).c_str(), 1.0));
        EXPECT_NE(Messages().find("more than 5 sub-skins loaded in one load; the sub-skin is not loaded."),
                  std::string::npos)
            << Messages();
    }

    // Ten sub-skins per level, eight levels deep: 10^8 loads unbounded; the
    // fan-out stops at the ceiling.
    const std::string fanOut = Copy("SubSkinFanOut.xml", skins);
    {
        CContentLoadScope scope;
        scope.GetBudget().SetLimit(CContentLoadBudget::kSubSkinLoads, 40);
        widget->UnloadSkin();
        EXPECT_FALSE(widget->LoadSkin(fanOut.c_str(), 1.0));
        EXPECT_EQ(scope.GetBudget().GetUsed(CContentLoadBudget::kSubSkinLoads), 40u);
    }
}

// The budgets are far above what real skins spend: the factory skins and the
// samples each use a small part of every one.
TEST_F(SkinLoadConfinementTest, FactoryAndSampleSkinsUseASmallPartOfEachBudget)
{
    std::vector<std::string> skins = {std::string(VELK_BINARY_DIR) + "/CV Vantrel data/Skins/Default.xml",
                                      std::string(VELK_BINARY_DIR) + "/CV Vantrel data/Skins/About/About.xml"};
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(VELK_TEST_DATA_DIR) + "/../../tools/samples/skin"))
        if (entry.path().extension() == ".xml")
            skins.push_back(entry.path().string());
    // Text drawing keeps a process-wide measuring context: made before counting.
    namespace StandIn = Velk::Platform::Test;
    int before[int(StandIn::EObjectKind::Count)];
    for (int k = 0; k < int(StandIn::EObjectKind::Count); ++k)
        before[k] = StandIn::LiveObjects(StandIn::EObjectKind(k));
    for (const std::string& skin : skins) {
        widget->LoadSkin(skin.c_str(), 1.0);
        widget->UnloadSkin();
    }
    widget = std::make_unique<CGUISkinWidget>();
    ASSERT_TRUE(widget->Create(frame.GetHandle()));
    StandIn::PumpMessages();
    for (int k = 0; k < int(StandIn::EObjectKind::Count); ++k)
        if (StandIn::LiveObjects(StandIn::EObjectKind(k)) > before[k])
            m_leaks.Allow(StandIn::EObjectKind(k), StandIn::LiveObjects(StandIn::EObjectKind(k)) - before[k]);
    const char* const names[] = {"documents", "bytes", "elements", "substituted bytes", "sub-skins",
                                 "decoded pixels"};
    size_t most[CContentLoadBudget::kKindCount] = {};
    for (const std::string& skin : skins) {
        SCOPED_TRACE(skin);
        ASSERT_TRUE(std::filesystem::exists(skin));
        CContentLoadScope scope;
        widget->LoadSkin(skin.c_str(), 1.0);
        const CContentLoadBudget& budget = scope.GetBudget();
        EXPECT_FALSE(budget.IsAnySpent()) << Messages();
        for (int kind = 0; kind < CContentLoadBudget::kKindCount; ++kind) {
            const auto k = CContentLoadBudget::EKind(kind);
            EXPECT_LT(budget.GetUsed(k) * 20, budget.GetLimit(k)) << names[kind];
            most[kind] = std::max(most[kind], budget.GetUsed(k));
        }
        widget->UnloadSkin();
    }
    std::string summary = "most any skin used:";
    for (int kind = 0; kind < CContentLoadBudget::kKindCount; ++kind)
        summary += std::string(" ") + names[kind] + " " + std::to_string(most[kind]);
    RecordProperty("usage", summary);
    std::printf("%s\n", summary.c_str());
}
