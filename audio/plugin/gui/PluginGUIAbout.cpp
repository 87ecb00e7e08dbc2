// The about box, the documents and the maker's web pages.
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"

#include "audio/plugin/core/IAudioPluginDataPath.h"
#include "core/files/FileSystem.h"
#include "datamodel/objects/IConstProductInfo.h"
#include "platform/win32/WinUser.h"

#include <string>

namespace Velk::Audio::Plugin {

namespace {

// The maker's site: a reserved name until the product has its own.
constexpr const char* kMakerSite = "https://corvanel.example";

std::string Text(const char* text)
{
    return text ? text : "";
}

std::u16string Wide(const std::string& text)
{
    // The texts are UTF-8; the stand-in's boxes take UTF-16.
    std::u16string wide;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t code = c;
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra)
            code = c & (0x3F >> extra);
        ++i;
        for (; extra > 0 && i < text.size(); --extra, ++i)
            code = (code << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        if (code >= 0x10000) {
            code -= 0x10000;
            wide += char16_t(0xD800 + (code >> 10));
            wide += char16_t(0xDC00 + (code & 0x3FF));
        } else {
            wide += char16_t(code);
        }
    }
    return wide;
}

} // namespace

void CAudioPluginSkinGUI::GetAboutText(std::string& title, std::string& text)
{
    const Velk::DataModel::Objects::IConstProductInfo* product = m_Connections.GetProductInfo();
    const std::string name = product ? Text(product->GetName()) : "This Plug-in";
    title = "About " + name;
    text = name;
    if (product) {
        if (!Text(product->GetVersion()).empty())
            text += " (v" + Text(product->GetVersion()) + ")";
        if (!Text(product->GetMakerName()).empty())
            text += ", by " + Text(product->GetMakerName());
    }
    if (m_Connections.GetOptions().SkinsEnabled) {
        if (!Text(m_SkinWidget.GetName()).empty())
            text += "\nSkin: " + Text(m_SkinWidget.GetName());
        if (!Text(m_SkinWidget.GetAuthor()).empty())
            text += "\nSkin design: " + Text(m_SkinWidget.GetAuthor());
        if (!Text(m_SkinWidget.GetComment()).empty())
            text += "\nSkin comment: " + Text(m_SkinWidget.GetComment());
        text += "\nVUIML engine version: " + Text(m_SkinWidget.GetEngineVersion());
    }
    text += "\n";
    text += "\nPowered by Corvanel Audio\n";
    text += kMakerSite;
}

void CAudioPluginSkinGUI::DisplayAbout()
{
    if (RunSkinAboutDialog())
        return;
    std::string title, text;
    GetAboutText(title, text);
    MessageBoxW(m_SkinWidget.GetHandle(), reinterpret_cast<const WCHAR*>(Wide(text).c_str()),
                reinterpret_cast<const WCHAR*>(Wide(title).c_str()), MB_OK | MB_ICONINFORMATION);
}

// A document or page for the shell; an empty path opens nothing. One that no
// program took is told, or the choice would seem to do nothing.
void CAudioPluginSkinGUI::OpenOrTell(const std::string& target, const char* caption, const char* what)
{
    if (!target.empty() && !Velk::System::ShellOpen(target.c_str(), nullptr))
        TellNotOpened(caption, what, target);
}

void CAudioPluginSkinGUI::TellNotOpened(const char* caption, const char* what, const std::string& target)
{
    const std::string text = std::string(what) + " could not be opened: no program on this computer opens it.\n\n" + target;
    MessageBoxW(m_SkinWidget.GetHandle(), reinterpret_cast<const WCHAR*>(Wide(text).c_str()),
                reinterpret_cast<const WCHAR*>(Wide(caption).c_str()), MB_OK | MB_ICONWARNING);
}

void CAudioPluginSkinGUI::OpenSkinsWebPage()
{
    OpenOrTell(std::string(kMakerSite) + "/Skins/?plugin", "Skins Web Page", "The skins web page");
}

void CAudioPluginSkinGUI::OpenWebsite()
{
    OpenOrTell(std::string(kMakerSite) + "/?plugin", "Check for Updates", "The web page with updates");
}

void CAudioPluginSkinGUI::OpenManual()
{
    OpenOrTell(GetManualFilePath(), "User Manual", "The user manual");
}

void CAudioPluginSkinGUI::OpenLegalInformation()
{
    const IAudioPluginDataPath* data = m_Connections.GetDataPath();
    OpenOrTell(data ? Text(data->GetLegalFolder()) : std::string(), "Legal Information", "The folder of legal information");
}

std::string CAudioPluginSkinGUI::GetManualFilePath() const
{
    const IAudioPluginDataPath* data = m_Connections.GetDataPath();
    return data ? Text(data->GetUserManualPath()) : std::string();
}

} // namespace Velk::Audio::Plugin
