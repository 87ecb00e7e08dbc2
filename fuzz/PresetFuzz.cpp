// Preset files of hosted plug-ins. The first byte selects:
//   bit 0 clear: a VST 2 program (".fxp") or bank (".fxb") file, loaded into
//     an effect whose chunk flag (bit 1), program count (bits 2-3) and
//     parameter count (bits 4-5) the byte chooses;
//   bit 0 set: a ".vstpreset" file, loaded into the VST3 test effect.
// The rest is the file. A preset that loads saves and reloads to the same
// values: what a fresh plug-in saves after loading the saved file is that file.
// A VST 2 program or bank of parameters that loads reads, without loading, as
// the values the plug-in then holds.

#include "audio/pluginhost/vst2/CVSTPresetFile.h"
#include "audio/pluginhost/vst3/VST3Host.h"
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Velk::Audio;
using VSTHost::CVSTPresetFile;

namespace {

// A VST 2 effect with programs of parameters and names, and a bank and a
// program chunk, as a plug-in keeps them.
class CFakeEffect
{
public:
    CFakeEffect(bool chunks, int programs, int params)
    {
        m_effect.magic = 0x56737450;
        m_effect.dispatcher = &Dispatcher;
        m_effect.setParameter = &SetParameter;
        m_effect.getParameter = &GetParameter;
        m_effect.numPrograms = programs;
        m_effect.numParams = params;
        m_effect.flags = chunks ? VSTHost::kFlagProgramChunks : 0;
        m_effect.object = this;
        m_effect.uniqueID = 0x566b4631;
        m_effect.version = 3;
        m_programs.resize(size_t(std::max(programs, 1)));
        for (size_t p = 0; p < m_programs.size(); ++p) {
            m_programs[p].name = "Program " + std::to_string(p);
            m_programs[p].params.assign(size_t(params), 0.5f);
        }
    }
    AEffect* Effect() { return &m_effect; }
    float Value(int program, int index) const { return m_programs[size_t(program)].params[size_t(index)]; }

private:
    struct CProgram
    {
        std::string name;
        std::vector<float> params;
    };

    static CFakeEffect& Of(AEffect* e) { return *static_cast<CFakeEffect*>(e->object); }
    CProgram& Current() { return m_programs[size_t(m_current)]; }

    static VstIntPtr Dispatcher(AEffect* e, int opcode, int index, VstIntPtr value, void* ptr, float)
    {
        CFakeEffect& f = Of(e);
        switch (opcode) {
        case VSTHost::Eff::kSetProgram:
            if (value >= 0 && value < VstIntPtr(f.m_programs.size()))
                f.m_current = int(value);
            return 0;
        case VSTHost::Eff::kGetProgram: return f.m_current;
        case VSTHost::Eff::kSetProgramName:
            // Names have 24 characters at most.
            f.Current().name = std::string(static_cast<const char*>(ptr), strnlen(static_cast<const char*>(ptr), 24));
            return 0;
        case VSTHost::Eff::kGetProgramName:
            std::strcpy(static_cast<char*>(ptr), f.Current().name.c_str());
            return 0;
        case VSTHost::Eff::kGetChunk: {
            std::vector<uint8_t>& chunk = f.m_chunks[index ? 1 : 0];
            *static_cast<void**>(ptr) = chunk.empty() ? nullptr : chunk.data();
            return VstIntPtr(chunk.size());
        }
        case VSTHost::Eff::kSetChunk: {
            const auto* bytes = static_cast<const uint8_t*>(ptr);
            FUZZ_CHECK(value >= 0 && (value == 0 || bytes));
            f.m_chunks[index ? 1 : 0].assign(bytes, bytes + value);
            return 0;
        }
        default: return 0;
        }
    }
    static void SetParameter(AEffect* e, int index, float value)
    {
        CFakeEffect& f = Of(e);
        FUZZ_CHECK(index >= 0 && index < f.m_effect.numParams);
        f.Current().params[size_t(index)] = value;
    }
    static float GetParameter(AEffect* e, int index)
    {
        CFakeEffect& f = Of(e);
        FUZZ_CHECK(index >= 0 && index < f.m_effect.numParams);
        return f.Current().params[size_t(index)];
    }

    AEffect m_effect {};
    std::vector<CProgram> m_programs;
    int m_current = 0;
    std::vector<uint8_t> m_chunks[2];
};

std::string Kind(const uint8_t* data, size_t size)
{
    return size < 12 ? std::string() : std::string(reinterpret_cast<const char*>(data) + 8, 4);
}

bool IsBank(const uint8_t* data, size_t size)
{
    const std::string kind = Kind(data, size);
    return kind == "FxBk" || kind == "FBCh" || kind == "kBxF" || kind == "hCBF";
}

// A program or bank of parameters, not an opaque chunk.
bool HoldsParameters(const uint8_t* data, size_t size)
{
    const std::string kind = Kind(data, size);
    return kind == "FxCk" || kind == "FxBk" || kind == "kCxF" || kind == "kBxF";
}

bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void Vst2(uint8_t selector, const uint8_t* data, size_t size)
{
    static const int programs[] = {0, 1, 3, 16};
    static const int params[] = {0, 2, 5, 64};
    const bool chunks = (selector & 2) != 0;
    const int programCount = programs[(selector >> 2) & 3], paramCount = params[(selector >> 4) & 3];
    CFakeEffect loaded(chunks, programCount, paramCount);
    std::vector<CVSTPresetFile::SValue> values;
    const bool read = CVSTPresetFile(loaded.Effect()).ReadValues(data, size, values);
    FUZZ_CHECK(read || values.empty());
    if (!CVSTPresetFile(loaded.Effect()).LoadData(data, size))
        return;
    FUZZ_CHECK(read == HoldsParameters(data, size));
    for (const CVSTPresetFile::SValue& v : values) {
        FUZZ_CHECK(v.program >= 0 && v.program < std::max(programCount, 1) && v.index >= 0 && v.index < paramCount);
        FUZZ_CHECK(SameBits(loaded.Value(v.program, v.index), v.value));
    }
    const bool bank = IsBank(data, size);
    const std::vector<uint8_t> saved = CVSTPresetFile(loaded.Effect()).MakeData(bank);
    CFakeEffect fresh(chunks, programCount, paramCount);
    FUZZ_CHECK(CVSTPresetFile(fresh.Effect()).LoadData(saved.data(), saved.size()));
    FUZZ_CHECK(CVSTPresetFile(fresh.Effect()).MakeData(bank) == saved);
}

std::string Folder()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/velk-fuzz-preset-XXXXXX";
        const char* made = mkdtemp(pattern);
        FUZZ_CHECK(made != nullptr);
        return std::string(made);
    }();
    return folder;
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::unique_ptr<Plugin::IAudioPlugin> LoadEffect()
{
    VST3Host::CVST3ClassId id;
    FUZZ_CHECK(VST3Host::CVST3ClassId::FromString("56454C4B5445535447414E3150524F43", id));
    const std::string bundle = std::string(VELK_TEST_PLUGIN_DIR) + "/vst3/VelkTestVST3Effect.vst3";
    std::unique_ptr<Plugin::IAudioPlugin> plugin(VST3Host::LoadVST3Plugin(bundle.c_str(), id));
    FUZZ_CHECK(plugin != nullptr);
    return plugin;
}

void Vst3(const uint8_t* data, size_t size)
{
    // One plug-in for the whole run: loading a module per input is slow.
    static const bool pinned = (VelkFuzz::PinModules(VELK_TEST_PLUGIN_DIR), true);
    (void)pinned;
    static const std::unique_ptr<Plugin::IAudioPlugin> loaded = LoadEffect();
    const std::string input = Folder() + "/input.vstpreset";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    if (!loaded->GetPresetLoader()->LoadFile(input.c_str()))
        return;
    const std::string first = Folder() + "/first.vstpreset", second = Folder() + "/second.vstpreset";
    FUZZ_CHECK(loaded->GetPresetSaver()->SaveFile(first.c_str()));
    const std::unique_ptr<Plugin::IAudioPlugin> fresh = LoadEffect();
    FUZZ_CHECK(fresh->GetPresetLoader()->LoadFile(first.c_str()));
    FUZZ_CHECK(fresh->GetPresetSaver()->SaveFile(second.c_str()));
    FUZZ_CHECK(ReadAll(first) == ReadAll(second));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    VelkFuzz::CInput input(data, size);
    const uint8_t selector = input.Byte();
    if (selector & 1)
        Vst3(input.Here(), input.Left());
    else
        Vst2(selector, input.Here(), input.Left());
    return 0;
}
