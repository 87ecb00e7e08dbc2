// Every command of the Presets menu, chosen through the menu as a user
// chooses it (velk-host gui playing a script: a click on the window's menu
// button, the item picked by its labels), and the skin's preset steps
// clicked, each after a drag on Send Gain changed the values; each shows its
// effect on the values, the preset and the user's files.
#include "tests/support/CScopedEnv.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The Send knob of the product's window dragged up: Send Gain leaves 0 dB.
constexpr const char* kDrag = "drag 66,146 0,-40\n";
// The window's menu button, and the skin's previous and next preset buttons.
constexpr const char* kOpenMenu = "click 572,24\n";
constexpr const char* kPrevious = "click 201,24\n";
constexpr const char* kNext = "click 421,24\n";

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// What was printed between the second and the third print of Send Gain:
// what the command did.
std::string Said(const std::string& out)
{
    size_t at = out.find("dsp.input1 = ");
    at = at == std::string::npos ? at : out.find("dsp.input1 = ", at + 1);
    if (at == std::string::npos)
        return "(not printed twice)";
    at = out.find('\n', at);
    const size_t end = out.find("dsp.input1 = ", at);
    return out.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

// The value of Send Gain each "print dsp.input1" printed, in order.
std::vector<std::string> Printed(const std::string& out)
{
    std::vector<std::string> values;
    for (size_t at = out.find("dsp.input1 = "); at != std::string::npos; at = out.find("dsp.input1 = ", at + 1))
        values.push_back(out.substr(at + 13, out.find('\n', at) - at - 13));
    return values;
}

class PresetsMenuCommands : public ::testing::Test
{
public:
    PresetsMenuCommands()
    {
        const fs::path root = fs::path(VELK_TEST_DATA_DIR).parent_path().parent_path();
        factory = root / "audio/plugin/data/Presets/Factory";
        user = m_temp / "documents/Corvanel Audio/CV Vantrel/Presets";
        userDefault = m_temp / "data/Corvanel Audio/CV Vantrel/Default.preset";
    }

    // A new instance's window playing the script; what it printed.
    std::string Play(const std::string& script)
    {
        const std::string file = m_temp / "script.txt";
        std::ofstream(file) << script;
        VelkTest::SChildOptions options;
        options.workingDirectory = m_temp.Path();
        options.timeout = std::chrono::seconds(240);
        const VelkTest::SChildResult run = VelkTest::RunHost({"gui", m_temp / "out.png", "--script", file}, options);
        EXPECT_EQ(run.exitCode, 0) << script << run.out << run.err;
        return run.out;
    }

    // A factory preset copied as the user's own, or as the user default.
    void Copy(const char* factoryPreset, const fs::path& to) const
    {
        fs::create_directories(to.parent_path());
        fs::copy_file(factory / factoryPreset, to, fs::copy_options::overwrite_existing);
    }

    // Each case starts as a new user.
    void Forget() const
    {
        for (const char* folder : {"data", "config", "documents"})
            fs::remove_all(m_temp / folder);
    }

    VelkTest::CTemporaryFolder m_temp;
    TestSupport::CScopedEnv m_home {"HOME", m_temp.Path()};
    TestSupport::CScopedEnv m_data {"XDG_DATA_HOME", m_temp / "data"};
    TestSupport::CScopedEnv m_config {"XDG_CONFIG_HOME", m_temp / "config"};
    TestSupport::CScopedEnv m_documents {"XDG_DOCUMENTS_DIR", m_temp / "documents"};
    fs::path factory, user, userDefault;
};

// One command: the files it starts from, the steps before the drag (a
// preset loaded), the steps that choose it, and what it shows.
struct SCommand
{
    const char* name;
    std::function<void(const PresetsMenuCommands&)> arrange;
    std::string before;
    std::string choose;
    std::vector<std::string> shown; // in what it printed
    std::string sendGain;           // Send Gain after it; empty: as dragged
};

std::string Menu(const std::string& labels, const std::string& file = "")
{
    return "menu " + labels + "\n" + (file.empty() ? "" : "file " + file + "\n") + kOpenMenu;
}

} // namespace

TEST_F(PresetsMenuCommands, EachCommandChosenAfterADragShowsItsEffect)
{
    const std::string mine = (user / "Mine.preset").string();
    const std::string saved = (user / "Saved.preset").string();
    const std::string loadMine = Menu("Presets/Load...", mine);
    const auto mineIsSendMinus6 = [&](const PresetsMenuCommands& t) { t.Copy("Send -6 dB.preset", mine); };
    const auto userDefaultIsSendMinus12 = [&](const PresetsMenuCommands& t) {
        t.Copy("Send -12 dB, Rcv +6 dB.preset", t.userDefault);
    };
    // What the next and previous steps go to from the factory Default.
    const std::string next = "preset = Send -12 dB, Rcv +6 dB", previous = "preset = Thru Only";
    const std::vector<SCommand> commands = {
        {"Revert of the factory Default", nullptr, "", Menu("Presets/Revert"),
         {"changed: Send Gain = +0.00 dB"}, "+0.00 dB"},
        {"Revert of a user preset", mineIsSendMinus6, loadMine, Menu("Presets/Revert"),
         {"changed: Send Gain = -6.00 dB"}, "-6.00 dB"},
        {"Revert of the user default", userDefaultIsSendMinus12, "", Menu("Presets/Revert"),
         {"changed: Send Gain = -12.00 dB"}, "-12.00 dB"},
        {"Load...", mineIsSendMinus6, "", loadMine, {"changed: Send Gain = -6.00 dB", "preset = Mine"}, "-6.00 dB"},
        {"a preset of the list", nullptr, "", Menu("Presets/000/002 - Send -6 dB"),
         {"changed: Send Gain = -6.00 dB", "preset = Send -6 dB"}, "-6.00 dB"},
        {"the next preset", nullptr, "", kNext, {"changed: Send Gain = -12.00 dB", next}, "-12.00 dB"},
        {"the previous preset", nullptr, "", kPrevious, {"changed: Send Gain = -60.00 dB", previous}, "-60.00 dB"},
        {"Save", mineIsSendMinus6, loadMine, Menu("Presets/Save"), {"wrote: " + mine}, ""},
        {"Save As...", nullptr, "", Menu("Presets/Save As...", saved), {"wrote: " + saved, "preset = Saved"}, ""},
        {"Save As User Default", nullptr, "", Menu("Presets/Save As User Default"), {"wrote: " + userDefault.string()},
         ""},
        {"Clear User Default", userDefaultIsSendMinus12, "", Menu("Presets/Clear User Default"),
         {"removed: " + userDefault.string()}, ""},
    };
    for (const SCommand& c : commands) {
        SCOPED_TRACE(c.name);
        Forget();
        if (c.arrange)
            c.arrange(*this);
        const std::string out =
            Play(c.before + "print dsp.input1\n" + kDrag + "print dsp.input1\n" + c.choose + "print dsp.input1\n");
        const std::vector<std::string> values = Printed(out);
        ASSERT_EQ(values.size(), 3u) << out;
        // The drag changed the values the command then acts on.
        EXPECT_NE(values[1], values[0]) << out;
        const std::string said = Said(out);
        for (const std::string& shown : c.shown)
            EXPECT_NE(said.find(shown), std::string::npos) << "\"" << shown << "\" not in:\n" << said;
        if (c.sendGain.empty())
            EXPECT_EQ(values[2], values[1]) << out;
        else
            EXPECT_NE(values[2].find("(" + c.sendGain + ")"), std::string::npos) << values[2];
    }
}

// What Save, Save As and Save As User Default wrote holds the dragged
// values: a new instance starts from the user default with them, named so,
// and Revert there brings them back; once the user default is cleared, a new
// instance starts from the factory Default.
TEST_F(PresetsMenuCommands, WhatTheSavesWroteIsWhatANewInstanceFindsAndRevertsTo)
{
    Forget();
    const std::string saved = (user / "Saved.preset").string();
    const std::string out = Play(std::string(kDrag) + "print dsp.input1\n" + Menu("Presets/Save As...", saved) +
                                 Menu("Presets/Save As User Default"));
    const std::vector<std::string> dragged = Printed(out);
    ASSERT_EQ(dragged.size(), 1u) << out;
    ASSERT_TRUE(fs::exists(saved));
    ASSERT_TRUE(fs::exists(userDefault));
    EXPECT_EQ(ReadFile(saved).find("param1=\"0\""), std::string::npos) << ReadFile(saved);

    const std::string fresh =
        Play("print dsp.input1\nprint current_preset.name\n" + std::string(kDrag) + Menu("Presets/Revert") +
             "print dsp.input1\n");
    const std::vector<std::string> values = Printed(fresh);
    ASSERT_EQ(values.size(), 2u) << fresh;
    EXPECT_EQ(values[0], dragged[0]) << fresh;
    EXPECT_NE(fresh.find("current_preset.name = \"User Default\""), std::string::npos) << fresh;
    EXPECT_EQ(values[1], dragged[0]) << "Revert brings the user default back\n" << fresh;

    Play(Menu("Presets/Clear User Default"));
    EXPECT_FALSE(fs::exists(userDefault));
    const std::vector<std::string> cleared = Printed(Play("print dsp.input1\n"));
    ASSERT_EQ(cleared.size(), 1u);
    EXPECT_EQ(cleared[0], "0 (+0.00 dB)");
}
