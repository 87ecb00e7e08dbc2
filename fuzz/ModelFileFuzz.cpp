// Model files: arbitrary MODEL text built as velk-host builds it (the
// pre-parse pass, the parse, the build), then each of its custom actions run
// once (sequences with what they run, scans, the analysis actions; not the
// URL loads, which would reach the network), then its timers ticked a few times on a driven clock,
// and what all that posted run. Every input ends with a log, never with a
// crash, a hang or an address handed to the desktop.
#include "appengine/actions/CCustomActionWrapper.h"
#include "appengine/actions/CLoadURLAction.h"
#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/model/CSkinModel.h"
#include "appengine/parser/CSkinParser.h"
#include "core/runtime/IIterator.h"
#include "core/serialization/CMemMessageLog.h"
#include "datamodel/actions/IAction.h"
#include "datamodel/runtime/ModelTypeInfo.h"
#include "fuzz/FuzzSupport.h"
#include "platform/win32/Shell.h"
#include "tools/velk-host/DrivenModelClock.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The custom actions of the model the harness may run, at most 256.
std::vector<Velk::DataModel::Objects::IConstAction*> RunnableActions(Velk::AppEngine::CSkinModel& model)
{
    std::vector<Velk::DataModel::Objects::IConstAction*> actions;
    std::unique_ptr<Velk::Containers::IIterator<Velk::Runtime::IDynamicObject>> all(
        model.GetObjectsDictionary().GetObjects());
    if (!all)
        return actions;
    for (all->Start(); !all->IsDone() && actions.size() < 256; all->Next()) {
        Velk::Runtime::IDynamicObject* object = all->GetValue();
        auto* action = object ? static_cast<Velk::DataModel::Objects::IConstAction*>(
                                    object->GetInterface(Velk::Runtime::ModelInterfaceIds::kConstAction))
                              : nullptr;
        const auto* wrapper = dynamic_cast<const Velk::AppEngine::CCustomActionWrapper*>(action);
        if (wrapper && !dynamic_cast<Velk::AppEngine::ModelActions::CLoadURLAction*>(wrapper->GetCustomAction()))
            actions.push_back(action);
    }
    return actions;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (64u << 10))
        return 0;
    setenv("XDG_DOCUMENTS_DIR", "/tmp/velk-fuzz-documents", 0);
    // Actions that open addresses reach only this.
    static const bool s_quietShell = [] {
        Velk::Platform::SetShellLauncher([](const auto&) -> intptr_t { return 42; });
        return true;
    }();
    (void)s_quietShell;
    VelkFuzz::CInput input(data, size);
    const uint8_t ticks = input.Byte() & 15;
    const std::string text = input.Rest();

    Velk::CoreUtilities::CMemMessageLog log;
    VelkHost::CDrivenTimers timers;
    VelkHost::CQueuedInvoker invoker;
    {
        Velk::AppEngine::CSkinParser parser(&log);
        parser.SetSkinDirectory("/nonexistent-velk-fuzz/");
        Velk::AppEngine::CSkinModel model(&timers, &invoker, nullptr, &log);
        Velk::AppEngine::CSkinModelFactory factory(&log, &parser, &model);
        const bool built = factory.ParseModelString(text.c_str(), true);
        if (!built)
            FUZZ_CHECK(log.CountMessages(0) + log.CountMessages(1) > 0);
        invoker.Drain();
        for (Velk::DataModel::Objects::IConstAction* action : RunnableActions(model)) {
            action->Execute();
            invoker.Drain();
        }
        for (int i = 0; i < ticks; ++i)
            timers.Advance(100, [&invoker] { invoker.Drain(); });
    }
    return 0;
}
