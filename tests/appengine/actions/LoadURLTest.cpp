// The load-URL action against a loopback server the test starts.
#include "tests/appengine/actions/ModelActionsTestSupport.h"

#include "appengine/access/ContentFolders.h"
#include "appengine/actions/CLoadURLAction.h"
#include "appengine/actions/ContentAccess.h"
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

    struct SCase
    {
        const char* name;
        std::string value;
        double status;
    } cases[] = {{"unused", "", 1.0}, {"verify_certificate", "false", 200.0}, {"ca_file", cert, 200.0}};
    for (const SCase& c : cases) {
        auto action = Make({{"threaded", "false"}, {c.name, c.value}});
        StringOf(model, "url")->SetValue(("https://127.0.0.1:" + std::to_string(tlsPort) + "/s").c_str());
        action->Execute();
        EXPECT_EQ(Value("status"), c.status) << c.name;
        action->Disconnect();
    }
}
