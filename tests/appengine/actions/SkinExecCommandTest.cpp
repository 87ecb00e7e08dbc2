// velk-host skin --exec runs the actions of the sample actions skin: a
// threaded folder scan and a URL load in one sequence, the presets' map,
// copy and paste, save and load, and dialogs answered with --answer.
#include "tests/appengine/actions/DelayedHttpServer.h"
#include "tests/support/CLoopbackHttpServer.h"
#include "tests/support/CScopedEnv.h"

#include "appengine/access/ContentFolders.h"
#include "appengine/actions/ContentAccess.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

const std::string kSampleSkin = std::string(VELK_TEST_DATA_DIR) + "/../../tools/samples/skin/Actions.xml";

// The number printed as "ID = number (text)", or NaN.
double Printed(const std::string& out, const std::string& id)
{
    const size_t at = out.find("\n" + id + " = ");
    return at == std::string::npos ? std::nan("") : std::stod(out.substr(at + id.size() + 4));
}

// The text printed as "ID = \"text\"".
std::string PrintedText(const std::string& out, const std::string& id)
{
    const std::string start = "\n" + id + " = \"";
    const size_t at = out.find(start);
    if (at == std::string::npos)
        return "(none)";
    const size_t end = out.find("\"\n", at + start.size());
    return out.substr(at + start.size(), end - at - start.size());
}

class SkinExecCommandTest : public ::testing::Test
{
protected:
    SkinExecCommandTest()
    {
        // A copy of the sample, so that the presets it scans are in its folder.
        std::filesystem::copy_file(kSampleSkin, skin);
        Preset("a.preset", "0.2", "0.8", "0.1");
        Preset("b.preset", "0.7", "0.3", "0.6");
        Preset("sub/c.preset", "0.5", "0.1", "0.9");
        std::ofstream(folder / "presets/notes.txt") << "<Preset gain=\"1\"/>";
        port = server.Port();
    }
    void Preset(const std::string& name, const char* gain, const char* tone, const char* drive)
    {
        const std::filesystem::path path = std::filesystem::path(folder / "presets") / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "<Preset gain=\"" << gain << "\" tone=\"" << tone << "\" drive=\"" << drive << "\"/>";
    }
    VelkTest::SChildResult Run(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {"skin", skin, folder / "actions.png", "--set",
                                             "folder=" + (folder / "presets")});
        auto result = VelkTest::RunHost(arguments);
        result.out = "\n" + result.out;
        return result;
    }

    VelkTest::CTemporaryFolder folder;
    const std::string skin = folder / "Actions.xml";
    // The server is on this computer: only tests let content ask it.
    TestSupport::CScopedEnv loopback {"VELK_TEST_ALLOW_LOOPBACK_HTTP", "1"};
    VelkTest::CLoopbackHttpServer server;
    int port = 0;
};

TEST_F(SkinExecCommandTest, SequenceMapCopyPasteAndFiles)
{
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/hello";
    // The skin saves in its own data folder (its default, relative name)
    // and loads from there.
    TestSupport::CScopedEnv data("XDG_DATA_HOME", folder / "data");
    const std::string exported = Velk::AppEngine::GUIActions::SkinDataFolderFor(folder.Path()) + "/gain.export";
    const auto first = Run({"--set", "url=" + url, "--set",
                            "gain=0.7", "--set", "tone=0.3", "--set", "drive=0.6", "--exec", "fetch", "--exec",
                            "analyze", "--exec", "project", "--exec", "copy", "--exec", "paste", "--exec", "save",
                            "--exec", "load_file", "--get", "files.count", "--get", "body", "--get", "status",
                            "--get", "headers", "--get", "response_url", "--get", "progress", "--get",
                            "max_progress", "--get", "points[1].name", "--get", "points[1].x", "--get",
                            "points[1].y", "--get", "x", "--get", "y", "--get", "pasted", "--get", "loaded"});
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    for (const char* id : {"fetch", "analyze", "project", "copy", "paste", "save", "load_file"})
        EXPECT_NE(first.out.find(std::string("\nran ") + id + "\n"), std::string::npos) << id << first.out;
    // The scan ran on its thread and listed the three presets, a folder down too.
    EXPECT_EQ(Printed(first.out, "files.count"), 3.0) << first.out;
    EXPECT_EQ(PrintedText(first.out, "body"), "hi there");
    EXPECT_EQ(Printed(first.out, "status"), 200.0);
    EXPECT_NE(PrintedText(first.out, "headers").find("X-Test=yes"), std::string::npos) << first.out;
    EXPECT_EQ(PrintedText(first.out, "response_url"), url);
    EXPECT_EQ(Printed(first.out, "progress"), 8.0);
    EXPECT_GE(Printed(first.out, "max_progress"), Printed(first.out, "progress"));
    // b.preset holds the values set: the projection lands on its point.
    EXPECT_EQ(PrintedText(first.out, "points[1].name"), "b");
    EXPECT_NEAR(Printed(first.out, "x"), Printed(first.out, "points[1].x"), 1e-9);
    EXPECT_NEAR(Printed(first.out, "y"), Printed(first.out, "points[1].y"), 1e-9);
    EXPECT_EQ(Printed(first.out, "pasted"), 0.7) << "through the clipboard";
    EXPECT_EQ(Printed(first.out, "loaded"), 0.7) << "through the file";
    std::ifstream in(exported);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<Export"), std::string::npos) << text;

    // Synthesis at that point gives b's values back, and b as the closest.
    const auto second =
        Run({"--set", "x=" + std::to_string(Printed(first.out, "x")), "--set",
             "y=" + std::to_string(Printed(first.out, "y")), "--exec", "scan", "--exec", "analyze", "--exec",
             "synthesize", "--get", "gain", "--get", "tone", "--get", "drive", "--get", "closest"});
    ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
    EXPECT_NEAR(Printed(second.out, "gain"), 0.7, 1e-5) << second.out;
    EXPECT_NEAR(Printed(second.out, "tone"), 0.3, 1e-5);
    EXPECT_NEAR(Printed(second.out, "drive"), 0.6, 1e-5);
    EXPECT_EQ(Printed(second.out, "closest"), 1.0);
}

TEST_F(SkinExecCommandTest, AThreadedScanIsWaitedForUntilItEnds)
{
    // Each of the links the scan lists goes through "h" 29 times, and "h"
    // through 1600 path components: every entry costs the kernel some 46000
    // steps, so that the scan runs far longer than the 0.2 s a run may stay
    // quiet, with no news until it ends. The preset it must find comes last.
    const std::filesystem::path big = std::filesystem::path(folder / "presets") / "big";
    std::filesystem::create_directories(big / "d");
    std::ofstream(big / "t") << "";
    std::string winding = "d/..";
    for (int i = 0; i < 800; ++i)
        winding += "/d/..";
    std::filesystem::create_symlink(winding, big / "h");
    std::string target;
    for (int i = 0; i < 29; ++i)
        target += "h/";
    target += "t";
    for (int i = 0; i < 1000; ++i)
        std::filesystem::create_symlink(target, big / ("l" + std::to_string(i)));
    Preset("big/zz/last.preset", "0.1", "0.2", "0.3");
    const auto run = Run({"--exec", "scan", "--get", "files.count"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\nran scan\n"), std::string::npos) << run.out;
    EXPECT_EQ(Printed(run.out, "files.count"), 4.0) << run.out;
}

// What an action logs while it runs is printed as the load log is, before
// the values; a refusal is the skin's own business, not a failed run, but
// the action's line says it met an error.
TEST_F(SkinExecCommandTest, WhatTheActionsLogIsPrinted)
{
    const std::string outside = folder / "elsewhere.export";
    const auto run = Run({"--set", "export_file=" + outside, "--exec", "save", "--get", "gain"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string refusal = "\nerror: '" + outside + "': refused to write, a skin saves only in its own data folder '" +
                                Velk::AppEngine::GUIActions::SkinDataFolderFor(folder.Path()) + "'.\n";
    const size_t at = run.out.find(refusal);
    EXPECT_NE(at, std::string::npos) << run.out;
    EXPECT_EQ(run.out.find(refusal, at + 1), std::string::npos) << "printed once";
    EXPECT_LT(at, run.out.find("\nran save, with an error (above)\n")) << run.out;
    EXPECT_FALSE(std::filesystem::exists(outside));
}

TEST_F(SkinExecCommandTest, AnswersGoToTheDialogsInOrder)
{
    const std::string chosen = folder / "presets/a.preset";
    const auto answered = Run({"--exec", "ask", "--answer", "1", "--exec", "pick_colour", "--answer", "255,0,128",
                               "--exec", "choose_file", "--answer", chosen, "--exec", "ask", "--answer", "2",
                               "--get", "answer", "--get", "colour.r", "--get", "colour.g",
                               "--get", "colour.b", "--get", "chosen_file"});
    ASSERT_EQ(answered.exitCode, 0) << answered.out << answered.err;
    EXPECT_EQ(Printed(answered.out, "answer"), 2.0) << answered.out;
    EXPECT_EQ(Printed(answered.out, "colour.r"), 1.0);
    EXPECT_EQ(Printed(answered.out, "colour.g"), 0.0);
    EXPECT_EQ(Printed(answered.out, "colour.b"), 0.501960813999176);
    EXPECT_EQ(PrintedText(answered.out, "chosen_file"), chosen);

    // Without an answer, or with "cancel", a dialog changes nothing (the
    // colour dialog writes its starting colour back).
    const auto cancelled = Run({"--exec", "ask", "--exec", "pick_colour", "--answer", "cancel", "--exec",
                                "choose_file", "--get", "answer", "--get", "colour.r", "--get", "chosen_file"});
    ASSERT_EQ(cancelled.exitCode, 0) << cancelled.out << cancelled.err;
    EXPECT_EQ(Printed(cancelled.out, "answer"), -1.0);
    EXPECT_EQ(Printed(cancelled.out, "colour.r"), 0.501960813999176);
    EXPECT_EQ(PrintedText(cancelled.out, "chosen_file"), "");

    const auto wrong = Run({"--exec", "nothing", "--exec", "gain", "--answer", "3"});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_NE(wrong.out.find("error: nothing: Unknown identifier (object does not exist)."), std::string::npos)
        << wrong.out;
    EXPECT_NE(wrong.out.find("error: gain: Unknown action identifier (wrong object type)."), std::string::npos);
    EXPECT_NE(wrong.out.find("warning: 1 answer(s) not used."), std::string::npos);
}

// A Sequence "load;parse" whose LoadURL is asked with threaded="false",
// answered after 1.5 s: --exec took the run for over once no action ran, and
// "parsed" was printed empty. The rest of the Sequence runs before the next
// step now, up to its request's time-out.
TEST_F(SkinExecCommandTest, ASequenceWaitingForAnAnswerIsWaitedFor)
{
    VelkTest::CDelayedHttpServer delayed;
    const std::string loadurl = folder / "loadurl.xml";
    std::ofstream(loadurl)
        << "<SKIN width=\"40\" height=\"20\"><STRING id=\"url\"/><STRING id=\"body\"/><STRING id=\"parsed\"/>"
           "<ACTION type=\"LoadURL\" id=\"load\" url_string_id=\"url\" response_body_string_id=\"body\" "
           "threaded=\"false\"/>"
           "<ACTION type=\"Script\" id=\"parse\" requires=\"body;parsed\" "
           "script=\"parsed = &quot;got &quot;; parsed += body;\"/>"
           "<ACTION type=\"Sequence\" id=\"loadparse\" action_ids=\"load;parse\"/></SKIN>";
    const auto run = VelkTest::RunHost({"skin", loadurl, folder / "loadurl.png", "--set", "url=" + delayed.Url(1500),
                                        "--exec", "loadparse", "--get", "parsed"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("\nran loadparse\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("parsed = \"got after 1500\""), std::string::npos) << run.out;
}

// A skin's timer runs a Sequence whose threaded="false" LoadURL asks a
// server that answers in 15 minutes, with a 900 s time-out: --exec waited for
// it after every action as for the action's own work. An action's step waits
// only for what the action started.
TEST_F(SkinExecCommandTest, AnActionDoesNotWaitForATimersRequest)
{
    VelkTest::CDelayedHttpServer delayed;
    const std::string skin = folder / "timerload.xml";
    std::ofstream(skin)
        << "<SKIN width=\"40\" height=\"20\"><STRING id=\"url\"/><STRING id=\"body\"/><STRING id=\"marks\"/>"
           "<ACTION type=\"LoadURL\" id=\"slow\" url_string_id=\"url\" response_body_string_id=\"body\" "
           "threaded=\"false\" timeout_seconds=\"900\"/>"
           "<ACTION type=\"Script\" id=\"after\" requires=\"body\" script=\"body = &quot;answered&quot;;\"/>"
           "<ACTION type=\"Sequence\" id=\"poll\" action_ids=\"slow;after\"/>"
           "<TIMER id=\"t\" refresh_time_ms=\"100\"/><ACTION_TRIGGER event_id=\"t.elapsed\" action_id=\"poll\"/>"
           "<ACTION type=\"Script\" id=\"mark\" requires=\"marks\" script=\"marks += &quot;x&quot;;\"/></SKIN>";
    // The timer's first run comes with the second that passes after the
    // first action: the later ones find its request waiting. Waiting for it
    // would take 15 minutes: the child's bound ends the run long before.
    const auto run = VelkTest::RunHost({"skin", skin, folder / "timerload.png", "--set", "url=" + delayed.Url(900000),
                                        "--exec", "mark", "--exec", "mark", "--exec", "mark", "--get", "marks",
                                        "--get", "body"});
    EXPECT_EQ(run.signal, 0) << run.out << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("marks = \"xxx\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("body = \"\""), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("did not complete"), std::string::npos) << run.out;
}

} // namespace
