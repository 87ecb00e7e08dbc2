// Open URL and open directory actions: what reaches the shell launcher.
#include "tests/appengine/actions/ModelActionsTestSupport.h"

#include "appengine/actions/GUIActionFactories.h"
#include "appengine/factory/CLinkAppModel.h"
#include "core/attributes/CNamedAttributes.h"

#include "platform/win32/Shell.h"

#include <sys/stat.h>

using namespace ModelActionsTest;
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
        action->Connect(link);
        return action;
    }
    std::string Roots() { return temp / "A" + ";" + temp / "B"; }

    Velk::AppEngine::CLinkAppModel link {factory};
    std::vector<std::string> requests;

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
        Make(&CreateOpenURLActionFactory, {{"url_string_id", "path"}, {"root_path", c.roots ? Roots() : ""}})->Execute();
        EXPECT_EQ(requests, c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened})
            << c.url;
    }

    // The application comes from the skin only; alone it starts without argument.
    requests.clear();
    StringOf(model, "name")->SetValue("/bin/sh");
    Make(&CreateOpenURLActionFactory, {{"application", "/usr/bin/viewer"}, {"application_string_id", "name"}})->Execute();
    Make(&CreateOpenURLActionFactory,
         {{"application", "/usr/bin/viewer"}, {"url", "doc.txt"}, {"root_path", Roots()}, {"application_string_id", "name"}})
        ->Execute();
    EXPECT_EQ(requests, (std::vector<std::string>{"/usr/bin/viewer | ", "/usr/bin/viewer | " + temp / "B/doc.txt"}));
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
        Make(&CreateOpenDirectoryActionFactory, {{"url", c.location}, {"root_path", Roots()}})->Execute();
        EXPECT_EQ(requests, c.opened.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.opened})
            << c.location;
    }
}
