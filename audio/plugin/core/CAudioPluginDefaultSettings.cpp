#include "audio/plugin/core/CAudioPluginDefaultSettings.h"

#include "audio/plugin/core/CInputMIDICCSetting.h"
#include "audio/plugin/core/PluginFiles.h"
#include "core/containers/CCharString.h"
#include "core/files/FileSystem.h"
#include "core/serialization/CXmlDataObject.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"

#include <cmath>
#include <memory>

namespace Velk::Audio::Plugin {

CAudioPluginDefaultSettings::CAudioPluginDefaultSettings(std::string path, const std::string& defaultSkin,
                                                         const std::vector<std::pair<double, double>>& inputRanges,
                                                         const std::vector<std::pair<double, double>>& outputRanges)
    : m_path(std::move(path))
    , m_defaultSkin(defaultSkin)
{
    for (const auto& range : inputRanges)
        m_inputs.Add(new CInputMIDICCSetting(range.first, range.second));
    for (const auto& range : outputRanges) {
        auto* setting = new CMIDICCSetting(false);
        setting->SetMin(range.first);
        setting->SetMax(range.second);
        m_outputs.Add(setting);
    }
}

void CAudioPluginDefaultSettings::Assign(TSettingsVector<IMIDICCSetting, CMIDICCSetting>& target,
                                         const Velk::Containers::IConstVector<IMIDICCSetting>& source)
{
    const int count = std::min(int(target.GetCount()), int(source.GetCount()));
    for (int i = 0; i < count; ++i)
        if (const IMIDICCSetting* item = source.GetAt(i))
            target.Item(i) = CMIDICCSetting(*item);
}

std::vector<CMIDICCSetting> CAudioPluginDefaultSettings::Copy(
    const TSettingsVector<IMIDICCSetting, CMIDICCSetting>& source)
{
    std::vector<CMIDICCSetting> copy;
    for (int i = 0; i < source.GetCount(); ++i)
        copy.emplace_back(source.Item(i));
    return copy;
}

void CAudioPluginDefaultSettings::SetSkinFile(const char* path)
{
    const std::lock_guard hold(m_lock);
    m_skinFile = path ? path : "";
}

void CAudioPluginDefaultSettings::GetSkinFile(Velk::Core::CCharString& path) const
{
    std::string file;
    {
        const std::lock_guard hold(m_lock);
        file = m_skinFile;
    }
    path = file.c_str();
}

void CAudioPluginDefaultSettings::GetDefaultSkinFile(Velk::Core::CCharString& path) const
{
    path = m_defaultSkin.c_str();
}

void CAudioPluginDefaultSettings::SetInputCCSettings(const Velk::Containers::IConstVector<IMIDICCSetting>& settings)
{
    const std::lock_guard hold(m_lock);
    Assign(m_inputs, settings);
}

void CAudioPluginDefaultSettings::SetOutputCCSettings(const Velk::Containers::IConstVector<IMIDICCSetting>& settings)
{
    const std::lock_guard hold(m_lock);
    Assign(m_outputs, settings);
}

std::vector<CMIDICCSetting> CAudioPluginDefaultSettings::CopyInputCCSettings() const
{
    const std::lock_guard hold(m_lock);
    return Copy(m_inputs);
}

std::vector<CMIDICCSetting> CAudioPluginDefaultSettings::CopyOutputCCSettings() const
{
    const std::lock_guard hold(m_lock);
    return Copy(m_outputs);
}

double CAudioPluginDefaultSettings::GetOutputRefreshRate() const
{
    const std::lock_guard hold(m_lock);
    return m_refreshRate;
}

void CAudioPluginDefaultSettings::SetOutputRefreshRate(double rate)
{
    const std::lock_guard hold(m_lock);
    if (std::isfinite(rate) && rate > 0.0)
        m_refreshRate = rate;
}

int CAudioPluginDefaultSettings::GetProgramChangeChannel() const
{
    const std::lock_guard hold(m_lock);
    return m_programChangeChannel;
}

void CAudioPluginDefaultSettings::SetProgramChangeChannel(int channel)
{
    const std::lock_guard hold(m_lock);
    m_programChangeChannel = channel;
}

bool CAudioPluginDefaultSettings::IsMIDIFeedbackEnabled() const
{
    const std::lock_guard hold(m_lock);
    return m_feedback;
}

void CAudioPluginDefaultSettings::SetMIDIFeedbackEnabled(bool enabled)
{
    const std::lock_guard hold(m_lock);
    m_feedback = enabled;
}

bool CAudioPluginDefaultSettings::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    const std::lock_guard hold(m_lock);
    bool ok = stream.WriteString("skinFile", m_skinFile.c_str());
    ok = WriteCCSettingsList(stream, "inputCCSettings", m_inputs) && ok;
    ok = WriteCCSettingsList(stream, "outputCCSettings", m_outputs) && ok;
    ok = stream.WriteDouble("outputRefreshRate", m_refreshRate) && ok;
    ok = stream.WriteInt("programChangeChannel", m_programChangeChannel) && ok;
    ok = stream.WriteBool("midiOutForInputParamsEnabled", m_feedback) && ok;
    return ok;
}

bool CAudioPluginDefaultSettings::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    char* skin = nullptr;
    if (!stream.ReadString("skinFile", &skin))
        return false;
    const std::unique_ptr<char[]> skinText(skin);
    std::vector<CMIDICCSetting> inputs, outputs;
    double rate = 0.0;
    int channel = 0;
    bool feedback = false;
    if (!ReadCCSettingsList(stream, "inputCCSettings", inputs, CMIDICCSetting(true))
        || !ReadCCSettingsList(stream, "outputCCSettings", outputs, CMIDICCSetting(false))
        || !stream.ReadDouble("outputRefreshRate", rate) || !std::isfinite(rate) || rate <= 0.0
        || !stream.ReadInt("programChangeChannel", channel) || channel < 0 || channel > 16
        || !stream.ReadBool("midiOutForInputParamsEnabled", feedback))
        return false;
    const std::lock_guard hold(m_lock);
    m_skinFile = CurrentFactorySkinPath(skin ? skin : "", m_defaultSkin);
    for (size_t i = 0; i < inputs.size() && int(i) < m_inputs.GetCount(); ++i)
        m_inputs.Item(int(i)) = inputs[i];
    for (size_t i = 0; i < outputs.size() && int(i) < m_outputs.GetCount(); ++i)
        m_outputs.Item(int(i)) = outputs[i];
    m_refreshRate = rate;
    m_programChangeChannel = channel;
    m_feedback = feedback;
    return true;
}

bool CAudioPluginDefaultSettings::Load()
{
    if (m_path.empty() || !Velk::System::PathExists(m_path.c_str()))
        return true;
    Velk::Serialization::CXmlDataObject data("GlobalSettings");
    if (!LoadPluginXmlFile(m_path.c_str(), "GlobalSettings", data) || !DeSerializeFrom(data)) {
        LogPluginError("the global settings file could not be read", m_path.c_str());
        return false;
    }
    return true;
}

bool CAudioPluginDefaultSettings::Save()
{
    Velk::Serialization::CXmlDataObject data("GlobalSettings");
    bool ok = !m_path.empty() && SerializeTo(data);
    if (ok) {
        const size_t slash = m_path.rfind('/');
        if (slash != std::string::npos)
            Velk::System::CreateFolderRecursive(m_path.substr(0, slash).c_str());
        ok = SavePluginXmlFile(data, m_path.c_str());
    }
    if (!ok)
        LogPluginError("the global settings file could not be saved", m_path.c_str());
    return ok;
}

} // namespace Velk::Audio::Plugin
