#pragma once

namespace Velk::Audio::Plugin {

// The plug-in's folders and files. Every text is NUL-terminated UTF-8 that
// lives as long as the object; folders end with the separator.
class IAudioPluginDataPath
{
public:
    // The factory data folder ("CV Vantrel data" beside the module).
    virtual const char* GetDataFolder() const = 0;
    // The user's settings folder (application data).
    virtual const char* GetUserSettingsFolder() const = 0;
    // The user's documents folder of the plug-in.
    virtual const char* GetUserDocumentsFolder() const = 0;
    virtual const char* GetUserManualPath() const = 0;
    virtual const char* GetAboutSkinPath() const = 0;
    virtual const char* GetFactoryPresetsFolder() const = 0;
    virtual const char* GetUserPresetsFolder() const = 0;
    virtual const char* GetFactorySkinsFolder() const = 0;
    virtual const char* GetUserSkinsFolder() const = 0;
    virtual const char* GetLegalFolder() const = 0;
    virtual const char* GetModelFilePath() const = 0;
    virtual const char* GetGlobalSettingsPath() const = 0;
    virtual const char* GetPluginId() const = 0;
    virtual ~IAudioPluginDataPath() = default;
};

} // namespace Velk::Audio::Plugin
