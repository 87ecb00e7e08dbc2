#pragma once

#include "audio/plugin/core/IAudioPluginDataPath.h"

#include <string>

namespace Velk::Audio::Plugin {

// The product's folders. Factory data: "CV Vantrel data" beside the module,
// or VELK_VANTREL_DATA (a relative value is taken from the module's folder).
// User settings: the application data folder's "Corvanel Audio/CV Vantrel";
// user presets and skins: the same below the documents folder.
class CAudioPluginDataPath : public virtual IAudioPluginDataPath
{
public:
    // Folders as the environment gives them now.
    CAudioPluginDataPath();
    ~CAudioPluginDataPath() override = default;

    const char* GetDataFolder() const override { return m_data.c_str(); }
    const char* GetUserSettingsFolder() const override { return m_settings.c_str(); }
    const char* GetUserDocumentsFolder() const override { return m_documents.c_str(); }
    const char* GetUserManualPath() const override { return m_manual.c_str(); }
    const char* GetAboutSkinPath() const override { return m_aboutSkin.c_str(); }
    const char* GetFactoryPresetsFolder() const override { return m_factoryPresets.c_str(); }
    const char* GetUserPresetsFolder() const override { return m_userPresets.c_str(); }
    const char* GetFactorySkinsFolder() const override { return m_factorySkins.c_str(); }
    const char* GetUserSkinsFolder() const override { return m_userSkins.c_str(); }
    const char* GetLegalFolder() const override { return m_legal.c_str(); }
    const char* GetModelFilePath() const override { return m_modelFile.c_str(); }
    const char* GetGlobalSettingsPath() const override { return m_globalSettings.c_str(); }
    const char* GetPluginId() const override { return "CV Vantrel"; }

    static constexpr const char* kDataFolderName = "CV Vantrel data";
    static constexpr const char* kDataEnvironment = "VELK_VANTREL_DATA";

private:
    std::string m_data, m_settings, m_documents, m_manual, m_aboutSkin, m_factoryPresets, m_userPresets,
        m_factorySkins, m_userSkins, m_legal, m_modelFile, m_globalSettings;
};

} // namespace Velk::Audio::Plugin
