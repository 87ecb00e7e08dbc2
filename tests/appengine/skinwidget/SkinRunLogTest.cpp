// What a running skin logs neither floods nor stays silent: a message that
// comes again is counted, each text on its own (a worker's timers, the
// skin's and a model's own); a sub-skin loaded at run time that only warns
// tells its warnings; the log a running skin keeps is bounded. Fixtures in
// data/attacks/vuiml/run-logs.
#include "appengine/factory/ModelLookups.h"
#include "appengine/access/ContentBudgets.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "tests/appengine/skinwidget/SkinWidgetFrameTest.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;
namespace StandIn = Velk::Platform::Test;

namespace {

const std::string kFixtures = std::string(VELK_TEST_DATA_DIR) + "/attacks/vuiml/run-logs";

// Lines holding text that are not counts of it.
size_t ToldItself(const std::string& out, const std::string& text)
{
    size_t told = 0;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        told += line.find(text) != std::string::npos && line.find("Repeated ") == std::string::npos;
    return told;
}

// Timers that fail on every tick, one text or two in turn: each text is told
// once, then counted (before, 744 lines in under five seconds).
TEST(SkinRunLogTest, FailingTimersAreToldOncePerTextThenCounted)
{
    VelkTest::CTemporaryFolder temp;
    const std::string a = "Script of 'boomA': Exception: Index out of bounds";
    const std::string b = "Script of 'boomB': Exception: Divide by zero";
    const auto worker = VelkTest::RunHost(
        {"skin", kFixtures + "/two-timers.xml", temp / "out.png", "--exec", "touch", "--get", "n"});
    EXPECT_EQ(worker.exitCode, 0) << worker.out << worker.err;
    EXPECT_NE(worker.out.find("n = 1"), std::string::npos) << worker.out;
    EXPECT_EQ(ToldItself(worker.out, a), 1u) << worker.out;
    EXPECT_EQ(ToldItself(worker.out, b), 1u) << worker.out;

    // A model's own timer: 500 ticks in five seconds of its clock.
    const auto model = VelkTest::RunHost({"model", kFixtures + "/timer-model.xml", "--advance", "5000"});
    const std::string error = "Script of 'boom': Exception: Index out of bounds";
    EXPECT_EQ(ToldItself(model.out, error), 1u) << model.out;
    EXPECT_NE(model.out.find("Repeated 100 times so far: " + error), std::string::npos) << model.out;
    // The whole count once the model goes (fewer than 499 repeats where the
    // timers' run budget cut some ticks).
    EXPECT_NE(model.out.find(" times in all: " + error), std::string::npos) << model.out;
    size_t lines = 0;
    for (char c : model.out)
        lines += c == '\n';
    EXPECT_LT(lines, 30u) << model.out;
}

// A timer of the window's own and one of a sub-skin's fail on every tick:
// each message reaches the window's log once, then is counted, and `skin`
// prints the counts in all before it ends (before, the sub-skin's were never
// told, and neither printed the counts in all).
TEST(SkinRunLogTest, ASubSkinsRunTimeMessagesAreToldAndCountedInTheWindowsLog)
{
    VelkTest::CTemporaryFolder temp;
    const std::string error = "Script of 'boom': Exception: Index out of bounds";
    const auto own = VelkTest::RunHost({"skin", kFixtures + "/failing-timer.xml", temp / "out.png", "--input",
                                        "click 1,1", "--input", "click 2,2", "--exec", "boom"});
    EXPECT_EQ(own.exitCode, 0) << own.out << own.err;
    EXPECT_EQ(ToldItself(own.out, error), 1u) << own.out;
    EXPECT_NE(own.out.find(" times in all: " + error), std::string::npos) << own.out;

    const auto sub = VelkTest::RunHost({"skin", kFixtures + "/failing-sub.xml", temp / "out.png", "--exec", "touch",
                                        "--exec", "touch", "--exec", "touch"});
    EXPECT_EQ(sub.exitCode, 0) << sub.out << sub.err;
    EXPECT_EQ(ToldItself(sub.out, "failing-timer.xml: " + error), 1u) << sub.out;
    EXPECT_NE(sub.out.find("failing-timer.xml: Repeated "), std::string::npos) << sub.out;
    EXPECT_NE(sub.out.find(" times in all: " + error), std::string::npos) << sub.out;
    // The counts come before the values.
    EXPECT_LT(sub.out.find(" times in all: " + error), sub.out.find("ran touch")) << sub.out;
}

// A sub-skin set at run time that loads with a warning tells it (before,
// nothing was printed).
TEST(SkinRunLogTest, ARunTimeSubSkinLoadThatWarnsTellsItsWarnings)
{
    VelkTest::CTemporaryFolder temp;
    const auto run =
        VelkTest::RunHost({"skin", kFixtures + "/subrun.xml", temp / "out.png", "--set", "sub.src=warns.xml"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("warns.xml: WIDGET width=40000: more than 32767 pixels; it is limited to that."),
              std::string::npos)
        << run.out;
}

class SkinRunLogFrameTest : public ::SkinWidgetTest::CSkinWidgetFrameTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        frame.SetSize(Velk::Core::C2DSize(200, 100));
        Open();
        fs::copy(kFixtures, skin.Path(), fs::copy_options::recursive);
    }
    VelkTest::CTemporaryFolder skin;
};

// A sub-skin reloaded from a missing file again and again warns each time:
// the running skin's log keeps the latest messages and counts the others
// (before, 6,013 reloads grew it by 1.6 MB, never emptied). The bulk of the
// messages is logged straight into the skin's log, as a timer's reloads
// would, to keep the test short.
TEST_F(SkinRunLogFrameTest, TheLogOfARunningSkinIsBounded)
{
    const std::string path = skin / "subrun.xml";
    ASSERT_TRUE(widget->PreParseSkin(path.c_str())) << Messages();
    widget->GetSkinData().GetModel().GetRequiredIdSet().AddIdentifier("sub.src");
    ASSERT_TRUE(widget->LoadSkin(path.c_str(), 1.0)) << Messages();
    StandIn::PumpMessages();
    Velk::AppEngine::IAppObjectsDictionary& objects = widget->GetSkinData().GetModel().GetObjectsDictionary();
    auto* source = Velk::AppEngine::FindTypedObject<Velk::DataModel::ModelFaces::IString>(objects, "sub.src", false);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(objects.GetMessageLog(), nullptr);
    constexpr int kLogged = 1500;
    for (int i = 0; i < kLogged; ++i)
        objects.GetMessageLog()->Log(1, ("missing-" + std::to_string(i) + ".xml: the sub-skin's file does not exist; "
                                                                          "nothing is loaded.")
                                            .c_str(),
                                     0);
    constexpr int kReloads = 3;
    for (int i = 0; i < kReloads; ++i) {
        source->SetValue(("missing-" + std::to_string(kLogged + i) + ".xml").c_str());
        StandIn::PumpMessages();
    }
    const auto messages = widget->TakeRunMessages();
    ASSERT_FALSE(messages.empty());
    EXPECT_LE(messages.size(), Velk::AppEngine::ContentBudgets::kMaxRunLogMessages + 1);
    const std::string& note = messages.front().second;
    EXPECT_EQ(messages.front().first, 1);
    EXPECT_NE(note.find(" earlier messages were dropped: the log of a running skin keeps its latest 1000 messages."),
              std::string::npos)
        << note;
    // The count and what is kept are every message.
    EXPECT_EQ(std::stoul(note) + messages.size() - 1, size_t(kLogged + kReloads)) << note;
    EXPECT_NE(messages.back().second.find("missing-" + std::to_string(kLogged + kReloads - 1) +
                                          ".xml: the sub-skin's file does not exist; nothing is loaded."),
              std::string::npos)
        << messages.back().second;
    // Taken, the log is empty and counts from nothing again.
    source->SetValue("missing.xml");
    StandIn::PumpMessages();
    EXPECT_EQ(widget->TakeRunMessages().size(), 1u);
}

// A sub-skin a timer, state or script points at a broken file again and
// again tells its errors in the window's log: no box comes up over the
// window for a load the window's queue runs (one box a load before).
TEST_F(SkinRunLogFrameTest, ARunTimeSubSkinLoadThatFailsIsToldInTheLogNotInABox)
{
    std::ofstream(skin / "broken.xml") << "<SKIN><ROW>";
    const std::string path = skin / "subrun.xml";
    ASSERT_TRUE(widget->PreParseSkin(path.c_str())) << Messages();
    widget->GetSkinData().GetModel().GetRequiredIdSet().AddIdentifier("sub.src");
    ASSERT_TRUE(widget->LoadSkin(path.c_str(), 1.0)) << Messages();
    StandIn::PumpMessages();
    auto* source = Velk::AppEngine::FindTypedObject<Velk::DataModel::ModelFaces::IString>(
        widget->GetSkinData().GetModel().GetObjectsDictionary(), "sub.src", false);
    ASSERT_NE(source, nullptr);
    int boxes = 0;
    const auto previous = StandIn::SetMessageBoxResponder([&](const std::u16string&, const std::u16string&, UINT) {
        ++boxes;
        return IDOK;
    });
    for (const char* file : {"broken.xml", "subrun.xml", "broken.xml"}) {
        source->SetValue(file);
        StandIn::PumpMessages();
    }
    StandIn::SetMessageBoxResponder(previous);
    EXPECT_EQ(boxes, 0);
    int told = 0;
    for (const auto& [type, text] : widget->TakeRunMessages())
        told += text.find("broken.xml") != std::string::npos;
    EXPECT_GE(told, 1);
}

} // namespace
