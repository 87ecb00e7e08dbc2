// The plug-in core's state, presets and the global settings file come from other
// programs. Any text either loads or fails leaving the state as it was; a
// state that loads writes back and loads again to the same text.

#include "audio/dsp/aggregate/CFilterChain.h"
#include "audio/dsp/aggregate/ProductShapedChain.h"
#include "audio/plugin/core/CAudioPluginDefaultSettings.h"
#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "audio/plugin/core/PluginFiles.h"
#include "core/serialization/CXmlDataObject.h"
#include "fuzz/FuzzSupport.h"

#include <cstdlib>
#include <memory>
#include <string>

using namespace Velk::Audio::Plugin;

namespace {

CAudioPluginInternalsBase& Core()
{
    // User folders of a fresh process: nothing of the real home is read.
    static CAudioPluginInternalsBase* core = [] {
        setenv("XDG_DATA_HOME", "/nonexistent/velk-fuzz/data", 1);
        setenv("XDG_DOCUMENTS_DIR", "/nonexistent/velk-fuzz/documents", 1);
        auto* chain = new Velk::Audio::DSP::CFilterChain(5);
        Velk::Audio::DSP::BuildProductShapedChain(*chain, 2);
        return new CAudioPluginInternalsBase(chain, 48000.0, 64);
    }();
    return *core;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    VelkFuzz::CInput input(data, size);
    const uint8_t selector = input.Byte();
    const std::string text = input.Rest();
    if (selector % 2 == 0) {
        CAudioPluginInternalsBase& core = Core();
        const std::string before = core.SaveStateText(nullptr);
        if (!core.LoadStateText(text.data(), text.size(), nullptr)) {
            FUZZ_CHECK(core.SaveStateText(nullptr) == before);
            return 0;
        }
        const std::string loaded = core.SaveStateText(nullptr);
        FUZZ_CHECK(core.LoadStateText(loaded.data(), loaded.size(), nullptr));
        FUZZ_CHECK(core.SaveStateText(nullptr) == loaded);
    } else {
        CAudioPluginDefaultSettings settings("", "", {{-60.0, 60.0}, {0.0, 100.0}}, {{0.0, 1.0}});
        Velk::Serialization::CXmlDataObject document("GlobalSettings");
        if (!ParsePluginXml(text.data(), text.size(), "GlobalSettings", document))
            return 0;
        Velk::Serialization::CXmlDataObject before("GlobalSettings"), after("GlobalSettings");
        settings.SerializeTo(before);
        if (!settings.DeSerializeFrom(document)) {
            settings.SerializeTo(after);
            char *a = nullptr, *b = nullptr;
            FUZZ_CHECK(before.ToString(&a) && after.ToString(&b) && std::string(a) == std::string(b));
            delete[] a;
            delete[] b;
        }
    }
    return 0;
}
