#pragma once

// A skin model built from model text, with a queued model-thread invoker,
// for the model actions' tests.
#include "tests/appengine/AppEngineTestSupport.h"
#include "tests/appengine/SkinParserTestSupport.h"
#include "tests/support/HostProcess.h"
#include "tests/support/QueuedInvoker.h"

#include "appengine/access/CSkinAuthority.h"
#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/parser/CSkinParser.h"
#include "datamodel/actions/CAction.h"
#include "datamodel/actions/IAction.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace ModelActionsTest {

using namespace AppEngineTest;

class CModelFixture : public ::testing::Test
{
protected:
    CModelFixture()
        : model(&timers, &invoker, nullptr, &log)
        , parser(&log)
        , factory(&log, &parser, &model)
    {
    }
    ~CModelFixture() override
    {
        model.DisconnectAll();
        model.Clear();
    }
    bool Load(const std::string& body, bool preParse = true)
    {
        const std::string text = "<MODEL id=\"m\">" + body + "</MODEL>";
        const Velk::AppEngine::CSkinAuthorityScope window(authority);
        return factory.ParseModelString(text.c_str(), preParse);
    }
    Velk::DataModel::Objects::IConstAction* Action(const char* id)
    {
        Velk::Runtime::IDynamicObject* object = model.GetObjectsDictionary().GetObject(id);
        return object ? static_cast<Velk::DataModel::Objects::IConstAction*>(
                            object->GetInterface(Velk::Runtime::ModelInterfaceIds::kConstAction))
                      : nullptr;
    }
    std::string Text(const std::string& id)
    {
        IString* text = StringOf(model, id.c_str());
        return text ? text->GetValue() : "(none)";
    }
    double Value(const std::string& id)
    {
        IParam* param = ParamOf(model, id.c_str());
        return param ? param->GetValue() : -12345.0;
    }
    void Touch(const std::string& relative, const std::string& content = "")
    {
        const std::filesystem::path path = std::filesystem::path(temp.Path()) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
    }

    // The skin window the model's loads are for.
    const std::shared_ptr<Velk::AppEngine::CSkinAuthority> authority =
        std::make_shared<Velk::AppEngine::CSkinAuthority>();
    CManualTimerProvider timers;
    VelkTestSupport::CQueuedInvoker invoker {true};
    CRecordingLog log;
    CSkinModel model;
    CSkinParser parser;
    CSkinModelFactory factory;
    VelkTest::CTemporaryFolder temp;
};

} // namespace ModelActionsTest
