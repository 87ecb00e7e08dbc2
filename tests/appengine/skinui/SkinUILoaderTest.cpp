#include "appengine/model/ISkinModel.h"
#include "core/events/CEventProvider.h"
#include "datamodel/actions/CAction.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/runtime/ModelTypeInfo.h"
#include "tests/appengine/skinui/SkinUITestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using namespace SkinUITest;
using Velk::AppEngine::CSkinUIFactory;

namespace {

class SkinLoaderTest : public ::testing::Test, public SLoaderFixture
{
protected:
    std::string WriteSkin(const std::string& text)
    {
        const auto folder = std::filesystem::temp_directory_path() /
                            ("velk_skinui_" + std::to_string(::getpid()) + "_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder);
        m_folder = folder;
        const auto path = folder / "skin.vuiml";
        std::ofstream(path) << text;
        return path.string();
    }
    void TearDown() override
    {
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder);
    }
    std::filesystem::path m_folder;
};

TEST_F(SkinLoaderTest, StringLoadLogsItsPassesAndHandsTheSettingsOver)
{
    ASSERT_TRUE(Load("<SKIN name=\"N\" author=\"A\" show_info=\"1\" show_warnings=\"0\" refresh_priority=\"high\"/>"));
    EXPECT_TRUE(log.Has(2, "Pre-Parsing the skin..."));
    EXPECT_TRUE(log.Has(2, "Parsing the string..."));
    EXPECT_TRUE(log.Has(2, "Executing Post Open Commands"));
    EXPECT_TRUE(log.Has(2, "Building widgets..."));
    EXPECT_EQ(0, log.Count(0));
    EXPECT_EQ("N", host.name);
    EXPECT_EQ("A", host.author);
    EXPECT_EQ("", host.comment);
    EXPECT_EQ("", host.languageVersion);
    EXPECT_EQ("2.7.4", host.engineVersion);
    EXPECT_EQ(true, host.showInfo);
    EXPECT_EQ(false, host.showWarnings);
    EXPECT_FALSE(host.showMessages.has_value());
    EXPECT_EQ(2, host.refreshPriority);
    EXPECT_TRUE(host.background);
}

TEST_F(SkinLoaderTest, RefreshPriorityNames)
{
    for (const auto& [text, expected] : std::vector<std::pair<std::string, int>>{
             {"normal", 1}, {"high", 2}, {"low", 0}, {"HIGH", 0}}) {
        host.refreshPriority.reset();
        ASSERT_TRUE(Load(("<SKIN refresh_priority=\"" + text + "\"/>").c_str()));
        EXPECT_EQ(expected, host.refreshPriority) << text;
    }
}

TEST_F(SkinLoaderTest, FileLoadPreParsesOnceAfterAnExplicitPreParse)
{
    const std::string path = WriteSkin("<SKIN/>");
    ASSERT_TRUE(loader.PreParseFile(path.c_str()));
    ASSERT_TRUE(loader.LoadFile(path.c_str(), nullptr));
    loader.ResetBuildContext();
    EXPECT_EQ(1, CountText("Pre-Parsing the model..."));
    EXPECT_EQ(1, CountText("Parsing the skin..."));
    // One pre-parse serves one load: the next one runs its own.
    ASSERT_TRUE(loader.LoadFile(path.c_str(), nullptr));
    loader.ResetBuildContext();
    EXPECT_EQ(2, CountText("Pre-Parsing the model..."));
    EXPECT_FALSE(loader.IsPreParsed());
}

TEST_F(SkinLoaderTest, AFailedPreParseIsNeverParsed)
{
    EXPECT_FALSE(Load("<SKIN><unclosed></SKIN>"));
    EXPECT_EQ(1, CountText("Fatal error: skin loading failed"));
    EXPECT_EQ(0, CountText("Parsing the string..."));
    EXPECT_EQ(0, CountText("Building widgets..."));
    EXPECT_FALSE(loader.IsPreParsed());
}

TEST_F(SkinLoaderTest, AnElementErrorStillCompletesTheSkinButFailsTheLoad)
{
    EXPECT_FALSE(Load("<SKIN name=\"shown\"><LOAD_FONT/></SKIN>"));
    EXPECT_EQ(1, CountText("Fatal error: skin loading failed"));
    EXPECT_EQ(1, CountText("Cannot load font. \"file\" attribute missing."));
    EXPECT_EQ(1, CountText("Building widgets..."));
    EXPECT_EQ("shown", host.name);
}

TEST_F(SkinLoaderTest, UnknownTagsAreReportedOnlyInTheParsePass)
{
    EXPECT_TRUE(Load("<SKIN><NO_SUCH_THING/></SKIN>"));
    EXPECT_EQ(1, CountText("Skipping 'NO_SUCH_THING': unknown tag"));
}

TEST_F(SkinLoaderTest, RightClickActionAbsentEmptyAndNamed)
{
    host.SetRightClickAction(nullptr, false);
    ASSERT_TRUE(Load("<SKIN/>"));
    EXPECT_EQ(nullptr, host.rightClick);

    ASSERT_TRUE(Load("<SKIN right_click_action=\"\"/>"));
    ASSERT_NE(nullptr, host.rightClick);
    EXPECT_TRUE(host.rightClickOwned);
    host.rightClick->Execute(); // does nothing
    // Unloading the skin gives the host its default back.
    host.ui.Disconnect();
    EXPECT_EQ(nullptr, host.rightClick);

    auto* action = new Velk::DataModel::Objects::CAction();
    ASSERT_TRUE(host.ui.GetSkinModel().AddAction("menu", action, nullptr, true));
    ASSERT_TRUE(Load("<SKIN right_click_action=\"menu\"/>"));
    EXPECT_EQ(1, host.connectedWrites);
    EXPECT_NE(nullptr, host.connectedAction);

    EXPECT_FALSE(Load("<SKIN right_click_action=\"missing\"/>"));
    EXPECT_TRUE(log.Has(0, "missing: Unknown identifier (object does not exist)."));
}

TEST_F(SkinLoaderTest, WindowOpacityIsReadAsAFractionOrAPercentage)
{
    const struct
    {
        const char* text;
        double expected;
    } cases[] = {{"50%", 0.5}, {"2", 1.0}, {"-1", 0.0}, {"0.25", 0.25}, {"abc", 1.0}};
    for (const auto& c : cases) {
        host.opacity = 0.77;
        ASSERT_TRUE(Load((std::string("<SKIN window.opacity=\"") + c.text + "\"/>").c_str()));
        EXPECT_DOUBLE_EQ(c.expected, host.opacity) << c.text;
    }
    // Not a number at all: nothing is written.
    host.opacityWrites = 0;
    ASSERT_TRUE(Load("<SKIN window.opacity=\"nan\"/>"));
    ASSERT_TRUE(Load("<SKIN window.opacity=\"\"/>"));
    EXPECT_EQ(0, host.opacityWrites);
}

TEST_F(SkinLoaderTest, OnlyTheGivenDimensionIsScaled)
{
    host.GiveLightWidget(300, 200);
    host.ui.SetScaleFactor(1.5);
    // The size the root element gives the host, before any layout.
    const auto rootSize = [this](const char* skin) {
        host.light->SetSize(Velk::Core::C2DSize(300, 200));
        host.light->sizes.clear();
        Load(skin);
        return host.light->sizes.empty() ? Velk::Core::C2DSize(-1, -1) : host.light->sizes.front();
    };
    Velk::Core::C2DSize size = rootSize("<SKIN width=\"101\"/>");
    EXPECT_EQ(152, size.width); // 151.5 away from zero
    EXPECT_EQ(200, size.height);

    size = rootSize("<SKIN/>");
    EXPECT_EQ(450, size.width);
    EXPECT_EQ(300, size.height);

    // A hostile size is bounded before anything is allocated for it.
    size = rootSize("<SKIN width=\"1e300\" height=\"nan\"/>");
    EXPECT_EQ(32767, size.width);
    EXPECT_EQ(200, size.height);
}

TEST_F(SkinLoaderTest, WindowObjectsArePublishedForTopLevelSkinsThatUseThem)
{
    const char* skin = "<SKIN><PARAM id=\"mirror\" min=\"0\" max=\"1\"/>"
                       "<PARAM_LINK from=\"window.loaded\" to=\"mirror\"/>"
                       "<PARAM_LINK from=\"window.opacity\" to=\"mirror\"/></SKIN>";
    ASSERT_TRUE(Load(skin)) << (log.messages.empty() ? "" : log.messages.back().second);
    auto& dictionary = host.ui.GetSkinModel().GetObjectsDictionary();
    ASSERT_NE(nullptr, dictionary.GetObject("window.loaded"));
    ASSERT_NE(nullptr, dictionary.GetObject("window.opacity"));
    auto* loaded = static_cast<Velk::DataModel::ModelFaces::IConstParam*>(
        dictionary.GetObject("window.loaded")->GetInterface(Velk::Runtime::ModelInterfaceIds::kConstCaptureParam));
    ASSERT_NE(nullptr, loaded);
    EXPECT_STREQ("Window Loaded", loaded->GetInfo().GetName());
    EXPECT_EQ(0, loaded->GetInfo().GetType());
    EXPECT_DOUBLE_EQ(0.0, loaded->GetValue());
    host.loaded = true;
    EXPECT_DOUBLE_EQ(1.0, loaded->GetValue());

    // A sub-skin publishes neither.
    SkinUITest::CRecordingLog subLog;
    Velk::AppEngine::CSkinParser subParser(&subLog);
    CFakeSkinWidget subHost(&subLog, &host.ui);
    CSkinUIFactory sub(&subLog, &subParser, &subHost, nullptr, &host.ui);
    sub.LoadString(skin, nullptr);
    sub.ResetBuildContext();
    EXPECT_EQ(nullptr, subHost.ui.GetSkinModel().GetObjectsDictionary().GetObject("window.loaded"));
}

TEST_F(SkinLoaderTest, LogFilePathStaysInsideTheSkinFolder)
{
    const std::string path = WriteSkin("<SKIN log_file_path=\"logs/load.txt\"/>");
    ASSERT_TRUE(loader.LoadFile(path.c_str(), nullptr));
    loader.ResetBuildContext();
    EXPECT_EQ("logs/load.txt", host.logFilePath);

    for (const char* hostile : {"/tmp/x.txt", "../x.txt", "logs/../../x.txt", "\\\\server\\x"}) {
        host.logFilePath = "unchanged";
        EXPECT_FALSE(Load((std::string("<SKIN log_file_path=\"") + hostile + "\"/>").c_str())) << hostile;
        EXPECT_EQ("unchanged", host.logFilePath) << hostile;
    }
}

} // namespace

namespace {

TEST_F(SkinLoaderTest, ElementsArePlacedUnderTheRootAndBalanced)
{
    host.GiveLightWidget(100, 100);
    const bool loaded = Load("<SKIN><COLUMN h_margin=\"4\" scaling=\"2\"><ROW><CELL/><LAYER_STACK/></ROW></COLUMN>"
                             "<TABLE><TABLE_ROW height=\"50%\"/></TABLE></SKIN>");
    for (const auto& m : log.messages)
        EXPECT_NE(0, m.first) << m.second;
    EXPECT_TRUE(loaded);
    auto& handler = loader.GetElementsHandler();
    EXPECT_EQ(0u, handler.GetPlacementDepth());
    EXPECT_EQ(0u, handler.GetFontDepth());
}

} // namespace
