#pragma once

#include "audio/plugin/core/CMIDIController.h"
#include "audio/plugin/core/IAudioPluginDefaultSettings.h"
#include "core/serialization/ISerializable.h"

#include <mutex>
#include <string>

namespace Velk::Audio::Plugin {

// The global settings and their file (root "GlobalSettings"): the skin
// file, the control settings every preset may follow, the output refresh
// rate, the program change channel and the MIDI feedback flag.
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
    const Velk::Containers::IConstVector<IMIDICCSetting>& GetInputCCSettings() const override { return m_inputs; }
    const Velk::Containers::IConstVector<IMIDICCSetting>& GetOutputCCSettings() const override { return m_outputs; }
    double GetOutputRefreshRate() const override { return m_refreshRate; }
    void SetOutputRefreshRate(double rate) override;
    int GetProgramChangeChannel() const override { return m_programChangeChannel; }
    void SetProgramChangeChannel(int channel) override { m_programChangeChannel = channel; }
    bool IsMIDIFeedbackEnabled() const override { return m_feedback; }
    void SetMIDIFeedbackEnabled(bool enabled) override { m_feedback = enabled; }

    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    // All or nothing.
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

    const char* GetPath() const { return m_path.c_str(); }

private:
    static void Assign(TSettingsVector<IMIDICCSetting, CMIDICCSetting>& target,
                       const Velk::Containers::IConstVector<IMIDICCSetting>& source);

    std::string m_path;
    std::string m_skinFile;
    std::string m_defaultSkin;
    TSettingsVector<IMIDICCSetting, CMIDICCSetting> m_inputs;
    TSettingsVector<IMIDICCSetting, CMIDICCSetting> m_outputs;
    double m_refreshRate = 20.0;
    int m_programChangeChannel = 0;
    bool m_feedback = false;
};

} // namespace Velk::Audio::Plugin
