// Every choice of the plug-in slot's menu, played headless as a script of
// `velk-host gui --slot` plays it, with a plug-in loaded: each one shows what
// it did (a check mark or a label that changed, a dialog or a window shown,
// a value changed, a message) or is greyed. A choice that shows nothing is a
// failure, unless what it sets was already so (then it shows it after a
// sibling choice changed it).
// Also the slot's file dialogs take a VST3 bundle as the plug-in.
#include "tests/pluginhost/HostingTestSupport.h"
#include "tests/support/MenuWalk.h"
#include "tests/support/CScopedEnv.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Where the sample slot skin's slot takes a click (its right end: the
// editor opens over the middle of the window).
constexpr const char* kSlotClick = "click 343,52";

using namespace VelkTest::MenuWalk;

class SlotMenuWalk : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(m_temp.Path().empty()); }

    // velk-host gui --slot with the script's lines.
    VelkTest::SChildResult Play(const std::string& plugin, const std::vector<std::string>& lines)
    {
        const std::string script = m_temp / "script.txt";
        {
            std::ofstream file(script);
            for (const std::string& line : lines)
                file << line << "\n";
        }
        VelkTest::SChildOptions options;
        options.workingDirectory = m_temp.Path();
        options.timeout = std::chrono::seconds(280);
        return VelkTest::RunHost({"gui", m_temp / "out.png", "--slot", "--plugin", plugin, "--script", script},
                                 options);
    }

    VelkTest::CTemporaryFolder m_temp;
    // Nothing the product writes lands in the user's own folders.
    TestSupport::CScopedEnv m_home {"HOME", m_temp.Path()};
    TestSupport::CScopedEnv m_data {"XDG_DATA_HOME", m_temp / "data"};
    TestSupport::CScopedEnv m_config {"XDG_CONFIG_HOME", m_temp / "config"};
    TestSupport::CScopedEnv m_documents {"XDG_DOCUMENTS_DIR", m_temp / "documents"};
};

TEST_F(SlotMenuWalk, EveryChoiceOfTheSlotsMenuShowsItsEffect)
{
    const std::string plugin = VelkTest::TestVSTPath("VelkTestEffect");
    const std::vector<std::string> load {"menu Load VST...", "file $PLUGIN", kSlotClick, "state save base.state"};
    std::vector<std::string> discover = load;
    discover.push_back(kSlotClick);
    const auto found = Play(plugin, discover);
    ASSERT_EQ(found.exitCode, 0) << found.out << found.err;
    const auto trees = MenuTrees(found.out);
    ASSERT_GE(trees.size(), 2u) << found.out;
    std::vector<std::string> choices = Choices(trees.back());
    ASSERT_GT(choices.size(), 20u) << Text(trees.back());
    // The choices that take the plug-in away come last, each from the loaded slot.
    std::vector<std::string> last;
    for (const char* taking : {"Remove Plug-in", "Cut"}) {
        const auto it = std::find(choices.begin(), choices.end(), taking);
        ASSERT_NE(it, choices.end()) << taking << "\n" << Text(trees.back());
        choices.erase(it);
        last.push_back(taking);
    }

    // Each choice, then the menu shown again (dismissed).
    std::vector<std::string> script = load;
    const auto play = [&](const std::string& choice) {
        script.push_back("menu " + choice);
        script.push_back(kSlotClick);
        script.push_back(kSlotClick);
    };
    for (const std::string& choice : choices)
        play(choice);
    for (const std::string& choice : last) {
        script.push_back("state load base.state");
        play(choice);
    }
    const auto walked = Play(plugin, script);
    EXPECT_EQ(walked.exitCode, 0) << walked.out << walked.err;
    // The output per choice: from "menu: CHOICE" to the next tree (what the
    // choice said), and the trees before and after it.
    std::vector<std::string> all = choices;
    all.insert(all.end(), last.begin(), last.end());
    size_t at = 0;
    // The choices that changed values, and those that showed nothing (with what they said).
    std::vector<std::string> changers;
    std::vector<std::pair<std::string, std::string>> silent;
    for (const std::string& choice : all) {
        const size_t chosen = walked.out.find("menu: " + choice + "\n", at);
        ASSERT_NE(chosen, std::string::npos) << choice << " was not chosen\n" << walked.out;
        const size_t before = walked.out.rfind("menu tree:\n", chosen);
        const size_t after = walked.out.find("menu tree:\n", chosen);
        ASSERT_NE(after, std::string::npos) << walked.out;
        const size_t end = walked.out.find("menu dismissed\n", after);
        ASSERT_NE(end, std::string::npos) << walked.out;
        const std::string said = walked.out.substr(chosen, after - chosen);
        const auto treeBefore = MenuTrees(walked.out.substr(before, chosen - before));
        const auto treeAfter = MenuTrees(walked.out.substr(after, end - after));
        ASSERT_EQ(treeBefore.size(), 1u);
        ASSERT_EQ(treeAfter.size(), 1u);
        // A choice already marked (a radio item chosen again) shows its mark.
        std::vector<std::string> marked;
        Choices(treeBefore[0], &marked);
        const bool wasMarked = std::find(marked.begin(), marked.end(), choice) != marked.end();
        if (said.find("changed: ") != std::string::npos)
            changers.push_back(choice);
        if (!ShowsSomething(said) && Text(treeBefore[0]) == Text(treeAfter[0]) && !wasMarked)
            silent.push_back({choice, said + "menu after it:\n" + Text(treeAfter[0])});
        at = end;
    }

    // A choice that sets values already so (a preset the plug-in starts at)
    // shows nothing from where the walk played it: played again after a
    // choice of the same sub-menu that changed values, it shows the change
    // back. Any other is a choice that does nothing.
    const auto parent = [](const std::string& choice) { return choice.substr(0, choice.rfind('/') + 1); };
    std::vector<std::string> again = load;
    std::vector<std::string> retried;
    for (const auto& [choice, said] : silent) {
        const auto sibling = std::find_if(changers.begin(), changers.end(), [&](const std::string& other) {
            return other.find('/') != std::string::npos && parent(other) == parent(choice);
        });
        if (sibling == changers.end()) {
            ADD_FAILURE() << "\"" << choice << "\" showed nothing of what it did:\n" << said;
            continue;
        }
        for (const std::string& step : {*sibling, choice}) {
            again.push_back("menu " + step);
            again.push_back(kSlotClick);
            again.push_back(kSlotClick);
        }
        retried.push_back(choice);
    }
    if (retried.empty())
        return;
    const auto replayed = Play(plugin, again);
    EXPECT_EQ(replayed.exitCode, 0) << replayed.out << replayed.err;
    at = 0;
    for (const std::string& choice : retried) {
        const size_t chosen = replayed.out.find("menu: " + choice + "\n", at);
        ASSERT_NE(chosen, std::string::npos) << choice << " was not chosen\n" << replayed.out;
        const size_t after = replayed.out.find("menu tree:\n", chosen);
        ASSERT_NE(after, std::string::npos) << replayed.out;
        const std::string said = replayed.out.substr(chosen, after - chosen);
        EXPECT_NE(said.find("changed: "), std::string::npos)
            << "\"" << choice << "\" showed nothing of what it did, even after another choice changed values:\n"
            << said;
        at = after;
    }
}

// The MIDI routing choices show the choice made and keep it, and the MIDI
// they route reaches the plug-in (the test instrument plays the number of
// events of a block).
TEST_F(SlotMenuWalk, MIDIRoutingChoicesShowTheChoiceMade)
{
    const std::string plugin = VelkTest::TestVSTPath("VelkTestInstrument");
    const auto run = Play(plugin, {"menu Load VST...", "file $PLUGIN", kSlotClick, "note 1 60 100", "audio 0.1",
                                   "menu MIDI Input/All Inputs", kSlotClick, "note 1 60 100", "audio 0.1",
                                   "menu MIDI Output/All Outputs", kSlotClick, "menu MIDI Input/Sequencer/Channel 3",
                                   kSlotClick, kSlotClick});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const size_t none = run.out.find("audio 0.10 s: output peak 0.0000, through the plug-in\n");
    EXPECT_NE(none, std::string::npos) << "a note reached the plug-in before any routing\n" << run.out;
    EXPECT_NE(run.out.find("audio 0.10 s: output peak 1.0000, through the plug-in\n", none), std::string::npos)
        << "the note did not reach the plug-in through All Inputs\n"
        << run.out;
    const auto trees = MenuTrees(run.out);
    ASSERT_GE(trees.size(), 5u) << run.out;
    // The "MIDI Input" sub-menu of a tree, one line each.
    const auto inputs = [](const std::string& tree) {
        const size_t from = tree.find("\nMIDI Input");
        return from == std::string::npos ? std::string() : tree.substr(from, tree.find("\nMIDI Output") - from) + "\n";
    };
    const std::string afterAll = inputs(Text(trees[trees.size() - 3]));
    EXPECT_NE(afterAll.find("\n  All Inputs [x]\n"), std::string::npos) << afterAll;
    EXPECT_EQ(afterAll.find("\n  None [x]\n"), std::string::npos) << afterAll;
    const std::string last = Text(trees.back());
    EXPECT_NE(last.find("  All Outputs [x]\n"), std::string::npos) << last;
    EXPECT_NE(last.find("MIDI Input [x]\n"), std::string::npos) << last;
    // Channel 3 of the sequencer port alone, the other ports on all channels.
    const size_t sequencer = last.find("Sequencer [x]\n");
    ASSERT_NE(sequencer, std::string::npos) << last;
    EXPECT_NE(last.find("Channel 3 [x]\n", sequencer), std::string::npos) << last;
    EXPECT_EQ(last.find("All Channels [x]\n", sequencer), std::string::npos) << last;
}

// "Load VST3..." takes a VST3 plug-in as it is installed: its bundle folder
// (with or without a trailing separator), or the module inside it; "Load
// VST..." given the module inside a bundle loads the bundle too.
TEST_F(SlotMenuWalk, TheFileDialogsTakeAVST3BundleAsThePlugin)
{
    const std::string bundle = VelkTest::TestVST3Path("VelkTestVST3Effect");
    ASSERT_TRUE(fs::is_directory(bundle)) << bundle;
    std::string module;
    for (const auto& entry : fs::recursive_directory_iterator(bundle))
        if (entry.path().extension() == ".so")
            module = entry.path().string();
    ASSERT_FALSE(module.empty());
    struct SCase
    {
        const char* menu;
        std::string answer;
    };
    for (const SCase& c : {SCase {"Load VST3...", bundle}, SCase {"Load VST3...", bundle + "/"},
                           SCase {"Load VST3...", module}, SCase {"Load VST...", module}}) {
        const auto run = Play(VelkTest::TestVSTPath("VelkTestEffect"),
                              {std::string("menu ") + c.menu, "file " + c.answer, kSlotClick});
        EXPECT_EQ(run.exitCode, 0) << c.answer << "\n" << run.out << run.err;
        EXPECT_EQ(run.out.find("does not exist"), std::string::npos) << c.answer << "\n" << run.out;
        EXPECT_NE(run.out.find("plug-in: Velk Test VST3 Effect"), std::string::npos) << c.answer << "\n" << run.out;
    }
}

} // namespace
