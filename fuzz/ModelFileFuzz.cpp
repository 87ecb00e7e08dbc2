// Model files: arbitrary MODEL text built as velk-host builds it (the
// pre-parse pass, the parse, the build), then its timers ticked a few times
// on a driven clock and what that posted run. Every input ends with a log,
// never with a crash, a hang or an address handed to the desktop.
#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/model/CSkinModel.h"
#include "appengine/parser/CSkinParser.h"
#include "core/serialization/CMemMessageLog.h"
#include "fuzz/FuzzSupport.h"
#include "platform/win32/Shell.h"
#include "tools/velk-host/DrivenModelClock.h"

#include <cstdlib>
#include <string>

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
        for (int i = 0; i < ticks; ++i)
            timers.Advance(100, [&invoker] { invoker.Drain(); });
    }
    return 0;
}
