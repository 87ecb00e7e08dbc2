// The load-URL action against a loopback server the test starts.
#include "tests/appengine/actions/ModelActionsTestSupport.h"

#include "appengine/access/ContentFolders.h"
#include "appengine/actions/CLoadURLAction.h"
#include "appengine/actions/ContentAccess.h"
#include "appengine/actions/HttpGet.h"
#include "appengine/factory/CLinkAppModel.h"
#include "core/attributes/CNamedAttributes.h"
#include "tests/support/CLoopbackHttpServer.h"
#include "tests/support/CScopedEnv.h"

#include <chrono>
#include <thread>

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
             "<PARAM id=\"progress\" max=\"1e12\"/><PARAM id=\"maxp\" max=\"1e12\"/>",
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
        StringOf(model, "url")->SetValue(("127.0.0.1:" + std::to_string(port) + path).c_str());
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
        direct->Execute();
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
        action->Execute();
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
        action->Execute();
        EXPECT_EQ(Value("status"), c.status);
        if (!c.said.empty()) {
            EXPECT_TRUE(log.Has(0, c.said)) << log.messages.size();
            EXPECT_EQ(log.CountContaining(0, "is not asked, the certificate file named to verify it is refused."), 1);
        }
        action->Disconnect();
    }
}
