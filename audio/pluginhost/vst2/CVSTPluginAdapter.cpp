#include "audio/pluginhost/vst2/CVSTPluginAdapter.h"

#include "audio/pluginhost/core/HostingUtilities.h"
#include "audio/pluginhost/module/PluginModule.h"
#include "audio/pluginhost/vst2/CVSTAudioProcessor.h"
#include "audio/pluginhost/vst2/CVSTEditorAdapter.h"
#include "audio/pluginhost/vst2/CVSTPresetFile.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"
#include "core/system/HeldLocks.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <climits>
#include <cctype>
#include <cerrno>
#include <mutex>
#include <string>

namespace Velk::Audio::VSTHost {
namespace {

// Entry functions of modules run one at a time, so that the shell identifier
// reaches only the plug-in being made.
Velk::System::TRecursiveMutex<Velk::System::ELockKind::PluginHosting>& EntryLock()
{
    static Velk::System::TRecursiveMutex<Velk::System::ELockKind::PluginHosting> lock;
    return lock;
}
std::atomic<int32_t> g_currentShellId {0};
// Inside an entry function the effect record is not ours yet: its host slot
// means nothing.
thread_local bool t_inEntry = false;

constexpr int32_t kUnknownCategory = 13;

std::atomic<double> g_defaultSampleRate {44100.0};
std::atomic<int32_t> g_defaultBlockSize {0};

int32_t MapCategory(VstIntPtr category)
{
    switch (category) {
    case 0: return 13;
    case 1: return 0;
    case 2: return 1;
    case 3: return 3;
    case 4: return 4;
    case 6: return 9;
    case 11: return 12;
    default: return 14;
    }
}

void CopyHostString(void* ptr, const char* text)
{
    if (!ptr)
        return;
    char* out = static_cast<char*>(ptr);
    std::strncpy(out, text, 63);
    out[63] = '\0';
}

EntryProc FindEntry(HMODULE module)
{
    void* entry = PluginHost::GetPluginModuleEntry(module, "VSTPluginMain");
    if (!entry)
        entry = PluginHost::GetPluginModuleEntry(module, "main");
    return reinterpret_cast<EntryProc>(entry);
}

AEffect* CallEntry(EntryProc entry, int32_t shellId)
{
    std::lock_guard lock(EntryLock());
    g_currentShellId.store(shellId);
    t_inEntry = true;
    AEffect* effect = nullptr;
    try {
        effect = entry(&CVSTPluginAdapter::HostCallback);
    } catch (...) {
        effect = nullptr;
    }
    t_inEntry = false;
    g_currentShellId.store(0);
    if (!effect) {
        PluginHost::SetPluginModuleError("its entry function made no plug-in");
    } else if (effect->magic != kEffectMagic) {
        // A record without the interface's magic is not a VST 2.x effect.
        PluginHost::SetPluginModuleError("its entry function returned a record without the VST 2.x magic");
        effect = nullptr;
    }
    return effect;
}

std::string ReadEffectText(AEffect* effect, int opcode, size_t size = 256)
{
    std::vector<char> buffer(size + 1, 0);
    Dispatch(effect, opcode, 0, 0, buffer.data());
    return PluginHost::MakeValidUTF8(buffer.data(), size);
}

// Program names as plug-ins take them (24 bytes): the same text is written
// and given to the plug-in, so that a state reads back as it was saved.
constexpr size_t kProgramNameBytes = 24;
std::string ProgramNameText(const char* buffer, size_t size)
{
    return PluginHost::CutValidUTF8(PluginHost::MakeValidUTF8(buffer, size), kProgramNameBytes);
}

} // namespace

std::string VSTParamKey(int32_t index)
{
    // Built by insertion: GCC 12 warns falsely about "p" + std::to_string(index).
    std::string key = std::to_string(index);
    key.insert(key.begin(), 'p');
    return key;
}

void SetVSTDefaultFormat(double sampleRate, int32_t blockSize)
{
    g_defaultSampleRate.store(sampleRate > 0.0 ? sampleRate : 44100.0);
    g_defaultBlockSize.store(std::max(blockSize, 0));
}

double GetVSTDefaultSampleRate()
{
    return g_defaultSampleRate.load();
}

int32_t GetVSTDefaultBlockSize()
{
    return g_defaultBlockSize.load();
}

const char* CVSTPreset::GetName()
{
    m_name[0] = '\0';
    char buffer[97] = {};
    Dispatch(m_effect, Eff::kGetProgramNameIndexed, m_index, 0, buffer);
    const std::string text = PluginHost::MakeValidUTF8(buffer, 96);
    std::strncpy(m_name, text.c_str(), sizeof(m_name) - 1);
    m_name[sizeof(m_name) - 1] = '\0';
    return m_name;
}

void CVSTPreset::Apply()
{
    if (m_effect && m_index < m_effect->numPrograms)
        Dispatch(m_effect, Eff::kSetProgram, 0, m_index);
}

CVSTPluginAdapter::CVSTPluginAdapter(AEffect* effect, HMODULE module, const char* defaultName)
    : m_productInfo("", "", "", "", "", kUnknownCategory, ""), m_module(module), m_effect(effect)
{
    m_ready = false;
    effect->resvd1 = reinterpret_cast<VstIntPtr>(this);
    effect->resvd2 = 0;
    Dispatch(effect, Eff::kOpen);
    m_processor = std::make_unique<CVSTAudioProcessor>(effect, &CVSTPluginAdapter::HostCallback);
    m_presetFile = std::make_unique<CVSTPresetFile>(effect);
    m_ready = true;

    std::string name = ReadEffectText(effect, Eff::kGetEffectName);
    if (name.empty())
        name = defaultName ? defaultName : "";
    m_productInfo.SetName(name.c_str());
    const std::string vendor = ReadEffectText(effect, Eff::kGetVendorString);
    m_productInfo.SetMakerName(vendor.c_str());
    m_productInfo.SetNotice(vendor.c_str());
    m_productInfo.SetComment(ReadEffectText(effect, Eff::kGetProductString).c_str());
    int32_t category = MapCategory(Dispatch(effect, Eff::kGetPlugCategory));
    if (EffectFlags(effect) & kFlagIsSynth)
        category = 1;
    m_productInfo.SetCategory(category);
    if (EffectFlags(effect) & kFlagHasEditor)
        m_editor = std::make_unique<CVSTEditorAdapter>(effect, !PluginHost::PluginModuleUsesStandIn(module));
    const int32_t programs = std::max(effect->numPrograms, 0);
    m_presets.reserve(size_t(programs));
    for (int32_t i = 0; i < programs; ++i)
        m_presets.emplace_back(i, effect);
}

CVSTPluginAdapter::~CVSTPluginAdapter()
{
    m_effect->resvd1 = 0;
    m_editor.reset();
    Dispatch(m_effect, Eff::kClose);
    PluginHost::FreePluginModule(m_module);
}

Velk::Audio::Plugin::IAudioProcessor* CVSTPluginAdapter::GetProcessor()
{
    return m_processor.get();
}

Velk::Audio::Plugin::IPluginEditor* CVSTPluginAdapter::GetEditor()
{
    return m_editor.get();
}

Velk::System::IFileLoader* CVSTPluginAdapter::GetPresetLoader()
{
    return m_presetFile.get();
}

Velk::System::IFileSaver* CVSTPluginAdapter::GetPresetSaver()
{
    return m_presetFile.get();
}

bool CVSTPluginAdapter::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt("version", 2);
    ok = stream.WriteBool("bypassed", m_processor->IsBypassed()) && ok;
    ok = stream.WriteInt("uniqueID", m_effect->uniqueID) && ok;
    if (EffectFlags(m_effect) & kFlagProgramChunks) {
        void* chunk = nullptr;
        const VstIntPtr size = Dispatch(m_effect, Eff::kGetChunk, 0, 0, &chunk);
        const unsigned length = chunk && size > 0 && uint64_t(size) <= 0xFFFFFFFFu ? unsigned(size) : 0;
        ok = stream.WriteBytes("chunk", length ? chunk : "", length) && ok;
    } else {
        const auto& params = m_processor->GetParamsAdapter();
        for (int32_t i = 0; i < params.GetCount(); ++i)
            ok = stream.WriteDouble(VSTParamKey(i).c_str(), params.GetAt(i)->GetValue()) && ok;
    }
    ok = stream.WriteInt("programNumber", int(Dispatch(m_effect, Eff::kGetProgram))) && ok;
    char name[97] = {};
    Dispatch(m_effect, Eff::kGetProgramName, 0, 0, name);
    ok = stream.WriteString("programName", ProgramNameText(name, sizeof(name) - 1).c_str()) && ok;
    return ok;
}

bool CVSTPluginAdapter::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    const bool partial = stream.IsIncremental();
    int version = 0;
    if (stream.ReadInt("version", version))
        m_stateVersion = version;
    else if (!partial)
        m_stateVersion = 1;
    bool bypassed = m_processor->IsBypassed();
    const bool hasBypass = stream.ReadBool("bypassed", bypassed);
    int uniqueId = 0;
    const bool hasId = stream.ReadInt("uniqueID", uniqueId);
    // A state of another plug-in applies nothing, not even its bypass.
    if (hasId && uniqueId != m_effect->uniqueID)
        return false;
    if (hasBypass)
        m_processor->SetBypass(bypassed);

    const bool chunks = (EffectFlags(m_effect) & kFlagProgramChunks) != 0;
    bool hasChunk = true;
    if (chunks) {
        void* data = nullptr;
        unsigned size = 0;
        hasChunk = stream.ReadBytes("chunk", &data, &size);
        if (hasChunk && data && size > 0)
            Dispatch(m_effect, Eff::kSetChunk, m_stateVersion <= 1 ? 1 : 0, VstIntPtr(size), data);
        delete[] static_cast<uint8_t*>(data);
    }
    if (m_stateVersion > 1) {
        int program = 0;
        if (stream.ReadInt("programNumber", program))
            Dispatch(m_effect, Eff::kSetProgram, 0, program);
        char* name = nullptr;
        if (stream.ReadString("programName", &name) && name) {
            // Program names are short; the plug-in gets a bounded copy.
            char bounded[kProgramNameBytes + 1] = {};
            const std::string text = ProgramNameText(name, std::strlen(name));
            std::memcpy(bounded, text.data(), text.size());
            Dispatch(m_effect, Eff::kSetProgramName, 0, 0, bounded);
        }
        delete[] name;
    }
    if (!chunks) {
        auto& params = m_processor->GetParamsAdapter();
        for (int32_t i = 0; i < params.GetCount(); ++i) {
            double value = 0.0;
            if (stream.ReadDouble(VSTParamKey(i).c_str(), value))
                params.GetAdapter(i)->SetValue(value);
            else if (!partial)
                params.GetAdapter(i)->SetValue(params.GetAdapter(i)->GetInfo().GetDefault());
        }
    }
    return (hasBypass && hasId && hasChunk) || partial;
}

VstIntPtr CVSTPluginAdapter::HostCallback(AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr,
                                          float /*opt*/)
{
    try {
        CVSTPluginAdapter* adapter =
            effect && !t_inEntry ? reinterpret_cast<CVSTPluginAdapter*>(effect->resvd1) : nullptr;
        const bool valid = adapter && adapter->m_ready;
        const auto paramIndexValid = [&]() {
            return valid && index >= 0 && index < adapter->m_processor->GetParamsAdapter().GetCount();
        };
        switch (opcode) {
        case Master::kAutomate:
            if (paramIndexValid())
                adapter->m_processor->GetParamsAdapter().GetAdapter(index)->OnChangedByPlugin();
            return 0;
        case Master::kVersion:
            return 2400;
        case Master::kCurrentId:
            return g_currentShellId.load();
        case Master::kGetTime:
            return valid ? adapter->m_processor->GetTimeInfoAddress() : 0;
        case Master::kProcessEvents:
            return valid ? adapter->m_processor->ReceiveOutputEvents(static_cast<const VstEvents*>(ptr)) : 0;
        case Master::kIOChanged:
            // Channel counts are read from the record at every block; the
            // latency is taken now, on the thread that changed it.
            if (!valid)
                return 0;
            adapter->m_processor->NoteLatency();
            return 1;
        case Master::kSizeWindow:
            if (valid && adapter->m_editor) {
                adapter->m_editor->StopPolling();
                adapter->m_editor->Resize(index, int32_t(value));
            }
            return 1;
        case Master::kGetSampleRate:
            return VstIntPtr(float(valid ? adapter->m_processor->GetSampleRate() : g_defaultSampleRate.load()));
        case Master::kGetBlockSize: {
            if (!valid)
                return g_defaultBlockSize.load() > 0 ? g_defaultBlockSize.load() : 512;
            const int32_t size = adapter->m_processor->GetBlockSize();
            return size < 1 ? 0 : size;
        }
        case Master::kGetCurrentProcessLevel:
            return valid ? adapter->m_processor->GetProcessLevel() : 0;
        case Master::kGetVendorString:
            CopyHostString(ptr, "Corvanel Audio");
            return 0;
        case Master::kGetProductString:
            CopyHostString(ptr, "Corvanel's VST Host");
            return 0;
        case Master::kGetVendorVersion:
            return 1000;
        case Master::kCanDo: {
            if (!ptr)
                return 0;
            const char* text = static_cast<const char*>(ptr);
            if (std::strcmp(text, "sizeWindow") == 0) {
                if (valid && adapter->m_editor)
                    adapter->m_editor->StopPolling();
                return 1;
            }
            static const char* const kYes[] = {"sendVstEvents",    "sendVstMidiEvent", "receiveVstMidiEvent",
                                               "receiveVstEvents", "shellCategory",    "sendVstTimeInfo",
                                               "acceptIOChanges"};
            for (const char* yes : kYes)
                if (std::strcmp(text, yes) == 0)
                    return 1;
            return 0;
        }
        case Master::kGetLanguage:
            return 1;
        case Master::kBeginEdit:
            if (paramIndexValid())
                adapter->m_processor->GetParamsAdapter().GetAdapter(index)->OnBeginEdit();
            return 0;
        case Master::kEndEdit:
            if (paramIndexValid())
                adapter->m_processor->GetParamsAdapter().GetAdapter(index)->OnEndEdit();
            return 0;
        default:
            return 0;
        }
    } catch (...) {
        return 0;
    }
}

CVSTPluginAdapter* LoadVSTPlugin(const char* path, int32_t shellId)
{
    HMODULE module = PluginHost::LoadPluginModule(path);
    if (!module)
        return nullptr;
    EntryProc entry = FindEntry(module);
    if (!entry)
        PluginHost::SetPluginModuleError("it exports neither \"VSTPluginMain\" nor \"main\": not a VST 2.x plug-in");
    AEffect* effect = entry ? CallEntry(entry, shellId) : nullptr;
    if (effect && (effect->numInputs > PluginHost::kMaxHostedChannels ||
                   effect->numOutputs > PluginHost::kMaxHostedChannels || effect->numInputs < 0 ||
                   effect->numOutputs < 0)) {
        // Its buffers would be sized before anything else could refuse it.
        PluginHost::SetPluginModuleError("the plug-in declares " + std::to_string(effect->numInputs) + " inputs and " +
                                         std::to_string(effect->numOutputs) + " outputs; at most " +
                                         std::to_string(PluginHost::kMaxHostedChannels) + " of each are hosted");
        Dispatch(effect, Eff::kClose);
        effect = nullptr;
    }
    if (!effect) {
        PluginHost::FreePluginModule(module);
        return nullptr;
    }
    try {
        return new CVSTPluginAdapter(effect, module, PluginHost::FileStem(path).c_str());
    } catch (...) {
        PluginHost::FreePluginModule(module);
        return nullptr;
    }
}

bool VSTPluginFileContainsID(const char* path, int32_t id)
{
    std::unique_ptr<CVSTPluginAdapter> adapter(LoadVSTPlugin(path, id));
    return adapter && adapter->GetUniqueID() == id;
}

namespace {

bool ReadsAsNumber(const std::string& text, int32_t& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || !end || *end != '\0' || std::isspace(static_cast<unsigned char>(text[0])) ||
        number < INT32_MIN || number > int64_t(UINT32_MAX))
        return false;
    value = int32_t(uint32_t(number));
    return true;
}

} // namespace

std::string FormatVSTUniqueID(int32_t id)
{
    const uint32_t u = uint32_t(id);
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned char c = static_cast<unsigned char>(u >> shift);
        if (c < 0x20 || c > 0x7E)
            return std::to_string(id);
        text += char(c);
    }
    int32_t ignored = 0;
    if (ReadsAsNumber(text, ignored) || text.front() == ' ' || text.back() == ' ')
        return std::to_string(id);
    return text;
}

bool ParseVSTUniqueID(const char* text, int32_t& id)
{
    if (!text)
        return false;
    const std::string t = text;
    if (ReadsAsNumber(t, id))
        return true;
    if (t.size() != 4)
        return false;
    uint32_t u = 0;
    for (char c : t) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            return false;
        u = (u << 8) | static_cast<unsigned char>(c);
    }
    id = int32_t(u);
    return true;
}

CVSTShellIterator::CVSTShellIterator(const char* path) : m_path(path ? path : "") {}

CVSTShellIterator::~CVSTShellIterator()
{
    Close();
}

void CVSTShellIterator::Close()
{
    if (m_effect) {
        Dispatch(m_effect, Eff::kClose);
        m_effect = nullptr;
    }
    if (m_module) {
        PluginHost::FreePluginModule(m_module);
        m_module = nullptr;
    }
    m_id = -1;
}

void CVSTShellIterator::First()
{
    // A shell counts its plug-ins itself: a new walk starts from a new record.
    Close();
    m_shell = false;
    if (!m_module)
        m_module = PluginHost::LoadPluginModule(m_path.c_str());
    EntryProc entry = m_module ? FindEntry(m_module) : nullptr;
    if (!entry) {
        if (m_module)
            PluginHost::SetPluginModuleError("it exports neither \"VSTPluginMain\" nor \"main\": not a VST 2.x plug-in");
        return;
    }
    if (!m_effect)
        m_effect = CallEntry(entry, 0);
    if (!m_effect)
        return;
    m_effect->resvd1 = 0;
    m_effect->resvd2 = 0;
    if (Dispatch(m_effect, Eff::kGetPlugCategory) == kPlugCategoryShell) {
        m_shell = true;
        Next();
        return;
    }
    Dispatch(m_effect, Eff::kOpen);
    m_name = ReadEffectText(m_effect, Eff::kGetEffectName);
    if (m_name.empty())
        m_name = PluginHost::FileStem(m_path.c_str());
    m_id = 0;
    m_uniqueId = m_effect->uniqueID;
    Dispatch(m_effect, Eff::kClose);
    m_effect = nullptr;
}

void CVSTShellIterator::Next()
{
    if (m_shell && m_effect) {
        char buffer[129] = {};
        const VstIntPtr id = Dispatch(m_effect, Eff::kShellGetNextPlugin, 0, 0, buffer);
        if (id != 0) {
            m_id = int32_t(id);
            m_uniqueId = m_id;
            m_name = PluginHost::MakeValidUTF8(buffer, 128);
            return;
        }
    }
    m_id = -1;
}

} // namespace Velk::Audio::VSTHost
