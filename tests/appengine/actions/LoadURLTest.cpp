// The load-URL action against a loopback server the test starts.
#include "tests/appengine/actions/ModelActionsTestSupport.h"
#include "tests/appengine/actions/DelayedHttpServer.h"

#include "appengine/access/CRunBudget.h"
#include "appengine/access/ContentBudgets.h"
#include "appengine/access/ContentFolders.h"
#include "appengine/actions/CLoadURLAction.h"
#include "appengine/actions/ContentAccess.h"
#include "appengine/actions/HttpGet.h"
#include "appengine/factory/CLinkAppModel.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/files/ConfinedFiles.h"
#include "tests/support/CHostileHttpServer.h"
#include "tests/support/CLoopbackHttpServer.h"
#include "tests/support/CScopedEnv.h"
#include "tests/support/NetworkNamespace.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace ModelActionsTest;
using Velk::AppEngine::ModelActions::CLoadURLAction;
using Velk::AppEngine::ModelActions::CLoadURLActionFactory;

namespace {

class LoadURLTest : public CModelFixture
{
protected:
    LoadURLTest()
    {
        port = server.Port();
        Load("<STRING id=\"url\"/><STRING id=\"body\"/><STRING id=\"headers\"/><STRING id=\"rurl\"/>"
             "<STRING id=\"file\"/><PARAM id=\"status\" min=\"-1000\" max=\"1000\"/>"
             "<PARAM id=\"progress\" max=\"1e12\"/><PARAM id=\"maxp\" max=\"1e12\"/>"
             "<STRING id=\"body2\"/><STRING id=\"body3\"/>",
             false);
        model.AddEventProvider("cancel", &cancel, nullptr, false);
    }
    std::unique_ptr<CLoadURLAction> Make(std::initializer_list<std::pair<const char*, std::string>> attributes)
    {
        CLoadURLActionFactory types;
        Velk::Containers::CNamedAttributes named;
        named.SetValue("url_string_id", "url");
        named.SetValue("response_body_string_id", "body");
        named.SetValue("response_headers_string_id", "headers");
        named.SetValue("response_status_param_id", "status");
        named.SetValue("response_url_string_id", "rurl");
        named.SetValue("progress_param_id", "progress");
        named.SetValue("max_progress_param_id", "maxp");
        named.SetValue("cancel_event_id", "cancel");
        for (const auto& [name, value] : attributes)
            named.SetValue(name, value.c_str());
        const Velk::AppEngine::CSkinAuthorityScope window(authority);
        std::unique_ptr<CLoadURLAction> action(dynamic_cast<CLoadURLAction*>(types.CreateAction(named)));
        // The test's folder stands for the skin's own.
        action->SetContentContext(temp.Path().c_str(), &log);
        EXPECT_TRUE(action->Connect(link));
        if (auto* events = action->GetCompletionEvents())
            events->AddListener(&completed);
        return action;
    }
    // Runs the model thread's posts until the request has completed.
    void Request(CLoadURLAction& action, const std::string& path)
    {
        RequestUrl(action, "127.0.0.1:" + std::to_string(port) + path);
    }
    void RequestUrl(CLoadURLAction& action, const std::string& url)
    {
        StringOf(model, "url")->SetValue(url.c_str());
        const int before = completed.runs;
        action.Execute();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (completed.runs == before && std::chrono::steady_clock::now() < until) {
            invoker.RunAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(completed.runs, before + 1);
    }
    std::string Url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(port) + path; }
    // Runs a request asked with threaded="false": its answer is there when
    // Execute returns, or (when its run stopped waiting) once what it posts
    // has run.
    void Ask(CLoadURLAction& action)
    {
        action.Execute();
        Settle(action);
    }
    // Runs the model thread's posts until the action's request has completed.
    void Settle(CLoadURLAction& action)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (action.IsRequestRunning() && std::chrono::steady_clock::now() < until) {
            invoker.RunAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(action.IsRequestRunning());
    }
    // Until every request thread of the window has ended (those left
    // included), so that none outlives the test.
    void AwaitRequestThreads()
    {
        const auto& account = authority->GetRequestAccount();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (account->GetThreads() != 0 && std::chrono::steady_clock::now() < until) {
            invoker.RunAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(account->GetThreads(), 0u);
    }

    int port = 0;
    Velk::Core::CEventProvider cancel;
    VelkTestSupport::CFunctionCommand completed;
    Velk::AppEngine::CLinkAppModel link {factory};
    // The server is on this computer: only tests let content ask it.
    TestSupport::CScopedEnv loopback {"VELK_TEST_ALLOW_LOOPBACK_HTTP", "1"};
    // Last: stopped first, releasing the answers it holds back.
    VelkTest::CLoopbackHttpServer server;
};

} // namespace

TEST_F(LoadURLTest, DeliversBodyHeadersStatusAndTheRawFile)
{
    TestSupport::CScopedEnv data("XDG_DATA_HOME", temp / "data");
    // A response file goes to the skin's own data folder, made when missing.
    const std::string own = Velk::AppEngine::GUIActions::SkinDataFolderFor(temp.Path());
    StringOf(model, "file")->SetValue("out.bin");
    auto action = Make({{"response_file_path_id", "file"}});
    Request(*action, "/bytes");
    EXPECT_EQ(Value("status"), 200.0);
    EXPECT_EQ(Text("body"), "a\xEF\xBF\xBD"
                            "b");
    EXPECT_EQ(VelkTest::ReadWholeFile(own + "/out.bin"), std::string("a\xFF"
                                                                      "b",
                                                                      3));
    EXPECT_NE(Text("headers").find("Content-Length=3\r\n"), std::string::npos) << Text("headers");
    EXPECT_EQ(Text("rurl"), Url("/bytes"));
    EXPECT_EQ(Value("progress"), 3.0);
    EXPECT_GE(Value("maxp"), Value("progress"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(own), std::filesystem::directory_iterator()), 1)
        << "no temporary file left";

    // Elsewhere (the product's own files included) no file is written; the
    // request still runs.
    for (const std::string& elsewhere :
         {temp / "outside.bin", Velk::AppEngine::GetContentWritableFolders().front() + "/CV Vantrel/Settings.xml"}) {
        StringOf(model, "file")->SetValue(elsewhere.c_str());
        Request(*action, "/ua");
        EXPECT_EQ(Text("body"), "Velk-HttpClient");
        EXPECT_FALSE(std::filesystem::exists(elsewhere)) << elsewhere;
    }
    EXPECT_EQ(log.CountContaining(0, "LoadURL: refused to write the response, a skin writes only in its own data "
                                     "folder"),
              2);
    action->Disconnect();
}

TEST_F(LoadURLTest, RedirectsNoResponseAndRefusedAddresses)
{
    auto follow = Make({});
    Request(*follow, "/r1");
    EXPECT_EQ(Value("status"), 200.0);
    EXPECT_EQ(Text("body"), "two");
    EXPECT_EQ(Text("rurl"), Url("/r2")) << "the last hop";
    follow->Disconnect();

    auto stay = Make({{"follow_redirects", "0"}});
    Request(*stay, "/r1");
    EXPECT_EQ(Value("status"), 302.0);
    EXPECT_NE(Text("headers").find("Location=/r2\r\n"), std::string::npos) << Text("headers");
    stay->Disconnect();

    // Nobody listens on port 1; user information is refused.
    auto direct = Make({{"threaded", "false"}});
    for (const char* url : {"127.0.0.1:1/", "http://user:secret@127.0.0.1:1/", "ftp://127.0.0.1/x"}) {
        StringOf(model, "headers")->SetValue("old");
        StringOf(model, "url")->SetValue(url);
        Ask(*direct);
        EXPECT_EQ(Value("status"), 1.0) << url;
        EXPECT_EQ(Text("headers"), "") << url;
    }
    EXPECT_EQ(direct->GetCompletionEvents(), nullptr);
    direct->Disconnect();
}

// A skin's page may not read a service of this computer or its network:
// every host is checked after its name is looked up, at every redirect.
TEST_F(LoadURLTest, LocalAndPrivateAddressesAreNeverAsked)
{
    auto action = Make({{"threaded", "false"}});
    const auto refused = [&](const std::string& url) {
        StringOf(model, "body")->SetValue("old");
        StringOf(model, "url")->SetValue(url.c_str());
        Ask(*action);
        return Value("status") == 1.0 && Text("body") == "";
    };
    {
        // The test server itself, by address and by name, as any skin sees it.
        TestSupport::CScopedEnv off("VELK_TEST_ALLOW_LOOPBACK_HTTP", std::nullopt);
        EXPECT_TRUE(refused(Url("/hello")));
        EXPECT_TRUE(refused("http://localhost:" + std::to_string(port) + "/hello"));
        EXPECT_TRUE(refused("http://[::1]:" + std::to_string(port) + "/hello"));
    }
    EXPECT_EQ(log.CountContaining(0, "LoadURL: 'http://127.0.0.1:" + std::to_string(port) +
                                         "/hello' is not asked, it leads to 127.0.0.1, on this computer or a local "
                                         "or private network."),
              1);
    EXPECT_EQ(log.CountContaining(0, "it leads to ::1"), 1);
    // Redirected to a private, link-local or multicast address: the hop is
    // refused before anything connects (nothing waits for a timeout).
    for (const char* to : {"http://10.1.2.3/", "http://169.254.169.254/latest/meta-data/", "http://192.168.0.1:8080/",
                           "http://[fe80::1]/", "http://224.0.0.1/", "http://0.0.0.0/"})
        EXPECT_TRUE(refused(Url("/away?to=") + to)) << to;
    EXPECT_EQ(log.CountContaining(0, "it leads to 169.254.169.254"), 1);
    // The same server allowed (for tests only) still answers.
    EXPECT_FALSE(refused(Url("/hello")));
    EXPECT_EQ(Text("body"), "hi there");
    action->Disconnect();
}

// A service listening on every address of this computer answers at each of
// them, public ones included: none is asked, whatever range it lies in.
TEST_F(LoadURLTest, NoAddressOfThisComputerIsAsked)
{
    VelkTest::CLoopbackHttpServer any(nullptr, nullptr, "0.0.0.0");
    ASSERT_TRUE(any.IsRunning());
    const std::string at = ":" + std::to_string(any.Port()) + "/hello";
    auto action = Make({{"threaded", "false"}});
    const auto ask = [&](const std::string& url) {
        StringOf(model, "body")->SetValue("old");
        StringOf(model, "url")->SetValue(url.c_str());
        Ask(*action);
        return Text("body");
    };
    // Loopback, which tests let through, stands for an address the range
    // check passes: once it is one of this computer's, it is refused.
    EXPECT_EQ(ask("http://127.0.0.1" + at), "hi there");
    Velk::AppEngine::SetInterfaceAddressesForTests({"127.0.0.1"});
    EXPECT_EQ(ask("http://127.0.0.1" + at), "");
    EXPECT_EQ(ask("http://localhost" + at), "") << "by a name that leads to it";
    Velk::AppEngine::SetInterfaceAddressesForTests({});
    EXPECT_EQ(log.CountContaining(0, "it leads to 127.0.0.1, on this computer"), 2);

    // This machine's own addresses but loopback, as any skin sees them.
    TestSupport::CScopedEnv off("VELK_TEST_ALLOW_LOOPBACK_HTTP", std::nullopt);
    int tried = 0;
    for (const std::string& own : Velk::AppEngine::GetInterfaceAddresses()) {
        if (own.find(':') != std::string::npos || own.rfind("127.", 0) == 0)
            continue;
        // The service answers there (a plain connection reaches it).
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(any.Port()));
        ASSERT_EQ(inet_pton(AF_INET, own.c_str(), &address.sin_addr), 1);
        const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool reached = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
        close(probe);
        EXPECT_TRUE(reached) << own;
        EXPECT_EQ(ask("http://" + own + at), "") << own;
        EXPECT_EQ(Value("status"), 1.0) << own;
        EXPECT_EQ(log.CountContaining(0, "it leads to " + own + ", on this computer"), 1) << own;
        ++tried;
    }
    if (tried == 0)
        std::printf("note: this machine has no IPv4 address but loopback to try\n");

    // Every IPv6 form in brackets is read (and this one is this computer's);
    // what is no address is refused aloud.
    EXPECT_EQ(ask("http://[::ffff:127.0.0.1]" + at), "");
    EXPECT_EQ(log.CountContaining(0, "LoadURL: 'http://[::ffff:127.0.0.1]" + at +
                                         "' is not asked, it leads to ::ffff:127.0.0.1, on this computer"),
              1);
    for (const std::string& unread : {"http://[12345::1]" + at, "http://[::1%25lo]" + at, "http://[1.2.3.4]" + at,
                                      std::string("http://127.0.0.1:65536/hello")}) {
        EXPECT_EQ(ask(unread), "");
        EXPECT_EQ(log.CountContaining(0, "LoadURL: '" + unread +
                                             "' is not asked, its address is not in a form LoadURL reads."),
                  1);
    }
    action->Disconnect();
}

TEST(LoadURLAddresses, EveryFormOfAnInterfaceAddressIsOneOfThisComputers)
{
    using Velk::AppEngine::IsInterfaceAddress;
    const std::vector<std::string> own = {"192.0.2.2", "2001:db8::5", "127.0.0.1"};
    for (const char* address : {"192.0.2.2", "::ffff:192.0.2.2", "::192.0.2.2", "64:ff9b::c000:202",
                                "2002:c000:202::1", "2001:db8::5", "2001:0db8:0:0::5"})
        EXPECT_TRUE(IsInterfaceAddress(address, own)) << address;
    for (const char* address : {"192.0.2.3", "2001:db8::6", "8.8.8.8", "", "name"})
        EXPECT_FALSE(IsInterfaceAddress(address, own)) << address;
    // Loopback let through for tests, in every form.
    EXPECT_TRUE(IsInterfaceAddress("::ffff:127.0.0.1", own));
    EXPECT_FALSE(IsInterfaceAddress("::ffff:127.0.0.1", own, true));
    EXPECT_FALSE(IsInterfaceAddress("::1", {"::1"}, true));
    EXPECT_TRUE(IsInterfaceAddress("::1", {"::1"}));
}

TEST(LoadURLAddresses, OnlyPublicAddressesPass)
{
    using Velk::AppEngine::IsPublicAddress;
    for (const char* address : {"93.184.216.34", "8.8.8.8", "172.32.0.1", "2606:4700::1111", "100.128.0.1"})
        EXPECT_TRUE(IsPublicAddress(address)) << address;
    for (const char* address :
         {"127.0.0.1", "127.9.9.9", "10.0.0.1", "172.16.5.4", "172.31.255.255", "192.168.1.1", "169.254.1.1",
          "100.64.0.1", "0.0.0.0", "224.0.0.251", "239.1.1.1", "255.255.255.255", "240.0.0.1", "::", "::1",
          "fe80::1", "fd00::1", "fc12::1", "ff02::1", "::ffff:127.0.0.1", "::ffff:10.0.0.1", "64:ff9b::a00:1",
          "2002:c0a8:101::1", "::127.0.0.1", "localhost", "", "1.2.3"})
        EXPECT_FALSE(IsPublicAddress(address)) << address;
    EXPECT_TRUE(IsPublicAddress("127.0.0.1", true));
    EXPECT_TRUE(IsPublicAddress("::1", true));
    EXPECT_FALSE(IsPublicAddress("10.0.0.1", true)) << "only loopback is let through for tests";
}

// A timer's download fills no disk: a response file has a size, a skin's
// data folder a total; what would pass them is not kept, and said.
TEST_F(LoadURLTest, ResponseFilesAreBounded)
{
    namespace Budgets = Velk::AppEngine::ContentBudgets;
    TestSupport::CScopedEnv data("XDG_DATA_HOME", temp / "data");
    const std::filesystem::path own = Velk::AppEngine::GUIActions::SkinDataFolderFor(temp.Path());
    const auto files = [&] {
        return std::distance(std::filesystem::directory_iterator(own), std::filesystem::directory_iterator());
    };
    StringOf(model, "file")->SetValue("out.bin");
    auto action = Make({{"response_file_path_id", "file"}, {"response_body_string_id", ""}});
    Request(*action, "/big?bytes=" + std::to_string(Budgets::kMaxResponseFileBytes + 1));
    EXPECT_EQ(Value("status"), 1.0);
    EXPECT_EQ(files(), 0) << "the partial file is removed";
    EXPECT_EQ(log.CountContaining(0, "is not written to 'out.bin', it is larger than the 64 MiB a response file may "
                                     "hold."),
              1);
    Request(*action, "/big?bytes=" + std::to_string(Budgets::kMaxResponseFileBytes));
    EXPECT_EQ(Value("status"), 200.0);
    EXPECT_EQ(std::filesystem::file_size(own / "out.bin"), Budgets::kMaxResponseFileBytes);

    // The data folder nearly full (a sparse file): a small answer is refused,
    // the files there stay as they were.
    std::ofstream(own / "filler.bin").close();
    std::filesystem::resize_file(own / "filler.bin",
                                 Budgets::kMaxDataFolderBytes - Budgets::kMaxResponseFileBytes - 10);
    StringOf(model, "file")->SetValue("more.bin");
    Request(*action, "/big?bytes=11");
    EXPECT_EQ(Value("status"), 1.0);
    EXPECT_EQ(files(), 2);
    EXPECT_FALSE(std::filesystem::exists(own / "more.bin"));
    EXPECT_EQ(log.CountContaining(0, "is not written to 'more.bin', it is larger than the room left in the skin's "
                                     "data folder (256 MiB in all)."),
              1);
    Request(*action, "/big?bytes=10");
    EXPECT_EQ(std::filesystem::file_size(own / "more.bin"), 10u);

    // A body string has its own limit, said too.
    auto body = Make({});
    Request(*body, "/big?bytes=" + std::to_string(CLoadURLAction::kMaxBodyBytes + 1));
    EXPECT_EQ(Value("status"), 1.0);
    EXPECT_EQ(log.CountContaining(0, "is stopped, it is larger than the 64 MiB a response body may hold."), 1);
    body->Disconnect();
    action->Disconnect();
}

// Requests running together share the data folder's total: each reserves
// its bytes in the window's account as they arrive, none measures the folder
// alone. Eight answers of 64 MiB - 1 byte, with room left for two: no more
// than the test server serves at once, so that none waits behind the others
// past the 5 s a request gives an answer to begin.
TEST_F(LoadURLTest, ConcurrentResponseFilesShareTheDataFolderTotal)
{
    namespace Budgets = Velk::AppEngine::ContentBudgets;
    namespace fs = std::filesystem;
    TestSupport::CScopedEnv data("XDG_DATA_HOME", temp / "data");
    const fs::path own = Velk::AppEngine::GUIActions::SkinDataFolderFor(temp.Path());
    fs::create_directories(own);
    const size_t answer = Budgets::kMaxResponseFileBytes - 1;
    std::ofstream(own / "filler.bin").close();
    fs::resize_file(own / "filler.bin", Budgets::kMaxDataFolderBytes - 2 * answer);
    StringOf(model, "url")->SetValue(("127.0.0.1:" + std::to_string(port) + "/big?bytes=" + std::to_string(answer)).c_str());
    constexpr int kRequests = 8;
    std::vector<std::unique_ptr<CLoadURLAction>> actions;
    for (int i = 0; i < kRequests; ++i) {
        actions.push_back(Make({{"response_file_path_id", "file"}, {"response_body_string_id", ""}}));
        StringOf(model, "file")->SetValue(("f" + std::to_string(i) + ".bin").c_str());
        actions.back()->Execute();
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (completed.runs < kRequests && std::chrono::steady_clock::now() < until) {
        invoker.RunAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(completed.runs, kRequests);
    uintmax_t total = 0;
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(own)) {
        total += entry.file_size();
        if (entry.path().filename() != "filler.bin") {
            ++kept;
            EXPECT_EQ(entry.file_size(), answer) << entry.path() << ": only whole answers are kept";
        }
    }
    EXPECT_LE(total, Budgets::kMaxDataFolderBytes);
    EXPECT_LE(kept, 2);
    std::string others;
    for (const auto& message : log.messages)
        if (message.first != 2 && message.second.find("larger than the room") == std::string::npos)
            others += message.second + "\n";
    EXPECT_EQ(log.CountContaining(0, "it is larger than the room left in the skin's data folder (256 MiB in all)."),
              kRequests - kept)
        << others;
    for (auto& action : actions)
        action->Disconnect();
}

// A file the user chose in a save dialog of the skin's window takes the
// response wherever it lies; what the skin names outside its data folder
// stays refused.
TEST_F(LoadURLTest, TheResponseFileMayBeTheUsersChoice)
{
    TestSupport::CScopedEnv data("XDG_DATA_HOME", temp / "data");
    VelkTest::CTemporaryFolder elsewhere;
    authority->GrantFileToWrite(elsewhere / "chosen.bin");
    authority->GrantChosenPath(elsewhere / "opened.bin");
    auto action = Make({{"response_file_path_id", "file"}});
    for (const char* name : {"chosen.bin", "opened.bin", "beside.bin"}) {
        StringOf(model, "file")->SetValue((elsewhere / name).c_str());
        Request(*action, "/hello");
        EXPECT_EQ(Value("status"), 200.0);
    }
    EXPECT_EQ(VelkTest::ReadWholeFile(elsewhere / "chosen.bin"), "hi there");
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "opened.bin"));
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "beside.bin"));
    EXPECT_EQ(log.CountContaining(0, "LoadURL: refused to write the response, a skin writes only in its own data "
                                     "folder"),
              2);
    action->Disconnect();
}

TEST_F(LoadURLTest, StatusRunsWithoutARequestAndTheReadTimeout)
{
    auto action = Make({});
    EXPECT_EQ(action->GetStatus(), -1);
    // Its wrapper counts a run running until its completion: a run that
    // starts nothing completes too, after the run.
    StringOf(model, "url")->SetValue("");
    action->Execute();
    EXPECT_EQ(completed.runs, 0);
    invoker.RunAll();
    EXPECT_EQ(completed.runs, 1);
    EXPECT_EQ(action->GetStatus(), -1);
    Request(*action, "/r2");
    EXPECT_EQ(action->GetStatus(), 200);
    // A server that says nothing for 5 s gives no response.
    Request(*action, "/silent");
    EXPECT_EQ(action->GetStatus(), 1);
    EXPECT_EQ(Text("body"), "");
    action->Disconnect();
}

TEST_F(LoadURLTest, CancelEndsTheRequestAndItsCaptures)
{
    auto action = Make({});
    StringOf(model, "url")->SetValue(("127.0.0.1:" + std::to_string(port) + "/slow").c_str());
    action->Execute();
    EXPECT_TRUE(ParamOf(model, "status")->IsCaptured());
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Value("status") != 200.0 && std::chrono::steady_clock::now() < until) {
        invoker.RunAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    cancel.Notify();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (completed.runs == 0 && std::chrono::steady_clock::now() < end) {
        invoker.RunAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(completed.runs, 1);
    EXPECT_EQ(Value("status"), 1.0);
    EXPECT_FALSE(ParamOf(model, "status")->IsCaptured());
    EXPECT_FALSE(StringOf(model, "body")->IsCaptured());
    invoker.RunAll();
    EXPECT_EQ(completed.runs, 1) << "completion is notified once";
    action->Disconnect();
}

TEST_F(LoadURLTest, FactoryReadsTimeoutsAndNeedsTheUrlString)
{
    struct SCase
    {
        const char* text;
        int seconds;
    } cases[] = {{"2.9", 2}, {nullptr, 300}, {"0.5", 1}, {"-3", 1}, {"0", 1}, {"abc", 300}, {"true", 1}};
    for (const SCase& c : cases) {
        CLoadURLAction::SSettings settings;
        settings.timeoutSeconds = CLoadURLActionFactory::ReadTimeout(c.text);
        EXPECT_EQ(CLoadURLAction(settings).GetConnectionTimeout(), c.seconds) << (c.text ? c.text : "(absent)");
    }
    Load("<ACTION type=\"LoadURL\" id=\"x\"/>", false);
    EXPECT_TRUE(log.Has(0, "cannot create LoadURL action: url_string_id attribute is empty."));
}

// A loopback HTTPS server whose self-signed certificate the test makes.
TEST_F(LoadURLTest, CertificatesAreVerifiedUnlessTheSkinTrustsThem)
{
    const std::string key = temp / "key.pem", cert = temp / "cert.pem";
    const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -keyout '" + key + "' -out '" + cert +
                                "' -days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    VelkTest::CLoopbackHttpServer tls(cert.c_str(), key.c_str());
    ASSERT_TRUE(tls.IsRunning());
    const int tlsPort = tls.Port();

    // The certificate file is one the skin may read: in its folder (a
    // relative name is its), never outside nor through a link.
    VelkTest::CTemporaryFolder outside;
    std::filesystem::copy_file(cert, outside / "cert.pem");
    std::filesystem::create_symlink(outside / "cert.pem", temp / "linked.pem");
    std::filesystem::create_directory_symlink(outside.Path(), temp / "away");
    const std::string refused = "LoadURL: the certificate file is refused, it lies outside the folders a skin may read "
                                "or is reached through a link.";
    struct SCase
    {
        const char* name;
        std::string value;
        double status;
        std::string said;
    } cases[] = {{"unused", "", 1.0, ""},
                 {"verify_certificate", "false", 200.0, ""},
                 {"ca_file", cert, 200.0, ""},
                 {"ca_file", "cert.pem", 200.0, ""},
                 {"ca_file", outside / "cert.pem", 1.0, "'" + (outside / "cert.pem") + "': " + refused},
                 {"ca_file", "linked.pem", 1.0, "'linked.pem': " + refused},
                 {"ca_file", "away/cert.pem", 1.0, "'away/cert.pem': " + refused},
                 {"ca_file", "missing.pem", 1.0, "'missing.pem': LoadURL: the certificate file is refused, it does "
                                                 "not exist."}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name + (" " + c.value));
        log.messages.clear();
        auto action = Make({{"threaded", "false"}, {c.name, c.value}});
        StringOf(model, "url")->SetValue(("https://127.0.0.1:" + std::to_string(tlsPort) + "/s").c_str());
        Ask(*action);
        EXPECT_EQ(Value("status"), c.status);
        if (!c.said.empty()) {
            EXPECT_TRUE(log.Has(0, c.said)) << log.messages.size();
            EXPECT_EQ(log.CountContaining(0, "is not asked, the certificate file named to verify it is refused."), 1);
        }
        action->Disconnect();
    }
}

// A header section is counted as it is read: endless header lines, one line
// without end or a chunk size line without end stop at once (long before the
// server's own bounds), with the reason logged; a large but fair header
// section still passes.
TEST_F(LoadURLTest, HeaderSectionsAreBoundedWhileRead)
{
    VelkTest::CHostileHttpServer hostile;
    ASSERT_TRUE(hostile.IsRunning());
    const std::string at = "http://127.0.0.1:" + std::to_string(hostile.Port());
    auto action = Make({});
    struct SCase
    {
        const char* path;
        const char* said;
    } cases[] = {
        {"/endless-headers", "its header section is larger than 256 KiB."},
        {"/many-lines", "its header section has more than 1000 lines."},
        {"/long-line", "its header section is larger than 256 KiB."},
        {"/chunk-line", "a line of it is longer than 256 KiB."},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.path);
        const int answered = hostile.Answered();
        const auto start = std::chrono::steady_clock::now();
        RequestUrl(*action, at + c.path);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_EQ(Value("status"), 1.0);
        EXPECT_EQ(log.CountContaining(0, "LoadURL: the answer of '" + at + c.path + "' is stopped, " + c.said), 1);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (hostile.Answered() == answered && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_TRUE(hostile.LastClientWent());
        EXPECT_LT(hostile.LastSent(), size_t(64) << 20);
    }
    RequestUrl(*action, at + "/big-headers");
    EXPECT_EQ(Value("status"), 200.0);
    EXPECT_EQ(Text("body"), "ok");
    EXPECT_NE(Text("headers").find("X-Big-199="), std::string::npos);
    action->Disconnect();
}

namespace {

// Counts what a request delivers.
class CCountingSink final : public Velk::AppEngine::IHttpGetSink
{
public:
    bool OnResponse(int status, const char* const*, size_t) override
    {
        this->status = status;
        return true;
    }
    bool OnData(const char*, size_t length) override
    {
        bytes += length;
        return true;
    }
    bool OnProgress(uint64_t, uint64_t) override { return true; }
    int status = 0;
    size_t bytes = 0;
};

} // namespace

// A request ends with its time, whatever it waits for (an answer that drips,
// a TLS handshake that never comes), and at once when its caller stops it,
// well before a read's own timeout.
TEST(LoadURLHttpGet, ARequestEndsWithItsTimeOrWhenItsCallerStops)
{
    using Clock = std::chrono::steady_clock;
    VelkTest::CHostileHttpServer hostile;
    ASSERT_TRUE(hostile.IsRunning());
    Velk::AppEngine::SHttpGetRequest get;
    get.host = "127.0.0.1";
    get.address = "127.0.0.1";
    get.port = hostile.Port();
    get.target = "/drip";
    get.totalTimeoutMilliseconds = 1000;
    for (const bool https : {false, true}) {
        SCOPED_TRACE(https ? "https" : "http");
        get.https = https;
        CCountingSink sink;
        std::string reason;
        const auto start = Clock::now();
        EXPECT_FALSE(Velk::AppEngine::HttpGet(get, sink, reason));
        const auto took = Clock::now() - start;
        EXPECT_EQ(reason, "it took longer than the 1 s a request may take");
        EXPECT_GE(took, std::chrono::milliseconds(950));
        EXPECT_LT(took, std::chrono::seconds(10)) << "the server drips for 20 s";
        if (!https) {
            EXPECT_EQ(sink.status, 200);
            EXPECT_GT(sink.bytes, 0u) << "the body was coming";
        }
    }

    // A server that says nothing: the caller stops once it is connected.
    std::atomic<bool> running {true};
    get.https = false;
    get.target = "/quiet";
    get.totalTimeoutMilliseconds = 60000;
    get.running = &running;
    const int connected = hostile.Connected();
    std::thread caller([&] {
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (hostile.Connected() == connected && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        running = false;
    });
    CCountingSink sink;
    std::string reason;
    const auto start = Clock::now();
    EXPECT_FALSE(Velk::AppEngine::HttpGet(get, sink, reason));
    const auto took = Clock::now() - start;
    caller.join();
    EXPECT_EQ(reason, "");
    EXPECT_LT(took, std::chrono::milliseconds(4500)) << "a read waits 5 s for a byte";
}

TEST(LoadURLAddresses, AddressesInsideThePrefixOfAnInterfaceAreOnLink)
{
    using Velk::AppEngine::IsInterfaceAddress;
    const std::vector<std::string> networks = {"192.0.2.7/24", "2001:db8:1::5/64", "198.51.100.9/31",
                                               "2001:db8:2::5/65"};
    for (const char* address : {"192.0.2.1", "192.0.2.255", "::ffff:192.0.2.1", "64:ff9b::c000:201",
                                "2002:c000:201::1", "2001:db8:1::1", "2001:db8:1:0:ffff:ffff:ffff:ffff",
                                "198.51.100.8", "2001:db8:2:0:7fff::1"})
        EXPECT_TRUE(IsInterfaceAddress(address, networks)) << address;
    for (const char* address :
         {"192.0.3.1", "198.51.100.10", "2001:db8:1:1::1", "2001:db8:2:0:8000::1", "8.8.8.8", "", "name"})
        EXPECT_FALSE(IsInterfaceAddress(address, networks)) << address;
    // What is no network counts for nothing, not even its address.
    for (const char* entry : {"192.0.2.7/33", "2001:db8::1/129", "name/8", "192.0.2.7/", "192.0.2.7/x"})
        EXPECT_FALSE(IsInterfaceAddress("192.0.2.7", {entry}) || IsInterfaceAddress("2001:db8::1", {entry}))
            << entry;
    // Loopback networks let through for tests.
    EXPECT_FALSE(IsInterfaceAddress("127.0.0.9", {"127.0.0.1/8"}, true));
    EXPECT_TRUE(IsInterfaceAddress("127.0.0.9", {"127.0.0.1/8"}));
    // This computer's loopback is one of its networks, with its prefix.
    const std::vector<std::string> own = Velk::AppEngine::GetInterfaceNetworks();
    EXPECT_NE(std::find(own.begin(), own.end(), "127.0.0.1/8"), own.end());
}

// A neighbour on a link of this computer is refused as the computer itself
// is: by number, in brackets, by name and at a redirect. Loopback stands for
// a link here: a prefix of it registered as an interface's.
TEST_F(LoadURLTest, NeighboursOnALinkOfThisComputerAreNeverAsked)
{
    VelkTest::CLoopbackHttpServer neighbour(nullptr, nullptr, "127.0.0.200");
    VelkTest::CLoopbackHttpServer neighbour6(nullptr, nullptr, "::1");
    ASSERT_TRUE(neighbour.IsRunning());
    ASSERT_TRUE(neighbour6.IsRunning());
    const std::string to4 = "http://127.0.0.200:" + std::to_string(neighbour.Port()) + "/hello";
    const std::string to6 = "http://[::1]:" + std::to_string(neighbour6.Port()) + "/hello";
    const std::string to6Long = "http://[0:0:0:0:0:0:0:1]:" + std::to_string(neighbour6.Port()) + "/hello";
    auto action = Make({{"threaded", "false"}});
    const auto ask = [&](const std::string& url) {
        StringOf(model, "body")->SetValue("old");
        StringOf(model, "url")->SetValue(url.c_str());
        Ask(*action);
        return Text("body");
    };
    for (const std::string& url : {to4, to6, to6Long})
        EXPECT_EQ(ask(url), "hi there") << url;

    Velk::AppEngine::SetInterfaceAddressesForTests({"127.0.0.130/25", "::/127"});
    // (The redirect's target named apart: a refusal is logged once per text.)
    for (const std::string& url : {to4, to6, to6Long, Url("/away?to=") + to4 + "-hop"})
        EXPECT_EQ(ask(url), "") << url;
    EXPECT_EQ(log.CountContaining(0, "it leads to 127.0.0.200, on this computer or a local or private network."), 2);
    EXPECT_EQ(log.CountContaining(0, "it leads to ::1, on this computer"), 2);
    EXPECT_EQ(ask(Url("/hello")), "hi there") << "127.0.0.1 lies outside 127.0.0.128/25";

    // By name: every address it leads to is checked.
    Velk::AppEngine::SetInterfaceAddressesForTests({"127.0.0.77/8"});
    EXPECT_EQ(ask("http://localhost:" + std::to_string(port) + "/hello"), "");
    EXPECT_EQ(log.CountContaining(0, "LoadURL: 'http://localhost:" + std::to_string(port) +
                                         "/hello' is not asked, it leads to 127.0.0.1, on this computer"),
              1);
    Velk::AppEngine::SetInterfaceAddressesForTests({});
    action->Disconnect();
}

// In a network namespace of the test's own (where the machine lets it make
// one): its loopback holds 1.2.3.5/24 and 2001:db8:1::5/64, so 1.2.3.1 and
// 2001:db8:1::1 are neighbours on its links; 5.6.7.0/24 and 2001:db8:2::/64
// are delivered here by routes alone. A server answers at all of them.
TEST_F(LoadURLTest, NeighboursInANetworkNamespaceAreNeverAsked)
{
    std::string failure;
    std::thread inside([&] {
        if (!VelkTest::EnterNewNetworkNamespace(failure))
            return;
        for (const char* network : {"1.2.3.5/24", "2001:db8:1::5/64"})
            ASSERT_TRUE(VelkTest::AddLoopbackAddress(network, failure)) << network << ": " << failure;
        for (const char* network : {"2001:db8:1::/64", "5.6.7.0/24", "2001:db8:2::/64"})
            ASSERT_TRUE(VelkTest::AddLocalRoute(network, failure)) << network << ": " << failure;
        failure.clear();
        VelkTest::CLoopbackHttpServer any(nullptr, nullptr, "::");
        ASSERT_TRUE(any.IsRunning());
        const std::string at = ":" + std::to_string(any.Port()) + "/hello";
        for (const char* address : {"1.2.3.1", "2001:db8:1::1", "5.6.7.8", "2001:db8:2::1"}) {
            // The service answers there (a plain connection reaches it).
            const bool v6 = std::strchr(address, ':') != nullptr;
            sockaddr_in6 a6 {};
            sockaddr_in a4 {};
            a6.sin6_family = AF_INET6;
            a6.sin6_port = a4.sin_port = htons(uint16_t(any.Port()));
            a4.sin_family = AF_INET;
            ASSERT_EQ(v6 ? inet_pton(AF_INET6, address, &a6.sin6_addr) : inet_pton(AF_INET, address, &a4.sin_addr), 1);
            const int probe = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            EXPECT_EQ(v6 ? connect(probe, reinterpret_cast<const sockaddr*>(&a6), sizeof(a6))
                         : connect(probe, reinterpret_cast<const sockaddr*>(&a4), sizeof(a4)),
                      0)
                << address;
            close(probe);
        }
        auto action = Make({{"threaded", "false"}});
        const auto ask = [&](const std::string& url) {
            StringOf(model, "body")->SetValue("old");
            StringOf(model, "url")->SetValue(url.c_str());
            Ask(*action);
            return Text("body");
        };
        EXPECT_EQ(ask("http://5.6.7.8" + at), "hi there");
        EXPECT_EQ(ask("http://[2001:db8:2::1]" + at), "hi there") << "a bracketed IPv6 address is asked";
        for (const std::string& url : {"http://1.2.3.1" + at, "http://1.2.3.5" + at, "http://[2001:db8:1::1]" + at,
                                       "http://[2001:DB8:1:0::1]" + at})
            EXPECT_EQ(ask(url), "") << url;
        EXPECT_EQ(log.CountContaining(0, "LoadURL: 'http://1.2.3.1" + at +
                                             "' is not asked, it leads to 1.2.3.1, on this computer or a local or "
                                             "private network."),
                  1);
        EXPECT_EQ(log.CountContaining(0, "it leads to 2001:db8:1::1, on this computer"), 2);
        // At a redirect too.
        EXPECT_EQ(ask("http://5.6.7.8:" + std::to_string(any.Port()) + "/away?to=http://[2001:db8:1::1]" + at + "-hop"),
                  "");
        EXPECT_EQ(log.CountContaining(0, "it leads to 2001:db8:1::1, on this computer"), 3);
        // Networks are read at each request: one that comes makes its
        // neighbours refused from then on.
        ASSERT_TRUE(VelkTest::AddLoopbackAddress("5.6.7.9/24", failure)) << failure;
        EXPECT_EQ(ask("http://5.6.7.8" + at), "");
        EXPECT_EQ(log.CountContaining(0, "it leads to 5.6.7.8, on this computer"), 1);
        action->Disconnect();
    });
    inside.join();
    if (!failure.empty())
        std::printf("note: %s; NeighboursOnALinkOfThisComputerAreNeverAsked stands in\n", failure.c_str());
}

// A request asked with threaded="false" runs on a thread of its own too: a
// fast answer is there when its run goes on, but a server that drips its
// header section holds the run no longer than it may wait (the server drips
// for 20 s), nor do many such requests in a row (a sequence of them) hold
// their thread longer together. The answer goes on and is delivered, or
// cancelled, as a threaded one's.
TEST_F(LoadURLTest, DirectRequestsHoldTheirRunOnlyBriefly)
{
    namespace Budgets = Velk::AppEngine::ContentBudgets;
    using Clock = std::chrono::steady_clock;
    // A thread whose runs have waited for no request yet.
    std::thread([&] {
        auto fast = Make({{"threaded", "false"}});
        StringOf(model, "url")->SetValue(Url("/hello").c_str());
        fast->Execute();
        EXPECT_FALSE(fast->IsRequestRunning());
        EXPECT_EQ(Text("body"), "hi there");
        fast->Disconnect();
    }).join();

    VelkTest::CHostileHttpServer hostile;
    ASSERT_TRUE(hostile.IsRunning());
    const std::string dripping = "http://127.0.0.1:" + std::to_string(hostile.Port()) + "/drip-headers";
    StringOf(model, "url")->SetValue(dripping.c_str());
    std::vector<std::unique_ptr<CLoadURLAction>> actions;
    for (int i = 0; i < 8; ++i)
        actions.push_back(Make({{"threaded", "false"}}));
    const auto start = Clock::now();
    for (auto& action : actions)
        action->Execute();
    const auto held = Clock::now() - start;
    EXPECT_LT(held, std::chrono::milliseconds(2 * Budgets::kMaxDirectRequestWaitMs + 500))
        << "each would hold its run while the server drips";
    for (auto& action : actions)
        EXPECT_TRUE(action->IsRequestRunning());
    EXPECT_EQ(log.CountContaining(1, "LoadURL: the answer of '" + dripping +
                                         "' comes after the run that asked it, it did not come within the 250 ms a "
                                         "run waits for a request."),
              8);
    EXPECT_TRUE(ParamOf(model, "status")->IsCaptured());
    // Cancelled, it completes (status 1, captures ended) as posted work.
    cancel.Notify();
    const auto until = Clock::now() + std::chrono::seconds(10);
    const auto running = [&] {
        return std::count_if(actions.begin(), actions.end(), [](const auto& a) { return a->IsRequestRunning(); });
    };
    while (running() != 0 && Clock::now() < until) {
        invoker.RunAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(running(), 0);
    EXPECT_EQ(Value("status"), 1.0);
    EXPECT_FALSE(ParamOf(model, "status")->IsCaptured());
    for (auto& action : actions)
        action->Disconnect();
    AwaitRequestThreads();
}

namespace {

// A name server that never answers "never.invalid" (up to 5 s, so that a
// test that waits for it ends); other names are looked up as ever.
struct SSilentNames
{
    std::mutex lock;
    std::condition_variable wake;
    bool released = false;
    int waiting = 0;
    int asked = 0;
};
SSilentNames g_silentNames;

int SilentLookup(const char* host, const char* service, const addrinfo* hints, addrinfo** found)
{
    if (std::strcmp(host, "never.invalid") != 0)
        return getaddrinfo(host, service, hints, found);
    std::unique_lock<std::mutex> hold(g_silentNames.lock);
    ++g_silentNames.waiting;
    ++g_silentNames.asked;
    g_silentNames.wake.notify_all();
    g_silentNames.wake.wait_for(hold, std::chrono::seconds(5), [] { return g_silentNames.released; });
    --g_silentNames.waiting;
    g_silentNames.wake.notify_all();
    return EAI_AGAIN;
}

class CSilentNameServer
{
public:
    CSilentNameServer()
    {
        std::lock_guard<std::mutex> hold(g_silentNames.lock);
        g_silentNames.released = false;
        g_silentNames.asked = 0;
        Velk::AppEngine::SetNameLookupForTests(&SilentLookup);
    }
    ~CSilentNameServer()
    {
        Release();
        Velk::AppEngine::SetNameLookupForTests(nullptr);
    }
    // Until n look-ups have begun.
    bool AwaitAsked(int n)
    {
        std::unique_lock<std::mutex> hold(g_silentNames.lock);
        return g_silentNames.wake.wait_for(hold, std::chrono::seconds(10), [&] { return g_silentNames.asked >= n; });
    }
    // Lets every look-up waiting end, and waits for them to.
    void Release()
    {
        std::unique_lock<std::mutex> hold(g_silentNames.lock);
        g_silentNames.released = true;
        g_silentNames.wake.notify_all();
        g_silentNames.wake.wait_for(hold, std::chrono::seconds(10), [] { return g_silentNames.waiting == 0; });
    }
};

} // namespace

// A name look-up cannot be stopped: a re-run, a cancel or a disconnect
// leaves the request's thread to end by itself, and the window's thread goes
// on at once (each would wait 5 s here). The window's requests run on so
// many threads at most, left ones included.
TEST_F(LoadURLTest, ARerunOrDisconnectNeverWaitsForANameLookUp)
{
    namespace Budgets = Velk::AppEngine::ContentBudgets;
    using Clock = std::chrono::steady_clock;
    const auto& account = authority->GetRequestAccount();
    {
        CSilentNameServer names;
        auto action = Make({});
        StringOf(model, "url")->SetValue("http://never.invalid/");
        action->Execute();
        ASSERT_TRUE(names.AwaitAsked(1));
        // Run again: the new request is answered while the first still waits.
        auto start = Clock::now();
        StringOf(model, "url")->SetValue(Url("/hello").c_str());
        action->Execute();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
        Settle(*action);
        EXPECT_EQ(Text("body"), "hi there");
        EXPECT_EQ(Value("status"), 200.0);
        EXPECT_EQ(account->GetThreads(), 1u) << "the first is left to end";

        StringOf(model, "url")->SetValue("http://never.invalid/");
        action->Execute();
        ASSERT_TRUE(names.AwaitAsked(2));
        cancel.Notify();
        start = Clock::now();
        action->Disconnect();
        action.reset();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(account->GetThreads(), 2u);
        invoker.RunAll();
    }
    AwaitRequestThreads();

    // Every re-run leaves a thread that waits: past the window's threads the
    // request is refused, with one line.
    {
        CSilentNameServer names;
        auto action = Make({});
        StringOf(model, "url")->SetValue("http://never.invalid/");
        const auto start = Clock::now();
        for (size_t i = 0; i < Budgets::kMaxRequestThreadsPerWindow; ++i) {
            action->Execute();
            ASSERT_TRUE(names.AwaitAsked(int(i) + 1));
        }
        action->Execute();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(account->GetThreads(), Budgets::kMaxRequestThreadsPerWindow);
        const int before = completed.runs;
        invoker.RunAll();
        EXPECT_EQ(completed.runs, before + 1) << "the refused request completes";
        EXPECT_EQ(Value("status"), 1.0);
        EXPECT_EQ(log.CountContaining(0, "LoadURL: 'http://never.invalid/' is not asked, the requests of its window "
                                         "already run on the 32 threads they may"),
                  1);
        action->Disconnect();
    }
    AwaitRequestThreads();
}

// A request's thread holds a place in the window's account of every thread
// its content starts until it ends, a look-up left behind included; with the
// account full (scripts and workers hold the rest), a request is not asked.
TEST_F(LoadURLTest, ARequestsThreadCountsInTheWindowsThreads)
{
    namespace Budgets = Velk::AppEngine::ContentBudgets;
    const auto budget = std::make_shared<Velk::AppEngine::CRunBudget>();
    authority->SetRunBudget(budget);
    {
        CSilentNameServer names;
        auto action = Make({});
        StringOf(model, "url")->SetValue("http://never.invalid/");
        action->Execute();
        ASSERT_TRUE(names.AwaitAsked(1));
        EXPECT_EQ(budget->GetThreadCount(), 1);
        action->Disconnect();
        EXPECT_EQ(budget->GetThreadCount(), 1) << "the look-up left behind still counts";
        std::vector<std::shared_ptr<void>> others;
        while (auto place = budget->ReserveThread())
            others.push_back(place);
        EXPECT_EQ(others.size(), size_t(Budgets::kMaxContentThreadsPerWindow - 1));
        auto second = Make({});
        second->Execute();
        invoker.RunAll();
        EXPECT_EQ(Value("status"), 1.0);
        EXPECT_EQ(log.CountContaining(0, "LoadURL: 'http://never.invalid/' is not asked, its window already runs "
                                         "the 64 threads its content may start"),
                  1);
        second->Disconnect();
    }
    AwaitRequestThreads();
    EXPECT_EQ(budget->GetThreadCount(), 0);
    authority->SetRunBudget(nullptr);
}

// Response bodies are counted in the window's account as they arrive: two
// full ones fill it, a third answer is stopped with one line; a body given
// up (its string answered anew, its action gone) gives its bytes back.
TEST_F(LoadURLTest, ResponseBodiesShareTheWindowsAccount)
{
    namespace Budgets = Velk::AppEngine::ContentBudgets;
    const auto& account = authority->GetRequestAccount();
    const std::string full = "/big?bytes=" + std::to_string(CLoadURLAction::kMaxBodyBytes);
    static_assert(2 * CLoadURLAction::kMaxBodyBytes == Budgets::kMaxResponseBodyBytesPerWindow);
    auto first = Make({});
    auto second = Make({{"response_body_string_id", "body2"}});
    auto third = Make({{"response_body_string_id", "body3"}});
    Request(*first, full);
    Request(*second, full);
    EXPECT_EQ(Value("status"), 200.0);
    EXPECT_EQ(StringOf(model, "body2")->GetValue() ? std::strlen(StringOf(model, "body2")->GetValue()) : 0u,
              CLoadURLAction::kMaxBodyBytes);
    EXPECT_EQ(account->GetBodyBytes(), Budgets::kMaxResponseBodyBytesPerWindow);
    Request(*third, "/hello");
    EXPECT_EQ(Value("status"), 1.0);
    EXPECT_EQ(Text("body3"), "");
    EXPECT_EQ(log.CountContaining(0, "LoadURL: the answer of '" + Url("/hello") +
                                         "' is stopped, the response bodies of its window would hold more than the "
                                         "128 MiB they may hold together."),
              1);
    // The first string answered anew holds a small body: room again.
    Request(*first, "/r2");
    EXPECT_EQ(Text("body"), "two");
    EXPECT_EQ(account->GetBodyBytes(), CLoadURLAction::kMaxBodyBytes + 3);
    Request(*third, "/hello");
    EXPECT_EQ(Text("body3"), "hi there");
    for (auto* action : {first.get(), second.get(), third.get()})
        action->Disconnect();
    EXPECT_EQ(account->GetBodyBytes(), 0u);
}

namespace {

// Sleeps in its first piece of the body until past the request's end.
class CSleepingSink final : public Velk::AppEngine::IHttpGetSink
{
public:
    explicit CSleepingSink(std::chrono::steady_clock::time_point until) : m_until(until) {}
    bool OnResponse(int, const char* const*, size_t) override { return true; }
    bool OnData(const char*, size_t) override
    {
        if (!m_slept) {
            m_slept = true;
            timespec before {}, after {};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
            std::this_thread::sleep_until(m_until);
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
            computed = std::chrono::seconds(after.tv_sec - before.tv_sec) +
                       std::chrono::nanoseconds(after.tv_nsec - before.tv_nsec);
        }
        return true;
    }
    bool OnProgress(uint64_t, uint64_t) override { return true; }
    std::chrono::nanoseconds computed {};

private:
    const std::chrono::steady_clock::time_point m_until;
    bool m_slept = false;
};

} // namespace

// Once a request's time is over, its watch has nothing left to do but wait
// for the request to go: the process computes next to nothing while the
// request is held past its end (a watch that spun took a processor whole).
TEST(LoadURLHttpGet, TheWatchWaitsOnceTheRequestsTimeIsOver)
{
    VelkTest::CHostileHttpServer hostile;
    ASSERT_TRUE(hostile.IsRunning());
    Velk::AppEngine::SHttpGetRequest get;
    get.host = "127.0.0.1";
    get.address = "127.0.0.1";
    get.port = hostile.Port();
    get.target = "/drip";
    get.totalTimeoutMilliseconds = 200;
    CSleepingSink sink(std::chrono::steady_clock::now() + std::chrono::milliseconds(800));
    std::string reason;
    EXPECT_FALSE(Velk::AppEngine::HttpGet(get, sink, reason));
    EXPECT_NE(reason.find("it took longer than"), std::string::npos) << reason;
    EXPECT_LT(sink.computed, std::chrono::milliseconds(150)) << "held 600 ms past its end";
}

// A request asked with threaded="false" in a Sequence: the rest of that
// sequence, and of the sequences that ran it, waits for the answer without
// holding the thread, and runs when it is delivered. Run again meanwhile, the
// first answer is given up with what waited for it; a sequence that goes
// meanwhile is not resumed.
TEST_F(CModelFixture, ASequenceWaitsForADirectAnswerWithoutHoldingItsThread)
{
    using Clock = std::chrono::steady_clock;
    TestSupport::CScopedEnv loopback {"VELK_TEST_ALLOW_LOOPBACK_HTTP", "1"};
    VelkTest::CDelayedHttpServer server;
    std::vector<std::string> journal;
    model.AddAction("parse",
                    new Velk::DataModel::Objects::CAction(
                        new VelkTestSupport::CFunctionCommand(
                            [&] { journal.push_back("parse " + Text("body") + " " + std::to_string(int(Value("status")))); }),
                        true),
                    nullptr, true);
    model.AddAction("after",
                    new Velk::DataModel::Objects::CAction(
                        new VelkTestSupport::CFunctionCommand([&] { journal.push_back("after"); }), true),
                    nullptr, true);
    ASSERT_TRUE(Load("<STRING id=\"url\"/><STRING id=\"body\"/><PARAM id=\"status\" min=\"-1\" max=\"1000\"/>"
                     "<ACTION type=\"LoadURL\" id=\"load\" url_string_id=\"url\" response_body_string_id=\"body\" "
                     "response_status_param_id=\"status\" threaded=\"false\"/>"
                     "<ACTION type=\"Sequence\" id=\"inner\" action_ids=\"load;parse\"/>"
                     "<ACTION type=\"Sequence\" id=\"outer\" action_ids=\"inner;after\"/>",
                     false));
    const auto settle = [&](size_t entries) {
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (journal.size() < entries && Clock::now() < until) {
            invoker.RunAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Nothing more comes.
        invoker.RunAll();
    };
    for (const int delay : {400, 1500}) {
        SCOPED_TRACE(delay);
        journal.clear();
        StringOf(model, "url")->SetValue(server.Url(delay).c_str());
        const auto start = Clock::now();
        Action("outer")->Execute();
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(300)) << "the thread is not held";
        EXPECT_TRUE(journal.empty());
        settle(2);
        EXPECT_EQ(journal, (std::vector<std::string> {"parse after " + std::to_string(delay) + " 200", "after"}));
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(delay));
    }
    EXPECT_EQ(log.CountContaining(1, "comes after the run that asked it"), 0);

    // Run again while it waits: the first answer and its rest are given up.
    journal.clear();
    StringOf(model, "url")->SetValue(server.Url(400).c_str());
    Action("outer")->Execute();
    StringOf(model, "url")->SetValue(server.Url(100).c_str());
    Action("outer")->Execute();
    settle(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    invoker.RunAll();
    EXPECT_EQ(journal, (std::vector<std::string> {"parse after 100 200", "after"}));

    // The sequences go (a reload) while it waits: nothing is resumed.
    journal.clear();
    StringOf(model, "url")->SetValue(server.Url(100).c_str());
    Action("outer")->Execute();
    model.DisconnectAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    invoker.RunAll();
    EXPECT_TRUE(journal.empty());
}
