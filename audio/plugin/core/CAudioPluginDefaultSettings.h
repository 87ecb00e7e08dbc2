#pragma once

#include "audio/plugin/core/CMIDIController.h"
#include "audio/plugin/core/IAudioPluginDefaultSettings.h"
#include "core/serialization/ISerializable.h"
#include "core/system/HeldLocks.h"

#include <mutex>
#include <string>
#include <vector>

namespace Velk::Audio::Plugin {

// The global settings and their file (root "GlobalSettings"): the skin
// file, the control settings every preset may follow, the output refresh
// rate, the program change channel and the MIDI feedback flag. One lock owns
// them: the window writes them and a restore on a host's thread reads the
// control settings; the file is written from a copy taken under it.
class CAudioPluginDefaultSettings : public virtual IAudioPluginDefaultSettings,
                                    public virtual Velk::Serialization::ISerializable
{
public:
    // `path` is the settings file; `inputRanges`/`outputRanges` size the lists.
    CAudioPluginDefaultSettings(std::string path, const std::string& defaultSkin,
                                const std::vector<std::pair<double, double>>& inputRanges,
                                const std::vector<std::pair<double, double>>& outputRanges);
    ~CAudioPluginDefaultSettings() override = default;

    // Reads the file; a missing file keeps the defaults; a malformed one is
    // refused whole (false, settings unchanged).
    bool Load();
    bool Save() override;
    void SetSkinFile(const char* path) override;
    void GetSkinFile(Velk::Core::CCharString& path) const override;
    void GetDefaultSkinFile(Velk::Core::CCharString& path) const override;
    void SetInputCCSettings(const Velk::Containers::IConstVector<IMIDICCSetting>& settings) override;
    void SetOutputCCSettings(const Velk::Containers::IConstVector<IMIDICCSetting>& settings) override;
    // The lists themselves, each field atomic: CopyInputCCSettings and
    // CopyOutputCCSettings give whole settings.
    const Velk::Containers::IConstVector<IMIDICCSetting>& GetInputCCSettings() const override { return m_inputs; }
    const Velk::Containers::IConstVector<IMIDICCSetting>& GetOutputCCSettings() const override { return m_outputs; }
    std::vector<CMIDICCSetting> CopyInputCCSettings() const override;
    std::vector<CMIDICCSetting> CopyOutputCCSettings() const override;
    double GetOutputRefreshRate() const override;
    void SetOutputRefreshRate(double rate) override;
    int GetProgramChangeChannel() const override;
    void SetProgramChangeChannel(int channel) override;
    bool IsMIDIFeedbackEnabled() const override;
    void SetMIDIFeedbackEnabled(bool enabled) override;

    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    // All or nothing.
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

    const char* GetPath() const { return m_path.c_str(); }

private:
    static void Assign(TSettingsVector<IMIDICCSetting, CMIDICCSetting>& target,
                       const Velk::Containers::IConstVector<IMIDICCSetting>& source);
    static std::vector<CMIDICCSetting> Copy(const TSettingsVector<IMIDICCSetting, CMIDICCSetting>& source);

    const std::string m_path;
    const std::string m_defaultSkin;
    // Owns everything below.
    mutable Velk::System::TMutex<Velk::System::ELockKind::PluginFiles> m_lock;
    std::string m_skinFile;
    TSettingsVector<IMIDICCSetting, CMIDICCSetting> m_inputs;
    TSettingsVector<IMIDICCSetting, CMIDICCSetting> m_outputs;
    double m_refreshRate = 20.0;
    int m_programChangeChannel = 0;
    bool m_feedback = false;
};

} // namespace Velk::Audio::Plugin
