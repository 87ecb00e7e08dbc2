#include "widgets/fonts/PrivateFontFiles.h"

#include "core/attributes/INamedAttributes.h"
#include "core/files/CFilePath.h"
#include "core/serialization/IMessageLog.h"
#include "core/win32/CUTF8Converter.h"
#include "platform/win32/WinGdi.h"

#include <cstring>

namespace Velk::GUI {

bool AddPrivateFontFile(const char* path)
{
    if (!path)
        return false;
    Velk::System::CUTF8Converter converter;
    return AddFontResourceExW(converter.ToWide(path), FR_PRIVATE, nullptr) != 0;
}

int RemovePrivateFontFile(const char* path)
{
    if (!path)
        return 0;
    Velk::System::CUTF8Converter converter;
    return RemoveFontResourceExW(converter.ToWide(path), FR_PRIVATE, nullptr);
}

bool CPrivateFontFiles::Load(const Velk::Containers::IConstNamedAttributes& element, const char* skinFolder,
                             Velk::Core::IMessageLog* log)
{
    const char* file = element.GetValue("file");
    if (!file) {
        if (log)
            log->Log(0, "Cannot load font. \"file\" attribute missing.", 0);
        return false;
    }
    Velk::System::CFilePath path(file);
    if (skinFolder && *skinFolder)
        path.MakeAbsolute(skinFolder);
    else
        path.Normalize();
    // Registered once however often skins name it.
    RemovePrivateFontFile(path);
    const bool added = AddPrivateFontFile(path);
    m_paths.emplace_back(path.GetString());
    const char* ignore = element.GetValue("ignore_missing");
    if (!added && !(ignore && std::strcmp(ignore, "true") == 0)) {
        if (log) {
            const std::string text = std::string("Could not load font ") + path.GetString();
            log->Log(0, text.c_str(), 0);
        }
        return false;
    }
    return true;
}

void CPrivateFontFiles::Release()
{
    for (const std::string& path : m_paths)
        RemovePrivateFontFile(path.c_str());
    m_paths.clear();
}

} // namespace Velk::GUI
