#pragma once

#include <vector>

namespace Velk::Containers {
template <class T>
class IConstVector;
}
namespace Velk::Core {
class CCharString;
}

namespace Velk::Audio::Plugin {

class IMIDICCSetting;
class CMIDICCSetting;

// The plug-in's global settings, kept in the settings file (root
// "GlobalSettings").
class IAudioPluginDefaultSettings
{
public:
    // Writes the file; false (logged) when it could not be written.
    virtual bool Save() = 0;
    virtual void SetSkinFile(const char* path) = 0;
    virtual void GetSkinFile(Velk::Core::CCharString& path) const = 0;
    virtual void GetDefaultSkinFile(Velk::Core::CCharString& path) const = 0;
    virtual void SetInputCCSettings(const Velk::Containers::IConstVector<IMIDICCSetting>& settings) = 0;
    virtual void SetOutputCCSettings(const Velk::Containers::IConstVector<IMIDICCSetting>& settings) = 0;
    virtual const Velk::Containers::IConstVector<IMIDICCSetting>& GetInputCCSettings() const = 0;
    virtual const Velk::Containers::IConstVector<IMIDICCSetting>& GetOutputCCSettings() const = 0;
    // Whole copies of the lists, for a thread other than the window's.
    virtual std::vector<CMIDICCSetting> CopyInputCCSettings() const = 0;
    virtual std::vector<CMIDICCSetting> CopyOutputCCSettings() const = 0;
    virtual double GetOutputRefreshRate() const = 0;
    virtual void SetOutputRefreshRate(double rate) = 0;
    virtual int GetProgramChangeChannel() const = 0;
    virtual void SetProgramChangeChannel(int channel) = 0;
    virtual bool IsMIDIFeedbackEnabled() const = 0;
    virtual void SetMIDIFeedbackEnabled(bool enabled) = 0;
    virtual ~IAudioPluginDefaultSettings() = default;
};

} // namespace Velk::Audio::Plugin
