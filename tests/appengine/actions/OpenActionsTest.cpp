// Open URL and open directory actions: what reaches the shell launcher.
#include "tests/appengine/actions/ModelActionsTestSupport.h"

#include "appengine/actions/GUIActionFactories.h"
#include "appengine/factory/CLinkAppModel.h"
#include "core/attributes/CNamedAttributes.h"
#include "tests/support/CScopedEnv.h"

#include "gui/windows/MessageBox.h"
#include "platform/win32/Shell.h"
#include "platform/win32/StandInTest.h"
#include "appengine/access/CSkinAuthority.h"
#include "platform/win32/UserActivation.h"
#include "platform/win32/WinUser.h"

#include <sys/stat.h>

using namespace ModelActionsTest;
namespace StandIn = Velk::Platform::Test;
using namespace Velk::AppEngine::GUIActions;

namespace {

class OpenActionsTest : public CModelFixture
{
protected:
    OpenActionsTest()
    {
        Load("<STRING id=\"path\"/><STRING id=\"name\"/>", false);
        m_previous = Velk::Platform::SetShellLauncher([this](const Velk::Platform::CShellRequest& request) {
            requests.push_back(request.file + (request.hasParameters ? " | " + request.parameters : ""));
            return intptr_t(42);
        });
        std::filesystem::create_directories(temp / "A");
        Touch("B/doc.txt");
        Touch("B/tool.sh");
        chmod((temp / "B/tool.sh").c_str(), 0755);
        Touch("B/sub/inner.txt");
    }
    ~OpenActionsTest() override { Velk::Platform::SetShellLauncher(m_previous); }
    void Touch(const std::string& relative)
    {
        const std::filesystem::path path = std::filesystem::path(temp.Path()) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }
    std::unique_ptr<Velk::AppEngine::ICustomAction>
    Make(Velk::AppEngine::ICustomActionFactory* (*create)(),
         std::initializer_list<std::pair<const char*, std::string>> attributes)
    {
        std::unique_ptr<Velk::AppEngine::ICustomActionFactory> types(create());
        Velk::Containers::CNamedAttributes named;
        for (const auto& [name, value] : attributes)
            named.SetValue(name, value.c_str());
        std::unique_ptr<Velk::AppEngine::ICustomAction> action(types->CreateAction(named));
        // The test's folder stands for the skin's own.
        action->SetContentContext(temp.Path().c_str(), &log);
        action->Connect(link);
        return action;
    }
    std::string Roots() { return temp / "A" + ";" + temp / "B"; }
    // Runs the action as a click on the skin would.
    static void Click(Velk::AppEngine::ICustomAction& action)
    {
        const Velk::Platform::CUserInputScope input(Velk::Platform::EUserInput::Start);
        action.Execute();
    }

    Velk::AppEngine::CLinkAppModel link {factory};
    std::vector<std::string> requests;
    TestSupport::CScopedEnv data {"XDG_DATA_HOME", temp / "data"};
    TestSupport::CScopedEnv documents {"XDG_DOCUMENTS_DIR", temp / "documents"};

private:
    Velk::Platform::ShellLauncher m_previous;
};

} // namespace

TEST_F(OpenActionsTest, OpenUrlHandsOnlyWebAddressesAndSafeFilesToTheShell)
{
    struct SCase
    {
        std::string url;
        bool roots;
        std::string opened; // "" when refused
    } cases[] = {
        {"https://example.com/a//b?c=1", false, "https://example.com/a//b?c=1"},
        {"HTTP://example.com/", false, "HTTP://example.com/"},
        {"mailto:team@example.com", false, "mailto:team@example.com"},
        {"doc.txt", true, temp / "B/doc.txt"},
        {"sub/../doc.txt", true, temp / "B/doc.txt"},
        {"doc.txt", false, ""},
        {"tool.sh", true, ""},
        {"missing.txt", true, ""},
        {"/etc/passwd", true, ""},
        {"../B/doc.txt", true, temp / "B/doc.txt"},
        {"../../../etc/passwd", true, ""},
        {"file:///etc/passwd", true, ""},
        {"javascript:alert(1)", false, ""},
    };
    for (const SCase& c : cases) {
        requests.clear();
        StringOf(model, "path")->SetValue(c.url.c_str());
        Click(*Make(&CreateOpenURLActionFactory, {{"url_string_id", "path"}, {"root_path", c.roots ? Roots() : ""}}));
        EXPECT_EQ(requests, c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened})
            << c.url;
    }

}

TEST_F(OpenActionsTest, OpenUrlKeepsToTheSkinsFoldersAndChecksAddressesAsTheScriptFunctionDoes)
{
    std::filesystem::create_symlink("/etc/hostname", temp / "B/link.txt");
    Touch("B/start.desktop");
    // Documents the desktop would run, by name or by content.
    for (const auto& [name, content] : std::initializer_list<std::pair<const char*, const char*>> {
             {"B/evil.desktop ", "[Desktop Entry]\nExec=sh"},
             {"B/evil.txt.", "x"},
             {"B/evil.txt\xC2\xA0", "x"},
             {"B/script", "#!/bin/sh\n"},
             {"B/script.txt", "#!/bin/sh\n"},
             {"B/entry.txt", "# a comment\n\n[Desktop Entry]\nExec=sh\n"},
             {"B/app.jnlp", "<jnlp/>"},
             {"B/manual.PDF", "%PDF-1.4"}})
        std::ofstream(temp / name) << content;
    // A root of the skin's that is a link to a folder outside.
    Touch("outside/secret.txt");
    std::filesystem::create_directory_symlink(temp / "outside", temp / "out");
    struct SCase
    {
        std::string url;
        std::string roots;
        std::string opened; // "" when refused
    } cases[] = {
        // Without "root_path" a document is the skin folder's.
        {"B/doc.txt", "", temp / "B/doc.txt"},
        // A root outside the skin's folders is dropped, not trusted.
        {"passwd", "/etc", ""},
        {"/etc/passwd", "", ""},
        {"link.txt", Roots(), ""},       // a link in the skin's folder
        {"secret.txt", temp / "out", ""}, // through a root that is a link
        {"out/secret.txt", "", ""},
        {"start.desktop", Roots(), ""},  // a launcher the desktop would run
        {"evil.desktop ", Roots(), ""},
        {"evil.txt.", Roots(), ""},
        {"evil.txt\xC2\xA0", Roots(), ""},
        {"script", Roots(), ""},
        {"script.txt", Roots(), ""},
        {"entry.txt", Roots(), ""},
        {"app.jnlp", Roots(), ""},
        {"manual.PDF", Roots(), temp / "B/manual.PDF"},
        {"mailto:a@example.org?attach=/etc/passwd&subject=hi", "", "mailto:a@example.org?subject=hi"},
        {"http://-x/\";id", "", ""},
        {"http://example.org/\"x", "", ""},
    };
    for (const SCase& c : cases) {
        requests.clear();
        log.messages.clear();
        Click(*Make(&CreateOpenURLActionFactory, {{"url", c.url}, {"root_path", c.roots}}));
        EXPECT_EQ(requests, c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened})
            << c.url;
        if (c.opened.empty()) {
            EXPECT_GE(log.CountContaining(0, "refused"), 1) << c.url;
        }
    }
}

TEST_F(OpenActionsTest, AnApplicationRunsOnlyWhenTheUserAgrees)
{
    std::vector<std::u16string> asked;
    auto previous = StandIn::SetMessageBoxResponder([&](const std::u16string& text, const std::u16string&, UINT) {
        asked.push_back(text);
        return IDOK; // Enter: the default button declines
    });
    StringOf(model, "name")->SetValue("/bin/sh");
    auto alone = Make(&CreateOpenURLActionFactory, {{"application", "/usr/bin/viewer"}});
    auto named = Make(&CreateOpenURLActionFactory,
                      {{"application", "/usr/bin/viewer"}, {"url", "doc.txt"}, {"root_path", Roots()},
                       {"application_string_id", "name"}});
    Click(*alone);
    Click(*named);
    Click(*named); // declined before: not asked again
    StandIn::SetMessageBoxResponder(previous);
    EXPECT_TRUE(requests.empty());
    ASSERT_EQ(asked.size(), 2u);
    const std::string second(asked[1].begin(), asked[1].end());
    EXPECT_NE(second.find("/bin/sh"), std::string::npos) << second;
    EXPECT_NE(second.find(temp / "B/doc.txt"), std::string::npos) << second;
    EXPECT_EQ(log.CountContaining(0, "not run, the user did not agree."), 2);
    EXPECT_EQ(log.CountContaining(0, "not run, the user declined it before."), 1);

    // A program declined is not asked about again for this skin, whatever
    // the action and the file.
    Click(*Make(&CreateOpenURLActionFactory,
                {{"application", "/bin/sh"}, {"url", "sub/inner.txt"}, {"root_path", Roots()}}));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(log.CountContaining(0, "not run, the user declined it before."), 2) << "once per action";

    // "Run", pressed in the box: the program gets the file.
    StandIn::AddModalStep(
        [] {
            PostMessageW(GetActiveWindow(), WM_COMMAND, WPARAM(Velk::GUI::kMessageBoxFirstCustomId + 1), 0);
        },
        "Run");
    Click(*Make(&CreateOpenURLActionFactory,
                {{"application", "/usr/bin/editor"}, {"url", "doc.txt"}, {"root_path", Roots()}}));
    StandIn::ClearModalScript();
    EXPECT_EQ(requests, (std::vector<std::string>{"/usr/bin/editor | " + temp / "B/doc.txt"}));
}

TEST_F(OpenActionsTest, OpenDirectoryShowsFoldersUnderTheRootsOnly)
{
    struct SCase
    {
        std::string location;
        std::string opened;
    } cases[] = {
        {"sub", temp / "B/sub"},
        {"sub/inner.txt", temp / "B/sub"},
        {temp / "B/doc.txt", temp / "B"},
        {"/etc", ""},
        {"", ""},
    };
    for (const SCase& c : cases) {
        requests.clear();
        Click(*Make(&CreateOpenDirectoryActionFactory, {{"url", c.location}, {"root_path", Roots()}}));
        EXPECT_EQ(requests, c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened})
            << c.location;
    }
    // A root that is a link to a folder outside shows nothing.
    std::filesystem::create_directories(temp / "outside/inner");
    std::filesystem::create_directory_symlink(temp / "outside", temp / "out");
    requests.clear();
    for (const char* location : {"inner", "."})
        Click(*Make(&CreateOpenDirectoryActionFactory, {{"url", location}, {"root_path", temp / "out"}}));
    EXPECT_TRUE(requests.empty());
}

// Each skin window answers the clicks and keys given to it, once each: an
// input given to one window opens nothing in another, its release opens no
// second time, and a run it did not start (a timer's) opens nothing.
TEST_F(OpenActionsTest, AnInputGivenToOneWindowOpensNothingInAnother)
{
    StringOf(model, "path")->SetValue("https://example.com/");
    const auto windowA = std::make_shared<Velk::AppEngine::CSkinAuthority>();
    const auto windowB = std::make_shared<Velk::AppEngine::CSkinAuthority>();
    const auto makeIn = [&](const std::shared_ptr<Velk::AppEngine::CSkinAuthority>& window) {
        const Velk::AppEngine::CSkinAuthorityScope scope(window);
        return Make(&CreateOpenURLActionFactory, {{"url_string_id", "path"}});
    };
    auto inA = makeIn(windowA);
    auto inB = makeIn(windowB);
    const std::vector<std::string> one {"https://example.com/"};
    {
        const Velk::Platform::CUserInputScope press(Velk::Platform::EUserInput::Start);
        windowA->GiveUserInput();
        inB->Execute();
        EXPECT_TRUE(requests.empty()) << "the click was given to the other window";
        inA->Execute();
        EXPECT_EQ(requests, one);
        inA->Execute();
    }
    {
        const Velk::Platform::CUserInputScope release(Velk::Platform::EUserInput::Continue);
        inA->Execute();
        inB->Execute();
    }
    inA->Execute();
    EXPECT_EQ(requests, one) << "once per click, in its own window only";
    EXPECT_EQ(log.CountContaining(0, "only in answer to a click or a key."), 2) << "each action says so once";

    // The next key given to window B is B's alone.
    {
        const Velk::Platform::CUserInputScope key(Velk::Platform::EUserInput::Start);
        windowB->GiveUserInput();
        inA->Execute();
        inB->Execute();
    }
    EXPECT_EQ(requests, (std::vector<std::string> {"https://example.com/", "https://example.com/"}));
}

TEST_F(OpenActionsTest, OpensOnlyInAnswerToTheUsersInputOncePerInput)
{
    StringOf(model, "path")->SetValue("https://example.com/");
    auto url = Make(&CreateOpenURLActionFactory, {{"url_string_id", "path"}});
    auto program = Make(&CreateOpenURLActionFactory, {{"application", "/bin/sh"}});
    auto folder = Make(&CreateOpenDirectoryActionFactory, {{"url", "sub"}, {"root_path", Roots()}});
    std::vector<std::u16string> asked;
    auto previous = StandIn::SetMessageBoxResponder([&](const std::u16string& text, const std::u16string&, UINT) {
        asked.push_back(text);
        return IDOK;
    });
    // A timer's ticks, or a load: nothing opens, nobody is asked, and each
    // action says so once.
    for (int tick = 0; tick < 3; ++tick)
        for (auto* action : {url.get(), program.get(), folder.get()})
            action->Execute();
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(log.CountContaining(0, "only in answer to a click or a key."), 3);

    // One click that runs all three (a sequence): the first opens, no more.
    {
        const Velk::Platform::CUserInputScope input(Velk::Platform::EUserInput::Start);
        for (auto* action : {url.get(), folder.get(), program.get()})
            action->Execute();
    }
    EXPECT_EQ(requests, std::vector<std::string>{"https://example.com/"});
    Click(*folder);
    EXPECT_EQ(requests, (std::vector<std::string>{"https://example.com/", temp / "B/sub"}));
    EXPECT_TRUE(asked.empty());
    StandIn::SetMessageBoxResponder(previous);
}
