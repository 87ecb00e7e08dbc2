#pragma once

// What a framework user's plug-in module (ModuleCore.cpp) tells the host
// that loaded it: the host owns the record, the module's code writes it.
#include <atomic>
#include <thread>

namespace VelkTestModule {

struct SModuleCoreRecord
{
    std::atomic<int> coresDestroyed {0};
    std::atomic<int> filtersDestroyed {0};
    // The thread of the last core's destructor.
    std::atomic<std::thread::id> destroyedOn {};
};

} // namespace VelkTestModule

namespace Velk::Audio::Plugin {
class CAudioPluginInternalsBase;
}

// The module's one entry: a core whose destructor and filter chain are the
// module's own code, writing `record`.
using VelkTestCreateModuleCoreFn = Velk::Audio::Plugin::CAudioPluginInternalsBase* (*)(
    VelkTestModule::SModuleCoreRecord* record);
#define VELK_TEST_MODULE_CORE_ENTRY "VelkTestCreateModuleCore"
