#pragma once

#include "audio/dsp/info/CFilterProductInfo.h"
#include "audio/plugin/hosting/IAudioPlugin.h"
#include "audio/pluginhost/vst2/VSTAbi.h"

#include <memory>
#include <string>
#include <vector>

namespace Velk::Audio::VSTHost {

class CVSTAudioProcessor;
class CVSTEditorAdapter;
class CVSTPresetFile;

// One program of a VST 2.x plug-in.
class CVSTPreset : public Velk::Audio::Plugin::IHostedPreset
{
public:
    CVSTPreset(int32_t index = 0, AEffect* effect = nullptr) : m_index(index), m_effect(effect) {}
    const char* GetName() override;
    void Apply() override;

private:
    int32_t m_index;
    AEffect* m_effect;
    char m_name[96] = {};
};

// A loaded VST 2.x plug-in seen as a hosted plug-in. Owns its module, its
// processor, editor, programs and preset file, and answers the plug-in's
// calls to the host.
class CVSTPluginAdapter : public Velk::Audio::Plugin::IAudioPlugin
{
public:
    CVSTPluginAdapter(AEffect* effect, HMODULE module, const char* defaultName);
    ~CVSTPluginAdapter() override;
    CVSTPluginAdapter(const CVSTPluginAdapter&) = delete;
    CVSTPluginAdapter& operator=(const CVSTPluginAdapter&) = delete;

    const Velk::Audio::DSP::IConstFilterProductInfo& GetProductInfo() const override { return m_productInfo; }
    Velk::Audio::Plugin::IAudioProcessor* GetProcessor() override;
    Velk::Audio::Plugin::IPluginEditor* GetEditor() override;
    const Velk::Audio::Plugin::IPresets* GetPresets() const override { return &m_presetsView; }
    Velk::System::IFileLoader* GetPresetLoader() override;
    Velk::System::IFileSaver* GetPresetSaver() override;
    Velk::Audio::Plugin::IPresetsManager* GetPresetsManager() override { return nullptr; }

    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

    AEffect* GetEffect() const { return m_effect; }
    int32_t GetUniqueID() const { return m_effect ? m_effect->uniqueID : 0; }
    CVSTAudioProcessor& GetVSTProcessor() { return *m_processor; }
    CVSTEditorAdapter* GetVSTEditor() { return m_editor.get(); }
    bool IsReady() const { return m_ready; }
    int32_t GetStateVersion() const { return m_stateVersion; }

    // The host callback handed to every entry function.
    static VstIntPtr HostCallback(AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt);

private:
    class CPresetsView : public Velk::Audio::Plugin::IPresets
    {
    public:
        explicit CPresetsView(const CVSTPluginAdapter& owner) : m_owner(owner) {}
        int32_t GetCount() const override { return int32_t(m_owner.m_presets.size()); }
        const Velk::Audio::Plugin::IHostedPreset* GetAt(int32_t index) const override
        {
            return &m_owner.m_presets[size_t(index)];
        }

    private:
        const CVSTPluginAdapter& m_owner;
    };

    bool m_ready = false;
    Velk::Audio::DSP::CFilterProductInfo m_productInfo;
    HMODULE m_module;
    AEffect* m_effect;
    std::unique_ptr<CVSTAudioProcessor> m_processor;
    std::unique_ptr<CVSTEditorAdapter> m_editor;
    int32_t m_stateVersion = 2;
    mutable std::vector<CVSTPreset> m_presets;
    CPresetsView m_presetsView {*this};
    std::unique_ptr<CVSTPresetFile> m_presetFile;
};

// The state key of parameter index: "p" and the index in decimal.
std::string VSTParamKey(int32_t index);

// The sample rate and block size a plug-in is told before its processor is
// set up: inside its entry function and effOpen, where many plug-ins size
// their state, and until the first set-up. 44100 and 512 (1024 once the
// plug-in is open) unless a host that knows them sets its own (0 for the
// block size: unset).
void SetVSTDefaultFormat(double sampleRate, int32_t blockSize);
double GetVSTDefaultSampleRate();
// 0 when no host set one.
int32_t GetVSTDefaultBlockSize();

// Opens the module at path and makes an adapter for the plug-in with that
// shell identifier (0 for an ordinary module). Null when it cannot.
CVSTPluginAdapter* LoadVSTPlugin(const char* path, int32_t shellId);
// Whether the module at path yields a plug-in with that unique identifier.
bool VSTPluginFileContainsID(const char* path, int32_t id);

// The plug-ins of one module: one entry (identifier 0) for an ordinary
// module, one per sub-plug-in for a shell.
// A VST 2.x unique identifier as its four characters ("VkG1") when they are
// printable and do not read as a number, else as a decimal number.
std::string FormatVSTUniqueID(int32_t id);
// The reverse: a whole number (decimal, or hexadecimal with 0x) or four
// characters. False for anything else.
bool ParseVSTUniqueID(const char* text, int32_t& id);

class CVSTShellIterator
{
public:
    explicit CVSTShellIterator(const char* path);
    virtual ~CVSTShellIterator();
    CVSTShellIterator(const CVSTShellIterator&) = delete;
    CVSTShellIterator& operator=(const CVSTShellIterator&) = delete;

    bool IsDone() const { return m_id == -1; }
    void Close();
    void First();
    void Next();

    int32_t GetCurrentID() const { return m_id; }
    // The plug-in's unique identifier: its own for a plain module, the shell's
    // identifier of the current plug-in for a shell.
    int32_t GetCurrentUniqueID() const { return m_uniqueId; }
    const char* GetCurrentName() const { return m_name.c_str(); }
    bool IsShell() const { return m_shell; }

private:
    int32_t m_id = -1;
    int32_t m_uniqueId = 0;
    std::string m_name;
    HMODULE m_module = nullptr;
    AEffect* m_effect = nullptr;
    std::string m_path;
    bool m_shell = false;
};

} // namespace Velk::Audio::VSTHost
