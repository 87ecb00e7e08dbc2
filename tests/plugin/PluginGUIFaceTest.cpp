// The plug-in window's face over the product core: its menus, preset
// commands, control settings commands, about box and links.
#include "appengine/model/CSkinModel.h"
#include "audio/plugin/core/CAudioPluginModel.h"
#include "audio/plugin/core/IAudioPluginDefaultSettings.h"
#include "audio/plugin/core/IMIDIController.h"
#include "audio/plugin/core/IPresetsManager.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "audio/plugin/gui/CLoadPresetAction.h"
#include "audio/plugin/gui/dialogs/IMIDICCSetting.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/clipboard/CObjectClipboard.h"
#include "core/clipboard/IClipboard.h"
#include "core/containers/IVector.h"
#include "core/serialization/IMessageLog.h"
#include "core/serialization/ISerialize.h"
#include "core/system/CMutexThreadInvoker.h"
#include "datamodel/capture/TIValue.h"
#include "datamodel/values/CProductInfo.h"
#include "gui/windows/Menus.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/UserActivation.h"
#include "platform/win32/WinMenus.h"
#include "tests/plugin/DrivenTimers.h"
#include "tests/plugin/PluginCoreFixture.h"
#include "tests/plugin/ShellRecorder.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <functional>
#include <string>
#include <vector>

using namespace Velk::Audio::Plugin;
namespace StandIn = Velk::Platform::Test;
namespace fs = std::filesystem;
using GUI = CAudioPluginSkinGUI;

namespace {

// A menu as text: one line per item, sub-menus indented; " [x]" checked,
// " (off)" disabled, "--" a separator.
std::string Dump(HMENU menu, const std::string& indent = "")
{
    std::string text;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        WCHAR label[256] = {};
        MENUITEMINFOW info {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STRING | MIIM_STATE | MIIM_SUBMENU | MIIM_FTYPE;
        info.dwTypeData = label;
        info.cch = 255;
        GetMenuItemInfoW(menu, UINT(i), TRUE, &info);
        if (info.fType & MFT_SEPARATOR) {
            text += indent + "--\n";
            continue;
        }
        std::string line;
        for (const WCHAR* c = label; *c; ++c)
            line += char(*c);
        if (info.fState & MFS_CHECKED)
            line += " [x]";
        if ((info.fState & MFS_DISABLED) == MFS_DISABLED)
            line += " (off)";
        text += indent + line + "\n";
        if (info.hSubMenu)
            text += Dump(info.hSubMenu, indent + "  ");
    }
    return text;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The texts of the message boxes shown while it lives (answered at once).
struct SBoxes
{
    SBoxes()
    {
        previous = StandIn::SetMessageBoxResponder([this](const std::u16string& text, const std::u16string& title, UINT) {
            seen.push_back({Narrow(title), Narrow(text)});
            return 1;
        });
    }
    ~SBoxes() { StandIn::SetMessageBoxResponder(previous); }
    static std::string Narrow(const std::u16string& wide)
    {
        std::string text;
        for (char16_t c : wide)
            text += char(c);
        return text;
    }
    std::vector<std::pair<std::string, std::string>> seen; // title, text
    StandIn::MessageBoxResponder previous;
};

class PluginGUIFace : public VelkPluginTest::PluginCoreFixture
{
protected:
    PluginGUIFace()
    {
        gui.SetConnections(&core->GetConnections());
        factory = core->GetDataPath().GetFactoryPresetsFolder();
        user = core->GetDataPath().GetUserPresetsFolder();
        preset = ReadFile(factory / "Default.preset");
    }
    ~PluginGUIFace() override { gui.SetConnections(nullptr); }

    std::string PresetsMenu()
    {
        Velk::GUI::CPopupMenu menu;
        gui.FillPresetsMenu(menu);
        return Dump(menu.GetHandle());
    }
    std::string MainMenu()
    {
        Velk::GUI::CPopupMenu menu;
        gui.FillMainMenu(menu);
        return Dump(menu.GetHandle());
    }
    void SetProgramChange(int channel) { core->GetConnections().GetProgramChangeChannel()->SetValue(channel); }
    double Param(int index) { return core->GetConnections().GetInputParams()->GetAt(index)->GetValue(); }

    // The core's model runs on these; they outlive the core.
    VelkPluginTest::CDrivenTimers modelTimers;
    Velk::System::CMutexThreadInvoker modelInvoker;
    std::unique_ptr<CAudioPluginInternalsBase> core = MakeCore();
    GUI gui;
    fs::path factory, user;
    std::string preset;
};

// The factory presets as the core lists them (bank 0 when numbered).
const char* const kFactoryItems[] = {"Default", "Send -12 dB, Rcv +6 dB", "Send -6 dB", "Thru Only"};

std::string FactoryLines(bool numbered, int checked = -1)
{
    std::string lines;
    for (int i = 0; i < 4; ++i) {
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "000/%.3d - ", i);
        lines += (numbered ? prefix : "") + std::string(kFactoryItems[i]) + (i == checked ? " [x]" : "") + "\n";
    }
    return lines;
}

} // namespace

TEST_F(PluginGUIFace, PresetsMenuNumbersBanksAndProgramsOnlyWithProgramChange)
{
    WriteFile(user / "A" / "A1.preset", preset);
    WriteFile(user / "A" / "A2.preset", preset);
    WriteFile(user / "B" / "B1.preset", preset);
    WriteFile(user / "Loose.preset", preset);
    WriteFile(user / "Empty" / "readme.txt", "");
    // The current preset's file (the factory "Default") can be revealed.
    const std::string fileSection = "--\nReveal In File Explorer\nLoad...\nRevert (off)\nSave (off)\nSave As...\n--\nCopy\nPaste (off)\n"
                                    "--\nSave As User Default\nClear User Default (off)\n";
    std::string channels;
    for (int c = 1; c <= 16; ++c)
        channels += "  Channel " + std::to_string(c) + "\n";

    SetProgramChange(0);
    // A new instance is its "Default" preset.
    EXPECT_EQ(PresetsMenu(), FactoryLines(true, 0) +
                                 "001 - A\n  001/000 - A1\n  001/001 - A2\n"
                                 "002 - B\n  002/000 - B1\n"
                                 "003 - Empty\n  (None) (off)\n"
                                 "004/000 - Loose\n"
                                 "--\n"
                                 "MIDI Program Change\n  Disabled\n  All Channels [x]\n" + channels +
                                 "  --\n  Send Bank Select Events\n  Send Program Change Events\n"
                                 "Next/Previous Navigation\n  Next/Prev Preset Cycle In Current Bank\n  --\n"
                                 "  Next Preset MIDI Settings...\n  Previous Preset MIDI Settings...\n"
                                 "  Next Bank MIDI Settings...\n  Previous Bank MIDI Settings...\n" +
                                 fileSection);

    // Program change off: no numbers; the bank items are greyed and unchecked.
    SetProgramChange(-1);
    const std::string off = PresetsMenu();
    EXPECT_EQ(off.substr(0, off.find("--")), FactoryLines(false, 0) +
                                                 "A\n  A1\n  A2\nB\n  B1\nEmpty\n  (None) (off)\nLoose\n");
    EXPECT_NE(off.find("  Disabled [x]\n"), std::string::npos) << off;
    EXPECT_NE(off.find("  Send Bank Select Events (off)\n  Send Program Change Events (off)\n"), std::string::npos)
        << off;
}

TEST_F(PluginGUIFace, PresetsMenuChecksTheCurrentPresetAndItsFoldersAndStopsNumberingAt128)
{
    for (int i = 0; i < 130; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "P%03d.preset", i);
        WriteFile(user / "Big" / name, preset);
    }
    SetProgramChange(0);
    core->GetConnections().GetPresetsManager()->Refresh();
    ASSERT_TRUE(gui.LoadPresetFile((user / "Big" / "P129.preset").c_str(), nullptr));
    const std::string menu = PresetsMenu();
    EXPECT_NE(menu.find("001 - Big [x]\n  001/000 - P000\n"), std::string::npos) << menu;
    EXPECT_NE(menu.find("  001/127 - P127\n  P128\n  P129 [x]\n--\n"), std::string::npos) << menu;
    EXPECT_NE(menu.find("Reveal In File Explorer\nLoad...\nRevert (off)\nSave\n"), std::string::npos) << menu;

    // A factory preset: checked at the top level; "Save" is off.
    ASSERT_TRUE(gui.LoadPresetFile((factory / "Send -6 dB.preset").c_str(), nullptr));
    const std::string second = PresetsMenu();
    EXPECT_EQ(second.substr(0, FactoryLines(true, 2).size()), FactoryLines(true, 2));
    EXPECT_NE(second.find("\nSave (off)\n"), std::string::npos) << second;
}

TEST_F(PluginGUIFace, PresetsMenuWithoutPresetsStartsWithNone)
{
    // An empty user folder and no factory data: only the sections after "(None)".
    TestSupport::CScopedEnv data("VELK_VANTREL_DATA", (fs::path(temp.Path()) / "nothing").string());
    auto empty = MakeCore();
    GUI other;
    other.SetConnections(&empty->GetConnections());
    std::string text;
    {
        Velk::GUI::CPopupMenu menu;
        other.FillPresetsMenu(menu);
        text = Dump(menu.GetHandle());
    }
    EXPECT_EQ(text.substr(0, text.find('\n', text.find("--"))), "(None) (off)\n--") << text;
    other.SetConnections(nullptr);
}

TEST_F(PluginGUIFace, ClearUserDefaultIsGreyedWhileThereIsNoUserDefault)
{
    const auto lastLine = [this] {
        const std::string menu = PresetsMenu();
        return menu.substr(menu.rfind('\n', menu.size() - 2) + 1);
    };
    IPresetsManager& presets = *core->GetConnections().GetPresetsManager();
    ASSERT_FALSE(presets.HasUserDefaultPreset());
    EXPECT_EQ(lastLine(), "Clear User Default (off)\n");
    gui.SaveAsUserDefault();
    ASSERT_TRUE(presets.HasUserDefaultPreset());
    EXPECT_EQ(lastLine(), "Clear User Default\n");
    gui.ClearUserDefault();
    EXPECT_FALSE(presets.HasUserDefaultPreset());
    EXPECT_EQ(lastLine(), "Clear User Default (off)\n");
}

TEST_F(PluginGUIFace, MainMenuOffersUpdatesOnlyForTheMakerAndOnlyExistingDocuments)
{
    const std::string menu = MainMenu();
    EXPECT_EQ(menu.rfind("Presets\n", 0), 0u) << menu;
    const std::string tail = menu.substr(menu.find("Preset Settings..."));
    EXPECT_EQ(tail, "Preset Settings...\nGlobal Settings...\n--\nUser Manual\nCheck for Updates\n--\n"
                    "Legal Information\nAbout\n");
    // The factory skin is listed first.
    // The skin in use is marked.
    EXPECT_NE(menu.find("Preset Skin\n  Default [x]\n  --\n  Use Global Skin [x] (off)\n  Load...\n  --\n"
                        "  Save As Global Skin (off)\n"),
              std::string::npos)
        << menu;

    // A maker that differs only in case: no "Check for Updates".
    const Velk::DataModel::Objects::CProductInfo other("corvanel audio", "Vantrel", "1.4", "", "");
    CGUIConnections changed;
    changed.CopyFrom(&core->GetConnections());
    changed.m_ProductInfo = &other;
    gui.SetConnections(&changed);
    EXPECT_EQ(MainMenu().find("Check for Updates"), std::string::npos);
    gui.SetConnections(&core->GetConnections());
}

TEST_F(PluginGUIFace, FactoryPresetsAreNeverSavedAndUserPresetsAreSavedInPlace)
{
    ASSERT_TRUE(gui.LoadPresetFile((factory / "Default.preset").c_str(), nullptr));
    EXPECT_EQ(gui.GetRelativePresetPath(), "Default.preset");
    EXPECT_EQ(gui.GetSavePath(), "");
    EXPECT_FALSE(gui.GetAction(GUI::kSaveCurrentPreset).IsEnabled());
    const std::string before = ReadFile(factory / "Default.preset");

    // Save As proposes the preset's name in the user folder; the factory
    // folder is refused even when chosen.
    StandIn::FileDialogRequest seen;
    std::u16string answer;
    auto previous = StandIn::SetFileDialogResponder([&](const StandIn::FileDialogRequest& request) {
        seen = request;
        return StandIn::FileDialogAnswer {StandIn::FileDialogAnswer::EKind::Choose, answer, 0};
    });
    const auto wide = [](const fs::path& path) {
        std::u16string text;
        for (char c : path.string())
            text += char16_t(static_cast<unsigned char>(c));
        return text;
    };
    {
        SBoxes boxes;
        answer = wide(factory / "Default.preset");
        gui.SavePresetAs();
        EXPECT_EQ(seen.title, u"Save Preset As");
        EXPECT_EQ(seen.file, wide(user / "Default"));
        EXPECT_EQ(seen.defaultExtension, u"preset");
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0], std::make_pair(std::string("Save Preset Error"), std::string("Could not save preset file.")));
        EXPECT_EQ(ReadFile(factory / "Default.preset"), before);
    }
    answer = wide(user / "Mine.preset");
    gui.SavePresetAs();
    StandIn::SetFileDialogResponder(previous);
    ASSERT_TRUE(fs::exists(user / "Mine.preset"));
    EXPECT_EQ(gui.GetSavePath(), (user / "Mine.preset").string());
    EXPECT_EQ(gui.GetRelativePresetPath(), "Mine.preset");
    EXPECT_TRUE(gui.GetAction(GUI::kSaveCurrentPreset).IsEnabled());

    // "Save" writes the user's file through a temporary file.
    core->GetInputParam(1).SetValue(-12.0);
    gui.SetChangedSincePresetLoaded(true, true);
    gui.SaveCurrentPreset();
    EXPECT_FALSE(gui.IsChangedSincePresetLoaded());
    EXPECT_NE(ReadFile(user / "Mine.preset").find("param1=\"-12\""), std::string::npos);
    for (const auto& entry : fs::directory_iterator(user))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// An instance started from the user default is named so, and Revert brings
// back the user default under that name from its own file, not the preset
// it was saved from.
TEST_F(PluginGUIFace, RevertOfAnInstanceStartedFromTheUserDefaultKeepsTheUserDefault)
{
    core->GetInputParam(1).SetValue(-9.0);
    gui.SaveAsUserDefault();
    const std::string userDefault = core->GetPresetsManager().GetUserDefaultPath();
    ASSERT_TRUE(fs::exists(userDefault));

    auto fresh = MakeCore();
    GUI freshGui;
    freshGui.SetConnections(&fresh->GetConnections());
    const auto shown = [&](const char* when) {
        EXPECT_EQ(freshGui.GetPresetName(), "User Default") << when;
        EXPECT_EQ(freshGui.GetPresetPath(), userDefault) << when;
        EXPECT_STREQ(fresh->GetPresetsManager().GetCurrentPresetName().c_str(), "User Default") << when;
        EXPECT_EQ(fresh->GetPresetsManager().GetCurrentPresetFile(), userDefault) << when;
        EXPECT_DOUBLE_EQ(fresh->GetInputParam(1).GetValue(), -9.0) << when;
    };
    shown("started");
    fresh->GetInputParam(1).SetValue(-3.0);
    freshGui.SetChangedSincePresetLoaded(true, true);
    ASSERT_TRUE(freshGui.GetAction(GUI::kRevertCurrentPreset).IsEnabled());
    freshGui.RevertCurrentPreset();
    shown("reverted");
    EXPECT_FALSE(freshGui.IsChangedSincePresetLoaded());
    // No preset in the list is ticked: the user default is none of them.
    {
        Velk::GUI::CPopupMenu menu;
        freshGui.FillPresetsMenu(menu);
        const std::string text = Dump(menu.GetHandle());
        EXPECT_EQ(text.substr(0, text.find("--")), FactoryLines(true)) << text;
    }
    freshGui.SetConnections(nullptr);
}

TEST_F(PluginGUIFace, PresetErrorsShowTheirTextsAndTitles)
{
    SBoxes boxes;
    // Revert of a file that went away: the flag is cleared all the same.
    WriteFile(user / "Gone.preset", preset);
    ASSERT_TRUE(gui.LoadPresetFile((user / "Gone.preset").c_str(), nullptr));
    fs::remove(user / "Gone.preset");
    gui.SetChangedSincePresetLoaded(true, true);
    gui.RevertCurrentPreset();
    EXPECT_FALSE(gui.IsChangedSincePresetLoaded());

    // A file that is no preset, chosen in the load dialog.
    WriteFile(user / "Broken.preset", "<Preset version=\"1\"");
    auto previous = StandIn::SetFileDialogResponder([&](const StandIn::FileDialogRequest&) {
        std::u16string text;
        for (char c : (user / "Broken.preset").string())
            text += char16_t(c);
        return StandIn::FileDialogAnswer {StandIn::FileDialogAnswer::EKind::Choose, text, 0};
    });
    gui.LoadPresetWithDialog();
    StandIn::SetFileDialogResponder(previous);

    // "Save" over a file that cannot be replaced.
    WriteFile(user / "Locked.preset", preset);
    ASSERT_TRUE(gui.LoadPresetFile((user / "Locked.preset").c_str(), nullptr));
    fs::remove(user / "Locked.preset");
    fs::create_directories(user / "Locked.preset" / "inside");
    gui.SaveCurrentPreset();

    // Pasting another plug-in's preset.
    Velk::Serialization::CObjectClipboard clipboard;
    ASSERT_TRUE(clipboard.CopyObject(*core->GetConnections().GetPluginState(), nullptr, "Preset_SomethingElse"));
    gui.PastePreset();

    // A state that cannot be written: nothing to copy.
    struct SFailingState : Velk::Serialization::ISerializable
    {
        bool SerializeTo(Velk::Serialization::IWriteDataStream&) const override { return false; }
        bool DeSerializeFrom(const Velk::Serialization::IReadDataStream&) override { return false; }
    } failing;
    CGUIConnections broken;
    broken.CopyFrom(&core->GetConnections());
    broken.m_PluginState = &failing;
    gui.SetConnections(&broken);
    gui.CopyPreset();
    gui.SetConnections(&core->GetConnections());

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Load Preset Error", "Could not load preset file."},
        {"Load Preset Error", "Could not load preset file. Invalid preset file."},
        {"Save Preset Error", "Could not save preset file."},
        {"Paste Preset Error", "Could not paste preset from clipboard."},
        {"Copy Preset Error", "Failed to copy preset to clipboard."}};
    EXPECT_EQ(boxes.seen, expected);
}

TEST_F(PluginGUIFace, CopyAndPasteTakeOnlyThisPluginsPresetsAndChangeNothingOnFailure)
{
    const std::string type = gui.GetPresetClipboardType();
    EXPECT_EQ(type, std::string("Preset_") + core->GetDataPath().GetPluginId());
    SBoxes boxes;
    auto* send = &core->GetInputParam(1);
    send->SetValue(-20.0);
    gui.CopyPreset();
    Velk::Core::CCharString format;
    Velk::Serialization::MakeClipboardFormatName(nullptr, type.c_str(), format);
    EXPECT_EQ(std::string(format.GetString()).rfind("_CorvanelAudio_-[" + type + "]-", 0), 0u);
    EXPECT_TRUE(gui.CanPaste());
    EXPECT_TRUE(gui.GetAction(GUI::kPastePreset).IsEnabled());
    send->SetValue(5.0);
    gui.PastePreset();
    EXPECT_DOUBLE_EQ(Param(1), -20.0);

    // Broken data under this plug-in's type: nothing changes.
    send->SetValue(5.0);
    const char broken[] = "<Preset version=\"1\"><params count=\"5\" param1=\"-40\"";
    ASSERT_TRUE(Velk::System::GetSystemClipboard().Clear());
    ASSERT_TRUE(Velk::System::GetSystemClipboard().SetData(broken, sizeof broken - 1, format.GetString()));
    gui.PastePreset();
    EXPECT_DOUBLE_EQ(Param(1), 5.0);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].first, "Paste Preset Error");

    // Plain text: "Paste" is greyed.
    const char text[] = "hello";
    ASSERT_TRUE(Velk::System::GetSystemClipboard().Clear());
    ASSERT_TRUE(Velk::System::GetSystemClipboard().SetData(text, sizeof text, "CF_TEXT"));
    EXPECT_FALSE(gui.CanPaste());

    // Without data paths the type names the maker and the product.
    CGUIConnections bare;
    bare.CopyFrom(&core->GetConnections());
    bare.m_DataPath = nullptr;
    GUI other;
    other.SetConnections(&bare);
    EXPECT_EQ(other.GetPresetClipboardType(), "Preset_Corvanel Audio_Corvanel's Vantrel_");
    other.SetConnections(nullptr);
}

TEST_F(PluginGUIFace, SkinsMayPointOnlyAtPresetFilesInsideThePresetsFolders)
{
    WriteFile(user / "Mine.preset", preset);
    struct SCase
    {
        std::string path;
        bool taken;
    } cases[] = {
        {(user / "Mine.preset").string(), true},
        {(factory / "Default.preset").string(), true},
        {"/etc/passwd", false},
        {(user / "notes.txt").string(), false},
        {(user / ".." / "escape.preset").string(), false},
        {(fs::path(temp.Path()) / "elsewhere.preset").string(), false},
        {"", false},
    };
    for (const SCase& c : cases) {
        gui.ClearStateWarnings();
        const std::string before = gui.GetPresetPath();
        gui.SetCurrentPresetAbsolutePath(c.path.c_str());
        if (c.taken) {
            EXPECT_EQ(gui.GetPresetPath(), fs::path(c.path).lexically_normal().string()) << c.path;
            EXPECT_TRUE(gui.GetStateWarnings().empty()) << c.path;
        } else {
            EXPECT_EQ(gui.GetPresetPath(), before) << c.path;
            EXPECT_EQ(gui.GetStateWarnings().size(), 1u) << c.path;
        }
    }
    // By name: found in the factory folder before the user folder.
    WriteFile(user / "Default.preset", preset);
    gui.SetCurrentPresetRelativePath("Default.preset");
    EXPECT_EQ(gui.GetPresetPath(), (factory / "Default.preset").string());
    gui.SetCurrentPresetRelativePath("../../x.preset");
    EXPECT_EQ(gui.GetPresetPath(), (factory / "Default.preset").string());
}

TEST_F(PluginGUIFace, GlobalControlSettingsCommands)
{
    IMIDIController& midi = *core->GetConnections().GetMIDIController();
    IAudioPluginDefaultSettings& global = *core->GetConnections().GetDefaultSettings();
    auto* useInput = core->GetConnections().GetUseGlobalInputCCSettings();
    auto* useOutput = core->GetConnections().GetUseGlobalOutputCCSettings();
    const fs::path file = core->GetDataPath().GetGlobalSettingsPath();

    // The preset's own settings become global; the flags stay off.
    useInput->SetValue(false);
    useOutput->SetValue(false);
    midi.GetInputCCSettings().GetAt(1)->SetNumber(21);
    midi.SetMIDIFeedbackEnabled(true);
    gui.SavePresetMIDISettingsAsGlobal();
    EXPECT_EQ(global.GetInputCCSettings().GetAt(1)->GetNumber(), 21);
    EXPECT_TRUE(global.IsMIDIFeedbackEnabled());
    ASSERT_TRUE(fs::exists(file));

    // While the preset follows the global input settings, those and the
    // feedback flag stay as they are, yet the file is written.
    useInput->SetValue(true);
    midi.GetInputCCSettings().GetAt(1)->SetNumber(33);
    midi.SetMIDIFeedbackEnabled(false);
    fs::remove(file);
    gui.SavePresetMIDISettingsAsGlobal();
    EXPECT_EQ(global.GetInputCCSettings().GetAt(1)->GetNumber(), 21);
    EXPECT_TRUE(global.IsMIDIFeedbackEnabled());
    EXPECT_TRUE(fs::exists(file));

    // "Use Global Control Settings" takes them back and sets both flags.
    useInput->SetValue(false);
    midi.GetInputCCSettings().GetAt(1)->SetNumber(44);
    gui.ResetPresetMIDISettings();
    EXPECT_EQ(midi.GetInputCCSettings().GetAt(1)->GetNumber(), 21);
    EXPECT_TRUE(useInput->GetValue());
    EXPECT_TRUE(useOutput->GetValue());
    EXPECT_FALSE(midi.IsMIDIFeedbackEnabled()) << "the feedback flag is not touched";
    EXPECT_FALSE(gui.IsChangedSincePresetLoaded());
}

TEST_F(PluginGUIFace, AboutBoxAndLinks)
{
    std::string title, text;
    gui.GetAboutText(title, text);
    EXPECT_EQ(title, "About Corvanel's Vantrel");
    EXPECT_EQ(text.rfind("Corvanel's Vantrel (v1.4), by Corvanel Audio\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nVUIML engine version: "), std::string::npos);
    EXPECT_EQ(text.find("\nSkin: "), std::string::npos) << "no skin loaded: no name line";
    const std::string last = "\n\nPowered by Corvanel Audio\nhttps://corvanel.example";
    EXPECT_EQ(text.substr(text.size() - last.size()), last);

    VelkPluginTest::CShellRecorder shell;
    gui.OpenWebsite();
    gui.OpenSkinsWebPage();
    gui.OpenManual();
    gui.OpenLegalInformation();
    const std::vector<std::string> expected = {"https://corvanel.example/?plugin", "https://corvanel.example/Skins/?plugin",
                                               core->GetDataPath().GetUserManualPath(),
                                               core->GetDataPath().GetLegalFolder()};
    EXPECT_EQ(shell.opened, expected);

    // No product, no skins: a plain first line and no skin lines; no data
    // paths: the documents open nothing.
    CGUIConnections bare;
    bare.CopyFrom(&core->GetConnections());
    bare.m_ProductInfo = nullptr;
    bare.m_DataPath = nullptr;
    bare.m_Options.SkinsEnabled = false;
    GUI other;
    other.SetConnections(&bare);
    other.GetAboutText(title, text);
    EXPECT_EQ(title, "About This Plug-in");
    EXPECT_EQ(text, "This Plug-in\n" + last.substr(1));
    shell.opened.clear();
    other.OpenManual();
    other.OpenLegalInformation();
    EXPECT_TRUE(shell.opened.empty());
    {
        SBoxes boxes;
        other.DisplayAbout();
        ASSERT_EQ(boxes.seen.size(), 1u);
        EXPECT_EQ(boxes.seen[0].first, "About This Plug-in");
    }
    other.SetConnections(nullptr);
}

// With no program to open them (no desktop opener), the documents and pages
// of the menus tell so in a box naming what was asked, instead of doing
// nothing visible; opened, they tell nothing.
TEST_F(PluginGUIFace, ALinkNoProgramOpensIsToldInABox)
{
    VelkPluginTest::CShellRecorder shell;
    shell.answer = 2;
    WriteFile(user / "Mine.preset", preset);
    ASSERT_TRUE(gui.LoadPresetFile((user / "Mine.preset").c_str(), nullptr));
    // "Reveal In File Explorer" of the presets menu, chosen.
    const auto reveal = [&] {
        HWND owner = CreateWindowExW(0, u"STATIC", u"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        Velk::GUI::CPopupMenu menu;
        gui.FillPresetsMenu(menu);
        const auto previous = StandIn::SetMenuResponder([](HMENU handle, HWND, POINT) {
            for (int i = 0; i < GetMenuItemCount(handle); ++i) {
                WCHAR label[128] = {};
                MENUITEMINFOW info {};
                info.cbSize = sizeof info;
                info.fMask = MIIM_STRING;
                info.dwTypeData = label;
                info.cch = 127;
                GetMenuItemInfoW(handle, UINT(i), TRUE, &info);
                if (SBoxes::Narrow(label) == "Reveal In File Explorer")
                    return std::vector<int> {i};
            }
            ADD_FAILURE() << "no \"Reveal In File Explorer\" in the presets menu";
            return std::vector<int>();
        });
        // The menu's choice is the user's click.
        const Velk::Platform::CUserInputScope click(Velk::Platform::EUserInput::Start);
        menu.Track(owner, Velk::Core::C2DPoint(5, 5));
        StandIn::SetMenuResponder(previous);
        DestroyWindow(owner);
    };
    const struct
    {
        const char* caption;
        std::function<void()> choose;
        std::string target;
    } cases[] = {
        {"User Manual", [&] { gui.OpenManual(); }, core->GetDataPath().GetUserManualPath()},
        {"Check for Updates", [&] { gui.OpenWebsite(); }, "https://corvanel.example/?plugin"},
        {"Legal Information", [&] { gui.OpenLegalInformation(); }, core->GetDataPath().GetLegalFolder()},
        {"Reveal In File Explorer", reveal, (user / "Mine.preset").parent_path().string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        shell.opened.clear();
        SBoxes boxes;
        c.choose();
        ASSERT_EQ(shell.opened.size(), 1u) << "the opener was not asked";
        EXPECT_EQ(shell.opened[0], c.target);
        ASSERT_EQ(boxes.seen.size(), 1u) << "nothing told that it was not opened";
        EXPECT_EQ(boxes.seen[0].first, c.caption);
        EXPECT_NE(boxes.seen[0].second.find("could not be opened: no program on this computer opens it."),
                  std::string::npos)
            << boxes.seen[0].second;
        EXPECT_NE(boxes.seen[0].second.find(c.target), std::string::npos) << boxes.seen[0].second;
    }
    shell.answer = 33;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        SBoxes boxes;
        c.choose();
        EXPECT_TRUE(boxes.seen.empty()) << "opened, yet told";
    }
}

TEST_F(PluginGUIFace, LoadPresetFileActionsResolveTheirFileAndLoadOnTheSkinsThread)
{
    struct SLog : Velk::Core::IMessageLog
    {
        void Log(int, const char* text, int) override { lines.push_back(text); }
        std::vector<std::string> lines;
    } log;
    const auto make = [this](std::vector<std::pair<const char*, std::string>> values) {
        Velk::Containers::CNamedAttributes attributes;
        for (const auto& [name, value] : values)
            attributes.SetValue(name, value.c_str());
        std::unique_ptr<Velk::AppEngine::ICustomActionFactory> factory(gui.NewLoadPresetActionFactory());
        return std::unique_ptr<CLoadPresetAction>(
            dynamic_cast<CLoadPresetActionFactory&>(*factory).CreateLoadPresetAction(attributes));
    };
    auto plain = make({{"file_path", "Factory//./Default.preset"}});
    EXPECT_EQ(plain->GetFilePath(), "Factory/Default.preset");
    EXPECT_EQ(plain->GetLoadContext(), "Preset");
    EXPECT_EQ(plain->GetRootFolders().GetCount(), 0);

    // Two roots: the first that holds the file gives it.
    WriteFile(user / "Only.preset", preset);
    WriteFile(user / "Default.preset", preset);
    auto rooted = make({{"file_path", "Only.preset"},
                        {"root_path", factory.string() + ";;" + user.string()},
                        {"load_context", "Other"}});
    EXPECT_EQ(rooted->GetRootFolders().GetCount(), 2);
    EXPECT_EQ(rooted->GetLoadContext(), "Other");

    struct SConnect : Velk::AppEngine::IAppModelConnect
    {
        Velk::Runtime::IDynamicObject* GetObject(const char* id) override
        {
            return objects ? objects->GetObject(id) : nullptr;
        }
        const Velk::AppEngine::IAppObjectsDictionary* objects = nullptr;
        Velk::System::IThreadInvoker* GetThreadInvoker() override { return invoker; }
        Velk::System::ITimerProvider* GetTimerProvider() override { return nullptr; }
        Velk::System::IThreadInvoker* invoker = nullptr;
    } connect;
    // Runs posted work at once, holding nothing (the load tells the host).
    struct SAtOnce : Velk::System::IThreadInvoker
    {
        bool Invoke(Velk::Core::ICommand* command, bool owned) override
        {
            command->Execute();
            if (owned)
                delete command;
            return true;
        }
        bool Post(Velk::Core::ICommand* command, bool owned) override { return Invoke(command, owned); }
        bool IsInvokerThread() override { return true; }
    } invoker;
    connect.invoker = &invoker;

    // Nothing before it is connected.
    rooted->Execute();
    StandIn::PumpMessages();
    EXPECT_STRNE(core->GetConnections().GetPresetsManager()->GetCurrentPresetFile().c_str(), (user / "Only.preset").c_str());
    ASSERT_TRUE(rooted->Connect(connect));
    rooted->Execute();
    StandIn::PumpMessages();
    EXPECT_STREQ(core->GetConnections().GetPresetsManager()->GetCurrentPresetFile().c_str(), (user / "Only.preset").c_str());
    rooted->Disconnect();

    auto named = make({{"file_path", "Default.preset"}, {"root_path", factory.string() + ";" + user.string()}});
    ASSERT_TRUE(named->Connect(connect));
    named->Execute();
    StandIn::PumpMessages();
    EXPECT_STREQ(core->GetConnections().GetPresetsManager()->GetCurrentPresetFile().c_str(), (factory / "Default.preset").c_str());
    named->Disconnect();

    // A load posted by an action that dies before it runs is withdrawn.
    struct SQueue : Velk::System::IThreadInvoker
    {
        bool Invoke(Velk::Core::ICommand* command, bool owned) override
        {
            command->Execute();
            if (owned)
                delete command;
            return true;
        }
        bool Post(Velk::Core::ICommand* command, bool owned) override
        {
            queued.emplace_back(command, owned);
            return true;
        }
        bool IsInvokerThread() override { return true; }
        std::vector<std::pair<Velk::Core::ICommand*, bool>> queued;
    } queue;
    connect.invoker = &queue;
    {
        auto late = make({{"file_path", (user / "Only.preset").string()}});
        ASSERT_TRUE(late->Connect(connect));
        late->Execute();
    }
    ASSERT_EQ(queue.queued.size(), 1u);
    for (auto& [command, owned] : queue.queued) {
        command->Execute();
        if (owned)
            delete command;
    }
    EXPECT_STREQ(core->GetConnections().GetPresetsManager()->GetCurrentPresetFile().c_str(), (factory / "Default.preset").c_str());
    connect.invoker = &invoker;

    // Identifiers that name no string: reported, and Connect fails.
    ASSERT_TRUE(core->LoadPluginModel(&modelTimers, &modelInvoker));
    connect.objects = &core->GetPluginModel()->GetModel()->GetObjectsDictionary();
    for (const char* id : {"missing", "link_gains"}) {
        auto bound = make({{"file_path_string_id", id}});
        bound->SetMessageLog(&log);
        EXPECT_FALSE(bound->Connect(connect)) << id;
    }
    EXPECT_EQ(log.lines, (std::vector<std::string> {"missing: Unknown identifier (object does not exist).",
                                                     "link_gains: Unknown object identifier (wrong object type)."}));
    connect.objects = nullptr;

    // A skin loads presets only from the preset folders: a relative name is
    // the user's (then the factory's); the user's default preset, a skin's
    // own file, a root of its own outside and a link in the user's folder
    // are refused, each said once, and the current preset stays.
    const auto run = [&](std::vector<std::pair<const char*, std::string>> values) {
        auto action = make(std::move(values));
        action->SetContentContext(temp.Path().c_str(), &log);
        EXPECT_TRUE(action->Connect(connect));
        action->Execute();
        action->Execute();
        StandIn::PumpMessages();
        action->Disconnect();
        return std::string(core->GetConnections().GetPresetsManager()->GetCurrentPresetFile());
    };
    EXPECT_EQ(run({{"file_path", "Only.preset"}}), (user / "Only.preset").string());
    const fs::path settingsDefault = fs::path(core->GetDataPath().GetUserSettingsFolder()) / "Default.preset";
    WriteFile(settingsDefault, preset);
    WriteFile(temp / "skin/mine.preset", preset);
    fs::create_symlink(temp / "skin/mine.preset", user / "linked.preset");
    log.lines.clear();
    for (const auto& values : std::vector<std::vector<std::pair<const char*, std::string>>> {
             {{"file_path", settingsDefault.string()}},
             {{"file_path", temp / "skin/mine.preset"}},
             {{"file_path", "mine.preset"}, {"root_path", temp / "skin"}},
             {{"file_path", "linked.preset"}},
             {{"file_path", (user / "../../../../../skin/mine.preset").string()}}})
        EXPECT_EQ(run(values), (user / "Only.preset").string()) << values[0].second;
    EXPECT_EQ(log.lines.size(), 5u);
    for (const std::string& line : log.lines)
        EXPECT_NE(line.find("refused to load, a skin loads presets only from the factory and user preset folders."),
                  std::string::npos)
            << line;
}
