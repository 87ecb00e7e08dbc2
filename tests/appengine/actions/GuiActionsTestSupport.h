#pragma once

// A skin model with parameters, strings and two actions, under the GUI
// test rules, for the GUI actions' tests.
#include "tests/appengine/actions/ModelActionsTestSupport.h"
#include "tests/gui/GuiFixture.h"

#include "appengine/actions/GUIActionFactories.h"
#include "appengine/factory/CLinkAppModel.h"
#include "platform/win32/StandInControlsTest.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace ModelActionsTest {

namespace StandIn = Velk::Platform::Test;

inline std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

class CGuiActionFixture : public Velk::Test::GuiTest
{
protected:
    explicit CGuiActionFixture(const std::string& extraModel = "")
        : model(&timers, &invoker, nullptr, &log)
        , parser(&log)
        , factory(&log, &parser, &model)
    {
        const std::string body =
            "<MODEL id=\"m\"><PARAM id=\"col.r\" max=\"1\"/><PARAM id=\"col.g\" max=\"1\"/><PARAM id=\"col.b\" max=\"1\"/>"
            "<STRING id=\"path\"/><STRING id=\"name\"/><PARAM id=\"result\" min=\"-1\" max=\"10\" default=\"-1\"/>"
            "<PARAM id=\"root\" min=\"-1\" max=\"10\"/>" + extraModel + "</MODEL>";
        factory.ParseModelString(body.c_str(), false);
        model.AddAction("yes", &yes, nullptr, false);
        model.AddAction("no", &no, nullptr, false);
    }
    ~CGuiActionFixture() override
    {
        model.DisconnectAll();
        model.Clear();
    }
    void TearDown() override
    {
        StandIn::SetFileDialogResponder(nullptr);
        StandIn::SetColorDialogResponder(nullptr);
        StandIn::SetFolderBrowserResponder(nullptr);
        GuiTest::TearDown();
    }
    // An action of the type made by its factory, connected to the model.
    std::unique_ptr<Velk::AppEngine::ICustomAction>
    Make(Velk::AppEngine::ICustomActionFactory* (*create)(),
         std::initializer_list<std::pair<const char*, std::string>> attributes, bool* connected = nullptr)
    {
        std::unique_ptr<Velk::AppEngine::ICustomActionFactory> types(create());
        Velk::Containers::CNamedAttributes named;
        for (const auto& [name, value] : attributes)
            named.SetValue(name, value.c_str());
        // Every action made here belongs to the fixture's one skin window.
        const Velk::AppEngine::CSkinAuthorityScope window(authority);
        std::unique_ptr<Velk::AppEngine::ICustomAction> action(types->CreateAction(named));
        // The test's folder stands for the skin's own.
        action->SetContentContext(temp.Path().c_str(), &log);
        action->SetMessageLog(&log);
        const bool ok = action->Connect(link);
        if (connected)
            *connected = ok;
        return action;
    }
    void Set(const char* id, double value) { ParamOf(model, id)->SetValue(value); }
    double Value(const char* id) { return ParamOf(model, id)->GetValue(); }
    std::string Text(const char* id) { return StringOf(model, id)->GetValue(); }

    const std::shared_ptr<Velk::AppEngine::CSkinAuthority> authority =
        std::make_shared<Velk::AppEngine::CSkinAuthority>();
    CManualTimerProvider timers;
    VelkTestSupport::CQueuedInvoker invoker {true};
    CRecordingLog log;
    CSkinModel model;
    CSkinParser parser;
    CSkinModelFactory factory;
    Velk::AppEngine::CLinkAppModel link {factory};
    VelkTest::CTemporaryFolder temp;
    VelkTestSupport::CFunctionCommand yesCommand, noCommand;
    Velk::DataModel::Objects::CAction yes {&yesCommand, false}, no {&noCommand, false};
};

} // namespace ModelActionsTest
