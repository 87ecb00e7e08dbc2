// A skin's Sequence "load;parse" whose LoadURL is asked with
// threaded="false": parse sees the answer, however long it takes to come
// (within the request's time-out), and the window answers a click meanwhile.
#include "datamodel/actions/CAction.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/UserActivation.h"
#include "tests/appengine/AppEngineTestSupport.h"
#include "tests/appengine/actions/DelayedHttpServer.h"
#include "tests/appengine/skinwidget/SkinWidgetFrameTest.h"
#include "tests/support/CScopedEnv.h"
#include "tests/support/QueuedInvoker.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace StandIn = Velk::Platform::Test;

namespace {

using CRunCommand = VelkTestSupport::CFunctionCommand;

using SkinSequenceWaitTest = SkinWidgetTest::CSkinFileFrameTest;

} // namespace

TEST_F(SkinSequenceWaitTest, ASequenceWaitsForADirectAnswerWhileTheWindowAnswersAClick)
{
    using Clock = std::chrono::steady_clock;
    TestSupport::CScopedEnv loopback {"VELK_TEST_ALLOW_LOOPBACK_HTTP", "1"};
    VelkTest::CDelayedHttpServer server;
    const std::string path =
        Write("wait.xml", "<SKIN id=\"s\" width=\"100\" height=\"40\" show_messages=\"false\">"
                          "<STRING id=\"url\"/><STRING id=\"body\"/><PARAM id=\"status\" min=\"-1\" max=\"1000\"/>"
                          "<ACTION type=\"LoadURL\" id=\"load\" url_string_id=\"url\" response_body_string_id=\"body\" "
                          "response_status_param_id=\"status\" threaded=\"false\"/>"
                          "<ACTION type=\"Sequence\" id=\"go\" action_ids=\"load;parse\"/>"
                          "<ROW><INVISIBLE_ACTION_BUTTON action_id=\"go\" width=\"50\" height=\"40\"/>"
                          "<INVISIBLE_ACTION_BUTTON action_id=\"click\" width=\"50\" height=\"40\"/></ROW></SKIN>");
    std::vector<std::string> journal;
    auto& model = widget->GetSkinData().GetModel();
    const auto text = [&](const char* id) {
        auto* string = AppEngineTest::StringOf(model, id);
        return std::string(string && string->GetValue() ? string->GetValue() : "");
    };
    model.AddAction("parse", new Velk::DataModel::Objects::CAction(new CRunCommand([&] {
                        journal.push_back("parse " + text("body"));
                    }),
                                                                   true),
                    nullptr, true);
    model.AddAction("click",
                    new Velk::DataModel::Objects::CAction(new CRunCommand([&] { journal.push_back("click"); }), true),
                    nullptr, true);
    ASSERT_TRUE(widget->PreParseSkin(path.c_str()));
    ASSERT_TRUE(widget->LoadSkin(path.c_str(), 1.0)) << Messages();
    // Room for the whole skin inside the frame's borders.
    frame.SetSize(Velk::Core::C2DSize(300, 200));
    StandIn::PumpMessages();
    for (const int delay : {400, 1500}) {
        SCOPED_TRACE(delay);
        journal.clear();
        AppEngineTest::StringOf(model, "url")->SetValue(server.Url(delay).c_str());
        const auto start = Clock::now();
        // A click on the button that runs it.
        StandIn::Click(widget->GetHandle(), 25, 20);
        StandIn::PumpMessages();
        // Well before the answer of the slow server (the order of the journal
        // below says the same for the quick one, whatever the machine's load).
        if (delay >= 1500) {
            EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000)) << "the window's thread is not held";
        }
        StandIn::Click(widget->GetHandle(), 75, 20);
        StandIn::PumpMessages();
        EXPECT_EQ(journal, std::vector<std::string> {"click"}) << "the click is handled while the answer is awaited";
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (journal.size() < 2 && Clock::now() < until) {
            StandIn::PumpMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(journal, (std::vector<std::string> {"click", "parse after " + std::to_string(delay)}));
    }
}

// A click's Sequence "load;box": the box came after the answer without the
// click's right, and was refused. The rest of the Sequence answers the click
// (a box opens); what it posts, and what runs after it, does not.
TEST_F(SkinSequenceWaitTest, TheRestOfAClicksSequenceAnswersTheClickAndNothingAfterIt)
{
    using Clock = std::chrono::steady_clock;
    TestSupport::CScopedEnv loopback {"VELK_TEST_ALLOW_LOOPBACK_HTTP", "1"};
    VelkTest::CDelayedHttpServer server;
    const std::string path =
        Write("box.xml", "<SKIN id=\"s\" width=\"100\" height=\"40\" show_messages=\"false\">"
                         "<STRING id=\"url\"/><STRING id=\"body\"/>"
                         "<PARAM id=\"first\" min=\"-2\" max=\"4\" default=\"-2\"/>"
                         "<PARAM id=\"second\" min=\"-2\" max=\"4\" default=\"-2\"/>"
                         "<ACTION type=\"LoadURL\" id=\"load\" url_string_id=\"url\" response_body_string_id=\"body\" "
                         "threaded=\"false\"/>"
                         "<ACTION type=\"DisplayMessageBox\" id=\"box\" title=\"Loaded\" message=\"done\" "
                         "result_param_id=\"first\"/>"
                         "<ACTION type=\"DisplayMessageBox\" id=\"later\" title=\"Later\" message=\"posted\" "
                         "result_param_id=\"second\"/>"
                         "<ACTION type=\"Sequence\" id=\"go\" action_ids=\"load;box;post\"/>"
                         "<INVISIBLE_ACTION_BUTTON action_id=\"go\" width=\"100\" height=\"40\"/></SKIN>");
    auto& model = widget->GetSkinData().GetModel();
    bool posted = false;
    // What the rest posts runs as the window's own work.
    model.AddAction("post", new Velk::DataModel::Objects::CAction(new CRunCommand([&] {
                        widget->GetThreadInvoker()->Post(new CRunCommand([&] {
                                                             posted = true;
                                                             AppEngineTest::Query<Velk::DataModel::Objects::IConstAction>(
                                                                 model.GetObjectsDictionary().GetObject("later"))
                                                                 ->Execute();
                                                         }),
                                                         true);
                    }),
                                                                  true),
                    nullptr, true);
    ASSERT_TRUE(widget->PreParseSkin(path.c_str()));
    model.GetRequiredIdSet().AddIdentifier("later");
    ASSERT_TRUE(widget->LoadSkin(path.c_str(), 1.0)) << Messages();
    frame.SetSize(Velk::Core::C2DSize(300, 200));
    StandIn::PumpMessages();
    AppEngineTest::StringOf(model, "url")->SetValue(server.Url(300).c_str());
    std::vector<std::string> boxes;
    for (int i = 0; i < 2; ++i)
        StandIn::AddModalStep(
            [&] {
                char16_t title[64] = {};
                GetWindowTextW(GetActiveWindow(), title, 64);
                boxes.emplace_back(title, title + std::char_traits<char16_t>::length(title));
                StandIn::PressKey(VK_ESCAPE);
            },
            "a box shown");
    StandIn::Click(widget->GetHandle(), 50, 20);
    StandIn::PumpMessages();
    const auto until = Clock::now() + std::chrono::seconds(10);
    while (!posted && Clock::now() < until) {
        StandIn::PumpMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    StandIn::PumpMessages();
    StandIn::ClearModalScript();
    EXPECT_EQ(boxes, std::vector<std::string> {"Loaded"});
    EXPECT_NE(AppEngineTest::ParamOf(model, "first")->GetValue(), -2.0) << "the box answered";
    EXPECT_EQ(AppEngineTest::ParamOf(model, "second")->GetValue(), -2.0) << "the posted box was refused";
    EXPECT_EQ(Velk::Platform::GetUserActivationId(), 0u);
}
