// Every choice of the product's own menu, played headless as a script of
// `velk-host gui` plays it: each one shows what it did (a check mark or a
// label that changed, a dialog or a window shown, a value changed, a file
// written or removed in the user's folders, a page or folder handed to the
// desktop) or is greyed. A choice greyed at first is played where the walk
// first finds it enabled; one that shows nothing because what it sets was
// already so is played again after a sibling choice that changed values.
#include "tests/support/CScopedEnv.h"
#include "tests/support/HostProcess.h"
#include "tests/support/MenuWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace VelkTest::MenuWalk;

// What one played choice printed: its own lines (from "menu: CHOICE" to the
// next tree), and the menu before and after it.
struct SPlayed
{
    std::string choice;
    std::string said;
    std::vector<SMenuLine> before, after;
};

class ProductMenuWalk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_temp.Path().empty());
        // The desktop's opener is a stub that notes what it got: no browser,
        // no network.
        fs::create_directories(m_temp / "bin");
        const std::string opener = m_temp / "bin/xdg-open";
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" << (m_temp / "opened.txt") << "'\n";
        fs::permissions(opener, fs::perms::owner_all);
    }

    // velk-host gui with each choice in turn: chosen from the menu the
    // window's OpenMenu action shows, a modal window it opens closed, then
    // the menu shown again (dismissed).
    std::vector<SPlayed> Walk(const std::vector<std::string>& choices, std::string* out = nullptr)
    {
        // Each walk starts as a new user: what an earlier one saved (global
        // settings, a copied preset) would change the menu under it.
        for (const char* folder : {"data", "config", "documents"})
            fs::remove_all(m_temp / folder);
        const std::string script = m_temp / "script.txt";
        {
            std::ofstream file(script);
            for (const std::string& choice : choices)
                file << "menu " << choice << "\naction OpenMenu\nmodal close\naction OpenMenu\n";
            if (choices.empty())
                file << "action OpenMenu\n";
        }
        VelkTest::SChildOptions options;
        options.workingDirectory = m_temp.Path();
        options.timeout = std::chrono::seconds(280);
        const auto run = VelkTest::RunHost({"gui", m_temp / "out.png", "--script", script}, options);
        EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
        if (out)
            *out = run.out;
        std::vector<SPlayed> played;
        size_t at = 0;
        for (const std::string& choice : choices) {
            SPlayed step;
            step.choice = choice;
            const size_t chosen = run.out.find("menu: " + choice + "\n", at);
            if (chosen == std::string::npos) {
                ADD_FAILURE() << choice << " was not chosen\n" << run.out.substr(at);
                return played;
            }
            const size_t before = run.out.rfind("menu tree:\n", chosen);
            const size_t after = run.out.find("menu tree:\n", chosen);
            const size_t end = run.out.find("menu dismissed\n", after);
            if (before == std::string::npos || after == std::string::npos || end == std::string::npos) {
                ADD_FAILURE() << run.out;
                return played;
            }
            step.said = run.out.substr(chosen, after - chosen);
            step.before = MenuTrees(run.out.substr(before, chosen - before)).at(0);
            step.after = MenuTrees(run.out.substr(after, end - after)).at(0);
            played.push_back(step);
            at = end;
        }
        return played;
    }

    VelkTest::CTemporaryFolder m_temp;
    // Nothing the product writes lands in the user's own folders.
    TestSupport::CScopedEnv m_home {"HOME", m_temp.Path()};
    TestSupport::CScopedEnv m_data {"XDG_DATA_HOME", m_temp / "data"};
    TestSupport::CScopedEnv m_config {"XDG_CONFIG_HOME", m_temp / "config"};
    TestSupport::CScopedEnv m_documents {"XDG_DOCUMENTS_DIR", m_temp / "documents"};
    TestSupport::CScopedEnv m_path {"PATH", (m_temp / "bin") + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")};
};

// A choice already marked (a radio item chosen again) shows its mark.
bool Marked(const std::vector<SMenuLine>& tree, const std::string& choice)
{
    std::vector<std::string> marked;
    Choices(tree, &marked);
    return std::find(marked.begin(), marked.end(), choice) != marked.end();
}

TEST_F(ProductMenuWalk, EveryChoiceOfTheProductsMenuShowsItsEffect)
{
    std::string out;
    Walk({}, &out);
    const auto trees = MenuTrees(out);
    ASSERT_EQ(trees.size(), 1u) << out;
    std::vector<std::string> script = Choices(trees[0]);
    ASSERT_GT(script.size(), 30u) << Text(trees[0]);

    // The choices greyed or named otherwise at first (Paste, Undo and then
    // Redo, the presets without their numbers), each played right after
    // the choice that enabled it, until no walk finds another; that choice
    // again between two of them, since what one does may take the others away.
    std::set<std::string> seen(script.begin(), script.end());
    std::vector<SPlayed> played;
    bool more = true;
    for (int round = 0; round < 5 && more; ++round) {
        played = Walk(script);
        ASSERT_EQ(played.size(), script.size());
        more = false;
        script.clear();
        for (const SPlayed& step : played) {
            script.push_back(step.choice);
            bool another = false;
            for (const std::string& enabled : Choices(step.after)) {
                if (!seen.insert(enabled).second)
                    continue;
                if (another)
                    script.push_back(step.choice);
                script.push_back(enabled);
                another = more = true;
            }
        }
    }
    EXPECT_FALSE(more) << "the walks kept finding choices";

    // What a choice opened went to the desktop's opener (the stub here),
    // which runs beside the window: waited for, with a bound.
    std::set<std::string> opened;
    for (const SPlayed& step : played)
        for (size_t at = step.said.find("opened: "); at != std::string::npos; at = step.said.find("opened: ", at + 1))
            opened.insert(step.said.substr(at + 8, step.said.find('\n', at) - at - 8));
    EXPECT_GE(opened.size(), 3u) << "Reveal In File Explorer, User Manual, Check for Updates, Legal Information";
    std::set<std::string> got;
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         got != opened && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
        std::ifstream file(m_temp / "opened.txt");
        for (std::string line; std::getline(file, line);)
            if (opened.count(line))
                got.insert(line);
    }
    EXPECT_EQ(got, opened);

    // A choice that shows nothing from where it was played may set what was
    // already so: played again after a sibling that changed values, it must
    // show the change back.
    const auto parent = [](const std::string& choice) { return choice.substr(0, choice.rfind('/') + 1); };
    std::vector<std::string> changers;
    for (const SPlayed& step : played)
        if (step.said.find("changed: ") != std::string::npos)
            changers.push_back(step.choice);
    std::vector<std::string> again;
    std::set<size_t> retried;
    for (const SPlayed& step : played) {
        again.push_back(step.choice);
        if (ShowsSomething(step.said) || Text(step.before) != Text(step.after) || Marked(step.before, step.choice))
            continue;
        // A choice of the same menu (its labels may hold '/') offered there.
        const std::vector<std::string> offered = Choices(step.after);
        const auto sibling = std::find_if(changers.begin(), changers.end(), [&](const std::string& other) {
            return other != step.choice && other.rfind(parent(step.choice), 0) == 0 &&
                   std::find(offered.begin(), offered.end(), other) != offered.end();
        });
        if (sibling == changers.end()) {
            ADD_FAILURE() << "\"" << step.choice << "\" showed nothing of what it did:\n"
                          << step.said << "menu after it:\n" << Text(step.after);
            continue;
        }
        again.push_back(*sibling);
        again.push_back(step.choice);
        retried.insert(again.size() - 1);
    }
    if (retried.empty())
        return;
    played = Walk(again);
    ASSERT_EQ(played.size(), again.size());
    for (const size_t index : retried)
        EXPECT_NE(played[index].said.find("changed: "), std::string::npos)
            << "\"" << played[index].choice
            << "\" showed nothing of what it did, even after another choice changed values:\n"
            << played[index].said;
}

} // namespace
