// The about box drawn by the data folder's about skin.
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "audio/plugin/gui/PluginAboutValues.h"

#include "appengine/skinwidget/CGUISkinAboutDialog.h"
#include "audio/plugin/core/IAudioPluginDataPath.h"
#include "core/files/FileSystem.h"
#include "datamodel/objects/IConstProductInfo.h"
#include "gui/windows/CenterWindow.h"
#include "platform/win32/WinUser.h"
#include "platform/x11/X11Presenter.h"

#include <string>

namespace Velk::Audio::Plugin {

namespace {

std::string Text(const char* text)
{
    return text ? text : "";
}

} // namespace

void FillAboutValues(Velk::AppEngine::CGUISkinAboutDialog& dialog,
                     const Velk::DataModel::Objects::IConstProductInfo& product,
                     const Velk::AppEngine::CGUISkinWidget& windowSkin)
{
    dialog.SetProductInfo(product);
    const std::string name = Text(windowSkin.GetName());
    const std::string author = Text(windowSkin.GetAuthor());
    dialog.DeclareConstant("SKIN_NAME", name.empty() ? "No Name" : name.c_str());
    dialog.DeclareConstant("SKIN_AUTHOR", author.empty() ? "Unknown" : author.c_str());
    dialog.DeclareConstant("SKIN_ENGINE_VERSION", Text(windowSkin.GetEngineVersion()).c_str());
}

bool CAudioPluginSkinGUI::RunSkinAboutDialog()
{
    const IAudioPluginDataPath* data = m_Connections.GetDataPath();
    const std::string path = data ? Text(data->GetAboutSkinPath()) : std::string();
    if (path.empty() || !Velk::System::PathExists(path.c_str()) || Velk::System::IsDirectory(path.c_str()))
        return false;
    Velk::AppEngine::CGUISkinAboutDialog dialog(path.c_str(), GetHostZoom() * GetShownSkinZoom());
    dialog.Show(false);
    if (const Velk::DataModel::Objects::IConstProductInfo* product = m_Connections.GetProductInfo())
        FillAboutValues(dialog, *product, m_SkinWidget);
    HWND owner = m_SkinWidget.GetHandle();
    if (!dialog.Create(owner)) {
        dialog.DestroySystemObject();
        return false;
    }
    // A dialog to a window manager, though it has no caption of its own:
    // framed, kept with its owner, active, closed by Alt+F4.
    Velk::Platform::X11::ShowAsDialog(dialog.GetHandle());
    Velk::GUI::Win32::CenterWindow(dialog.GetHandle(), owner);
    dialog.Show(true);
    SetForegroundWindow(dialog.GetHandle());
    dialog.RunModal(true);
    dialog.DestroySystemObject();
    return true;
}

} // namespace Velk::Audio::Plugin
