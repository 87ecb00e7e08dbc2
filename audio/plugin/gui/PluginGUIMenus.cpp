// The main and presets menus.
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"

#include "audio/plugin/core/IAudioPluginDataPath.h"
#include "audio/plugin/core/IAudioPluginDefaultSettings.h"
#include "audio/plugin/core/IMIDIController.h"
#include "audio/plugin/gui/dialogs/IMIDICCSetting.h"
#include "audio/plugin/core/IPresetsManager.h"
#include "audio/plugin/core/PluginFiles.h"
#include "core/containers/IVector.h"
#include "core/files/FileSystem.h"
#include "datamodel/capture/TIValue.h"
#include "datamodel/objects/IConstProductInfo.h"
#include "gui/windows/GUIUtilities.h"
#include "gui/windows/Menus.h"
#include "platform/win32/WinUser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace Velk::Audio::Plugin {

namespace {

using Velk::DataModel::Objects::CAction;
using Velk::DataModel::Objects::IConstAction;
using Velk::GUI::IMenu;
using PresetList = Velk::Containers::IConstVector<IPreset>;

// The command of an item made for one opening of a menu.
class CRunCommand : public Velk::Core::ICommand
{
public:
    explicit CRunCommand(std::function<void()> run) : m_run(std::move(run)) {}
    void Execute() override { m_run(); }

private:
    std::function<void()> m_run;
};

CAction* NewItem(const std::string& label, std::function<void()> run, bool enabled = true)
{
    auto* action = new CAction(new CRunCommand(std::move(run)), true);
    action->GetWritableInfo().SetName(label.c_str());
    action->SetEnabled(enabled);
    return action;
}

int AddItem(IMenu& menu, const std::string& label, std::function<void()> run, bool enabled = true)
{
    return menu.AddActionItem(NewItem(label, std::move(run), enabled), true, nullptr);
}

int AddDisabledText(IMenu& menu, const char* label)
{
    const int position = menu.AddTextItem(label, nullptr);
    menu.EnableItem(position, false);
    return position;
}

std::string Text(const char* text)
{
    return text ? text : "";
}

bool IsFile(const std::string& path)
{
    return !path.empty() && Velk::System::PathExists(path.c_str()) && !Velk::System::IsDirectory(path.c_str());
}

bool IsFolder(const std::string& path)
{
    return !path.empty() && Velk::System::PathExists(path.c_str()) && Velk::System::IsDirectory(path.c_str());
}

// The preset lists as numbered submenus (banks and programs).
class CPresetListing
{
public:
    CPresetListing(const PresetList& list, std::function<void(const std::string&)> load)
        : m_list(list), m_load(std::move(load))
    {
    }

    int AddFolderAsSubMenu(IMenu& menu, const IPresetFolder& folder, int bank, int program, int first, int current)
    {
        std::string title = Text(folder.GetName());
        if (bank != -1) {
            char prefix[32];
            std::snprintf(prefix, sizeof prefix, "%.3d - ", bank);
            title = prefix + title;
        }
        auto* sub = new Velk::GUI::CMenu(title.c_str());
        const int position = menu.AddSubMenu(sub, true);
        int count = 0;
        if (folder.GetSubFolders().GetCount() > 0 || folder.GetPresetsCount() > 0)
            count = AddFolderContents(*sub, folder, bank, program, first, current, false);
        else
            AddDisabledText(*sub, "(None)");
        if (first <= current && current < first + count)
            menu.SetItemChecked(position, true);
        return count;
    }

    int AddFolderContents(IMenu& menu, const IPresetFolder& folder, int bank, int program, int first, int current,
                          bool topBanks)
    {
        int total = 0;
        const auto& folders = folder.GetSubFolders();
        for (int i = 0; i < folders.GetCount(); ++i) {
            const int count = AddFolderAsSubMenu(menu, *folders.GetAt(i), bank, program, first, current);
            first += count;
            program += count;
            if (topBanks && bank != -1) {
                ++bank;
                program = 0;
            } else {
                total += count;
            }
        }
        for (int i = 0; i < folder.GetPresetsCount(); ++i) {
            const int index = folder.GetPresetIndex(i);
            if (index < 0 || index >= m_list.GetCount())
                continue;
            const IPreset* preset = m_list.GetAt(index);
            std::string label = Text(preset->GetName());
            if (bank != -1 && program < 128) {
                char prefix[32];
                std::snprintf(prefix, sizeof prefix, "%.3d/%.3d - ", bank, program);
                label = prefix + label;
            }
            const int position =
                AddItem(menu, label, [load = m_load, file = Text(preset->GetFilePath())] { load(file); });
            if (index == current)
                menu.SetItemChecked(position, true);
            ++total;
            ++program;
        }
        return total;
    }

private:
    const PresetList& m_list;
    std::function<void(const std::string&)> m_load;
};

} // namespace

void CAudioPluginSkinGUI::FillPresetsMenu(IMenu& menu)
{
    IPresetsManager* presets = m_Connections.GetPresetsManager();
    if (!presets)
        return;
    Velk::Core::TIValue<bool>* cycle = m_Connections.GetCycleInBank();
    Velk::Core::TIValue<int>* channel = m_Connections.GetProgramChangeChannel();
    const bool navigation = cycle || m_MIDINavigation[kNextPresetMIDI] || m_MIDINavigation[kPreviousPresetMIDI];
    const bool programChange = channel && channel->GetValue() >= 0;

    presets->Refresh();
    // One published listing, held while the menu is built: a host's thread
    // may refresh or step meanwhile.
    const std::shared_ptr<const IPresetLists> lists = presets->GetLists();
    if (lists->GetCount() == 0)
        AddDisabledText(menu, "(None)");
    const int base = programChange ? 0 : -1;
    int current = lists->IndexOf(presets->GetCurrent().file);
    // An item loads its preset by file, through the owner.
    const auto load = [this, presets](const std::string& file) {
        RunPresetLoad([presets, &file] { return presets->LoadPresetFile(file.c_str(), "Preset"); });
    };

    const PresetList& factory = lists->GetFactoryPresets();
    if (factory.GetCount() > 0) {
        CPresetListing listing(factory, load);
        if (m_Connections.GetOptions().PresetNumbering != 0)
            listing.AddFolderContents(menu, lists->GetFactoryRoot(), base, 0, 0, current, false);
        else
            listing.AddFolderAsSubMenu(menu, lists->GetFactoryRoot(), base, 0, 0, current);
        current -= factory.GetCount();
    }
    CPresetListing user(lists->GetUserPresets(), load);
    user.AddFolderContents(menu, lists->GetUserRoot(), programChange ? base + 1 : -1, 0, 0, current, true);
    menu.AddSeparator();

    bool subMenus = false;
    if (channel) {
        auto* sub = new Velk::GUI::CMenu("MIDI Program Change");
        const bool app = Text(m_Connections.GetPluginFormatName()) == "App";
        for (int c = -1; c <= 16; ++c) {
            char label[32];
            std::snprintf(label, sizeof label, "Channel %d", c);
            const std::string text = c == -1 ? "Disabled" : c == 0 ? "All Channels" : label;
            AddItem(*sub, text, [this, channel, app, c] {
                channel->SetValue(c);
                IAudioPluginDefaultSettings* global = m_Connections.GetDefaultSettings();
                if (app && global) {
                    global->SetProgramChangeChannel(c);
                    global->Save();
                }
            });
        }
        sub->SetItemChecked(channel->GetValue() + 1, true);
        if (IMIDIController* midi = m_Connections.GetMIDIController()) {
            sub->AddSeparator();
            const int bankSelect = AddItem(
                *sub, "Send Bank Select Events",
                [midi] { midi->SetSendBankSelectEnabled(!midi->IsSendBankSelectEnabled()); }, programChange);
            sub->SetItemChecked(bankSelect, programChange && midi->IsSendBankSelectEnabled());
            const int programs = AddItem(
                *sub, "Send Program Change Events",
                [midi] { midi->SetSendProgramChangeEnabled(!midi->IsSendProgramChangeEnabled()); }, programChange);
            sub->SetItemChecked(programs, programChange && midi->IsSendProgramChangeEnabled());
        }
        menu.AddSubMenu(sub, true);
        subMenus = true;
    }
    if (navigation) {
        auto* sub = new Velk::GUI::CMenu("Next/Previous Navigation");
        if (cycle) {
            const int position = AddItem(*sub, "Next/Prev Preset Cycle In Current Bank",
                                         [cycle] { cycle->SetValue(!cycle->GetValue()); });
            sub->SetItemChecked(position, cycle->GetValue());
            sub->AddSeparator();
        }
        IMIDIController* midi = m_Connections.GetMIDIController();
        using Trigger = IMIDIActionTriggerSetting& (IMIDIController::*)();
        static constexpr Trigger kTriggers[kMIDINavigationCount] = {
            &IMIDIController::GetNextPresetTrigger, &IMIDIController::GetPreviousPresetTrigger,
            &IMIDIController::GetNextBankTrigger, &IMIDIController::GetPreviousBankTrigger};
        for (int i = 0; i < kMIDINavigationCount; ++i) {
            if (!m_MIDINavigation[i])
                continue;
            const int position = sub->AddActionItem(m_MIDINavigation[i].get(), false, nullptr);
            sub->SetItemChecked(position, midi && (midi->*kTriggers[i])().IsMIDIEnabled());
        }
        menu.AddSubMenu(sub, true);
        subMenus = true;
    }
    if (subMenus)
        menu.AddSeparator();

    if (m_Connections.GetPluginState()) {
        if (!m_PresetPath.empty()) {
            // The product's own folder of its current preset, opened as "Legal
            // Information" opens its folder: told when nothing opens it.
            AddItem(menu, "Reveal In File Explorer", [this, path = m_PresetPath] {
                const size_t slash = path.find_last_of('/');
                const std::string folder = slash == std::string::npos ? path : path.substr(0, std::max<size_t>(slash, 1));
                OpenOrTell(folder, "Reveal In File Explorer", "The preset's folder");
            });
        }
        for (EAction action : {kLoadPreset, kRevertCurrentPreset, kSaveCurrentPreset, kSavePreset})
            menu.AddActionItem(&GetAction(action), false, nullptr);
        menu.AddSeparator();
        for (EAction action : {kCopyPreset, kPastePreset})
            menu.AddActionItem(&GetAction(action), false, nullptr);
        menu.AddSeparator();
        // Nothing to clear without a user default: offered greyed.
        m_SyncActions[kClearUserDefault - kAsyncActionCount]->Enable(presets->HasUserDefaultPreset());
        for (EAction action : {kSaveAsDefaultPreset, kClearUserDefault})
            menu.AddActionItem(&GetAction(action), false, nullptr);
    }
}

void CAudioPluginSkinGUI::FillMainMenu(IMenu& menu)
{
    if (m_Connections.GetPresetsManager()) {
        auto* presets = new Velk::GUI::CMenu("Presets");
        FillPresetsMenu(*presets);
        menu.AddSubMenu(presets, true);
        menu.AddSeparator();
    }
    const IAudioPluginDataPath* data = m_Connections.GetDataPath();
    if (m_Connections.GetOptions().SkinsEnabled) {
        auto* skins = new Velk::GUI::CMenu("Preset Skin");
        SkinFolder factory, user;
        const int found = (data ? ScanSkinFolder(data->GetFactorySkinsFolder(), factory, false) : 0) +
                          (data ? ScanSkinFolder(data->GetUserSkinsFolder(), user, true) : 0);
        if (found > 0) {
            const std::string inUse = m_SkinFilePath.empty() ? std::string() : NormalisedPath(m_SkinFilePath.c_str());
            std::function<int(IMenu&, const SkinFolder&)> list = [&](IMenu& into, const SkinFolder& folder) {
                int count = 0;
                for (const SkinFolder& sub : folder.folders) {
                    auto* subMenu = new Velk::GUI::CMenu(sub.name.c_str());
                    count += list(*subMenu, sub);
                    into.AddSubMenu(subMenu, true);
                }
                for (const SkinFile& skin : folder.skins) {
                    const int position =
                        AddItem(into, skin.name, [this, path = skin.path] { SelectListedSkin(path.c_str()); });
                    // The skin in use is marked, as a checked choice is elsewhere.
                    into.SetItemChecked(position, !inUse.empty() && NormalisedPath(skin.path.c_str()) == inUse);
                    ++count;
                }
                return count;
            };
            if (list(*skins, factory) > 0)
                skins->AddSeparator();
            if (list(*skins, user) > 0)
                skins->AddSeparator();
        }
        const bool own = !m_UseGlobalSkin;
        const int useGlobal = AddItem(
            *skins, "Use Global Skin",
            [this] {
                if (m_UseGlobalSkin)
                    return;
                m_UseGlobalSkin = true;
                std::string global;
                GetGlobalSkinPath(global);
                if (global == m_SkinFilePath)
                    return;
                m_SkinFilePath = global;
                RequestDeferredReload();
                SetChangedSincePresetLoaded(true, true);
                PublishState(true);
                RecordHistoryStep();
            },
            own);
        skins->SetItemChecked(useGlobal, m_UseGlobalSkin);
        AddItem(*skins, "Load...", [this] { ChooseSkinFile(); });
        skins->AddSeparator();
        AddItem(
            *skins, "Save As Global Skin",
            [this] {
                IAudioPluginDefaultSettings* global = m_Connections.GetDefaultSettings();
                if (!global)
                    return;
                SetChangedSincePresetLoaded(!m_UseGlobalSkin, true);
                m_UseGlobalSkin = true;
                PublishState(true);
                Velk::Core::CCharString current;
                global->GetSkinFile(current);
                if (m_SkinFilePath != current.GetString())
                    SetGlobalSkin(m_SkinFilePath.c_str());
            },
            own);
        menu.AddSubMenu(skins, true);
        menu.AddSeparator();
    }
    if (m_Undo)
        menu.AddActionItem(m_Undo.get(), false, nullptr);
    if (m_Redo)
        menu.AddActionItem(m_Redo.get(), false, nullptr);
    menu.AddSeparator();
    menu.AddActionItem(&GetAction(kOpenPresetSettings), false, nullptr);
    menu.AddActionItem(&GetAction(kOpenGlobalSettings), false, nullptr);
    menu.AddSeparator();
    if (IsFile(GetManualFilePath()))
        menu.AddActionItem(&GetAction(kOpenManual), false, nullptr);
    const Velk::DataModel::Objects::IConstProductInfo* product = m_Connections.GetProductInfo();
    if (product && Text(product->GetMakerName()) == "Corvanel Audio") {
        menu.AddActionItem(&GetAction(kOpenWebsite), false, nullptr);
        menu.AddSeparator();
    }
    if (data && IsFolder(Text(data->GetLegalFolder())))
        menu.AddActionItem(&GetAction(kOpenLegalInformation), false, nullptr);
    menu.AddActionItem(&GetAction(kDisplayAbout), false, nullptr);
}

void CAudioPluginSkinGUI::OpenMenu()
{
    Velk::GUI::CPopupMenu menu;
    FillMainMenu(menu);
    menu.Track(m_SkinWidget.GetHandle(), Velk::GUI::GetMouseScreenPosition());
}

void CAudioPluginSkinGUI::OpenPresetsMenu()
{
    Velk::GUI::CPopupMenu menu;
    FillPresetsMenu(menu);
    menu.Track(m_SkinWidget.GetHandle(), Velk::GUI::GetMouseScreenPosition());
}

} // namespace Velk::Audio::Plugin
