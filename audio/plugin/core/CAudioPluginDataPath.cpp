#include "audio/plugin/core/CAudioPluginDataPath.h"

#include "core/files/FileSystem.h"
#include "core/shell/CModulePath.h"

#include <cstdlib>
#include <memory>

namespace Velk::Audio::Plugin {

namespace {

std::string WithSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

std::string Taken(char* text)
{
    std::unique_ptr<char[]> owned(text);
    return owned ? std::string(owned.get()) : std::string();
}

std::string ModuleFolder()
{
    Velk::System::CModulePath module;
    module.FromAddress(nullptr);
    std::string path = module.GetPath() ? module.GetPath() : "";
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

CAudioPluginDataPath::CAudioPluginDataPath()
{
    const std::string module = ModuleFolder();
    const char* overridden = std::getenv(kDataEnvironment);
    if (overridden && *overridden)
        m_data = WithSeparator(overridden[0] == '/' ? std::string(overridden) : module + overridden);
    else
        m_data = module + kDataFolderName + "/";
    const std::string maker = "Corvanel Audio/CV Vantrel/";
    const std::string appData = Taken(Velk::System::GetAppDataFolder());
    const std::string documents = Taken(Velk::System::GetDocumentsFolder());
    m_settings = appData.empty() ? std::string() : WithSeparator(appData) + maker;
    m_documents = documents.empty() ? std::string() : WithSeparator(documents) + maker;
    m_manual = m_data + "Documentation/CV Vantrel Manual.html";
    m_aboutSkin = m_data + "Skins/About/About.xml";
    m_factoryPresets = m_data + "Presets/Factory/";
    m_factorySkins = m_data + "Skins/";
    m_legal = m_data + "Legal/";
    m_modelFile = m_data + "Models/Vantrel.xml";
    m_userPresets = m_documents.empty() ? std::string() : m_documents + "Presets/";
    m_userSkins = m_documents.empty() ? std::string() : m_documents + "Skins/";
    m_globalSettings = m_settings.empty() ? std::string() : m_settings + "Settings.xml";
}

} // namespace Velk::Audio::Plugin
