// The slot's context menu.
#include "audio/pluginhost/gui/LoadAudioPluginActionMenu.h"

#include "appengine/skinui/CDirectoryMenuBuilder.h"
#include "audio/pluginhost/gui/CPluginEditorWindow.h"
#include "audio/pluginhost/vst2/CVSTPluginPropertyValue.h"
#include "audio/pluginhost/vst3/VST3Host.h"
#include "core/clipboard/CObjectClipboard.h"
#include "core/clipboard/IClipboard.h"
#include "datamodel/actions/CAction.h"
#include "gui/windows/GUIUtilities.h"
#include "gui/windows/Win32Dpi.h"
#include "platform/win32/WinDpi.h"
#include "platform/win32/WinUser.h"

#include <cstdio>
#include <vector>

namespace Velk::Audio::PluginHost {

namespace MenuEntries {
namespace {

// The command of an entry made for one showing of the menu.
class CRunCommand : public Velk::Core::ICommand
{
public:
    explicit CRunCommand(std::function<void()> run) : m_run(std::move(run)) {}
    void Execute() override { m_run(); }

private:
    std::function<void()> m_run;
};

} // namespace

int Add(Velk::GUI::IMenu& menu, const std::string& label, std::function<void()> run, bool enabled)
{
    auto* action = new Velk::DataModel::Objects::CAction(new CRunCommand(std::move(run)), true);
    action->GetWritableInfo().SetName(label.c_str());
    action->SetEnabled(enabled);
    return menu.AddActionItem(action, true, nullptr);
}

CGroupedEntries::CGroupedEntries(Velk::GUI::IMenu& menu, int total, int group)
    : m_parent(menu), m_grouped(total > group), m_group(group), m_current(&menu)
{
}

Velk::GUI::IMenu& CGroupedEntries::MenuFor(int i, const std::string& label)
{
    if (m_grouped && i % m_group == 0) {
        auto* sub = new Velk::GUI::CMenu((label + " ...").c_str());
        m_groupPosition = m_parent.AddSubMenu(sub, true);
        m_current = sub;
    }
    return *m_current;
}

} // namespace MenuEntries

namespace {

using MenuEntries::Add;
using MenuEntries::CGroupedEntries;
using Velk::GUI::IMenu;

constexpr const char* kPluginParamsMapType = "PluginParamsMap";

bool ClipboardHoldsPlugin(bool& withMap)
{
    Velk::System::IClipboard& system = Velk::System::GetSystemClipboard();
    Velk::Serialization::CObjectClipboard clipboard(system);
    const bool plugin = clipboard.CanPasteTyped(IAudioPluginPropertyValue::InterfaceId, nullptr);
    withMap = plugin && clipboard.CanPaste(kPluginParamsMapType, nullptr);
    return plugin;
}

bool IsDPIAware()
{
    const DPI_AWARENESS awareness = GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext());
    return awareness == DPI_AWARENESS_SYSTEM_AWARE || awareness == DPI_AWARENESS_PER_MONITOR_AWARE;
}

std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

void CLoadAudioPluginAction::ShowPluginMenu()
{
    std::unique_ptr<CPluginMenu> menu = BuildPluginMenu();
    if (!menu || !m_widget)
        return;
    m_menuPoint = Velk::GUI::GetMouseScreenPosition();
    // The menu runs under the GUI lock, its choice after it: a choice may
    // destroy the editor's window, whose invoker takes its run lock and
    // then, in its jobs, the GUI lock.
    const HWND owner = m_widget->GetHandle();
    const Velk::Core::C2DPoint physical = Velk::GUI::Win32::GetPhysicalScreenPosition(m_menuPoint);
    MSG message {};
    bool chosen = false;
    {
        if (m_guiLock)
            m_guiLock->Lock();
        TrackPopupMenu(menu->GetMenu().GetHandle(), TPM_RIGHTBUTTON, physical.x, physical.y, 0, owner, nullptr);
        chosen = PeekMessageW(&message, owner, WM_MENUCOMMAND, WM_MENUCOMMAND, PM_REMOVE);
        if (m_guiLock)
            m_guiLock->Unlock();
    }
    if (!chosen)
        return;
    if (message.hwnd == owner)
        Velk::GUI::CMenuBase::OnMenuCommand(reinterpret_cast<HMENU>(message.lParam), int(message.wParam));
    else
        DispatchMessageW(&message);
}

std::unique_ptr<CLoadAudioPluginAction::CPluginMenu> CLoadAudioPluginAction::BuildPluginMenu()
{
    if (!(m_pluginProperty || m_constPluginProperty) || !m_sampleRateParam)
        return nullptr;
    auto result = std::make_unique<CPluginMenu>();
    IMenu& menu = result->GetMenu();
    IAudioPluginPropertyValue* hosted = GetPropertyValue();
    const bool loaded = m_holder && m_holder->GetItem();
    IAudioPlugin* instance = loaded ? m_holder->GetItem() : nullptr;

    // The editor entry, relocation and bypass.
    int bypassPosition = -1;
    if (hosted && m_pluginProperty) {
        const char* first = !loaded ? "More Info" : IsEditorShown() ? "Hide Editor" : "Show Editor";
        Add(menu, first, [this] { ShowEditorOrReport(!IsEditorShown(), true); }, hosted != nullptr);
        if (!loaded) {
            if (dynamic_cast<Velk::Audio::VSTHost::CVSTPluginPropertyValue*>(hosted))
                Add(menu, "Relocate...", [this] { RelocateVSTPlugin(); });
            if (dynamic_cast<Velk::Audio::VST3Host::CVST3PluginPropertyValue*>(hosted))
                Add(menu, "Relocate...", [this] { RelocateVST3Plugin(); });
        }
        bypassPosition = Add(menu, "Bypass", [this] { ToggleBypass(); }, loaded);
    }

    if (loaded) {
        if (hosted) {
            auto* presets = new Velk::GUI::CMenu("Presets");
            bool files = false;
            if (instance->GetPresetLoader()) {
                Add(*presets, "Load Preset...", [this] { LoadPresetFile(); });
                files = true;
            }
            if (instance->GetPresetSaver()) {
                Add(*presets, "Save Preset As...", [this] { SavePresetFile(); });
                files = true;
            }
            const Velk::Audio::Plugin::IPresets* list = instance->GetPresets();
            const int count = list ? std::min(list->GetCount(), kMaxMenuEntries) : 0;
            if (files && count > 0)
                presets->AddSeparator();
            CGroupedEntries groups(*presets, count, kMenuGroupSize);
            for (int i = 0; i < count; ++i) {
                auto* preset = const_cast<Velk::Audio::Plugin::IHostedPreset*>(list->GetAt(i));
                if (!preset)
                    continue;
                const std::string name = preset->GetName() ? preset->GetName() : "";
                // The entry keeps the holder's instance alive only while the menu shows.
                Add(groups.MenuFor(i, name), name, [preset] { preset->Apply(); });
            }
            const int position = menu.AddSubMenu(presets, true);
            menu.EnableItem(position, count > 0 || files);
        }
        if (m_pluginProperty)
            Add(menu, "Cut", [this] { CutPlugin(); });
        if (m_copyPasteEnabled)
            Add(menu, "Copy", [this] { CopyPlugin(); });
        if (m_saveDialogAction) {
            Velk::AppEngine::ICustomAction* save = m_saveDialogAction.get();
            Add(menu, "Save As...", [save] { save->Execute(); });
        }
        if (m_showEditorParam)
            Add(menu, "Center Editor", [this] { CenterEditor(); });
    }

    // Loading.
    if (m_pluginProperty) {
        if (hosted)
            menu.AddSeparator();
        // The preset folder menu, shared by the slots of the same folders: listed again,
        // bound to this slot's chosen-file string while the menu shows.
        Velk::AppEngine::CDirectoryMenuBuilder* builder = m_directoryMenu ? m_directoryMenu->GetItem() : nullptr;
        if (builder && builder->GetMenu()) {
            builder->SetPathString(&m_chosenFileString);
            builder->Refresh();
            IMenu* folder = builder->GetMenu();
            const int position = menu.AddSubMenu(folder, false);
            menu.EnableItem(position, folder->GetItemCount() > 0);
            result->SetCleanup([builder, folder] {
                builder->SetPathString(nullptr);
                folder->Clear(true);
            });
        }
        Add(menu, "Load VST...", [this] { LoadVSTPlugin(); });
        Add(menu, "Load VST3...", [this] { LoadVST3Plugin(); });
        if (m_copyPasteEnabled) {
            bool withMap = false;
            const bool canPaste = ClipboardHoldsPlugin(withMap);
            Add(menu, "Paste", [this] { PastePlugin(); }, canPaste);
            if (m_paramMappingProperty)
                Add(menu, "Paste with Map", [this] { PastePluginWithMap(); }, withMap);
        }
        if (hosted)
            Add(menu, "Remove Plug-in", [this] { RemovePlugin(); });
    }
    menu.AddSeparator();

    if (loaded) {
        Velk::Audio::Plugin::IAudioProcessor* processor = instance->GetProcessor();
        // "Params Map".
        if (m_paramMappingProperty && m_mappingIndex != -1 && hosted) {
            const Velk::Audio::Plugin::IPluginParams* params = processor ? processor->GetParams() : nullptr;
            const int count = params ? params->GetCount() : 0;
            std::vector<int> controlOf(size_t(count), -1);
            bool anyAssigned = false;
            if (const auto* table = dynamic_cast<const CParamsMappingTable*>(&m_paramMappingProperty->GetValue())) {
                const auto& entries = table->GetMap();
                for (size_t c = 0; c < entries.size(); ++c)
                    for (const auto& item : entries[c].entries)
                        if (item.pluginPropIndex == m_mappingIndex && item.paramIndex >= 0 &&
                            item.paramIndex < count && controlOf[size_t(item.paramIndex)] < 0) {
                            controlOf[size_t(item.paramIndex)] = int(c);
                            anyAssigned = true;
                        }
            }
            auto* map = new Velk::GUI::CMenu("Params Map");
            Add(*map, "Map All Params", [this] { MapAllParams(); });
            const int learn = Add(*map, m_learningFlag ? "Learn Mode (On)" : "Learn Mode (Off)",
                                  [this] { ToggleLearnMode(); });
            map->SetItemChecked(learn, m_learningFlag);
            Add(*map, "Reset All Assignments", [this] { ToggleParamAssignmentCommand(-1); });
            map->AddSeparator();
            const int listed = std::min(count, kMaxMenuEntries);
            CGroupedEntries groups(*map, listed, kMenuGroupSize);
            for (int i = 0; i < listed; ++i) {
                const Velk::Audio::Plugin::IPluginParam* param = params->GetAt(i);
                std::string label = param ? param->GetInfo().GetName() : "";
                const int c = controlOf[size_t(i)];
                if (c >= 0) {
                    IParam* control = size_t(c) < m_mappingParams.size() ? m_mappingParams[size_t(c)] : nullptr;
                    if (control)
                        label += std::string(" (") + control->GetInfo().GetName() + ")";
                    else
                        label += " (Assign # " + std::to_string(c) + ")";
                }
                IMenu& target = groups.MenuFor(i, label);
                const int position = Add(target, label, [this, i] { ToggleParamAssignmentCommand(i); });
                if (c >= 0) {
                    target.SetItemChecked(position, true);
                    if (groups.GroupPosition() >= 0)
                        map->SetItemChecked(groups.GroupPosition(), true);
                }
            }
            if (count > kMaxMenuEntries) {
                const int position = map->AddTextItem("More Params Available... Use learn!", nullptr);
                map->EnableItem(position, false);
            }
            const int position = menu.AddSubMenu(map, true);
            menu.EnableItem(position, count > 0);
            menu.SetItemChecked(position, anyAssigned);
        }
        // "MIDI Input" and "MIDI Output".
        if (m_midiRoutingProperty && m_mappingIndex != -1) {
            const int inputs = int(m_midiInputPorts.size());
            const int outputs = int(m_midiOutputPorts.size());
            std::vector<bool> inputUsed(size_t(inputs), false), outputUsed(size_t(outputs), false);
            std::vector<std::vector<bool>> channels(size_t(inputs), std::vector<bool>(17, false));
            bool anyInput = false;
            if (const auto* table = dynamic_cast<const CMIDIRoutingTable*>(&m_midiRoutingProperty->GetValue())) {
                for (const auto& connection : table->GetConnections()) {
                    if (connection.destinationType == 1 && connection.destinationIndex == m_mappingIndex) {
                        anyInput = true;
                        if (connection.sourceIndex >= 0 && connection.sourceIndex < inputs) {
                            inputUsed[size_t(connection.sourceIndex)] = true;
                            if (connection.channel >= 0 && connection.channel <= 16)
                                channels[size_t(connection.sourceIndex)][size_t(connection.channel)] = true;
                        }
                    }
                    if (connection.sourceType == 1 && connection.sourceIndex == m_mappingIndex &&
                        connection.destinationIndex >= 0 && connection.destinationIndex < outputs)
                        outputUsed[size_t(connection.destinationIndex)] = true;
                }
            }
            auto countUsed = [](const std::vector<bool>& used) {
                int n = 0;
                for (bool u : used)
                    n += u ? 1 : 0;
                return n;
            };
            if (inputs > 0) {
                auto* in = new Velk::GUI::CMenu("MIDI Input");
                const int used = countUsed(inputUsed);
                in->SetItemChecked(Add(*in, "None", [this] { RemoveMIDIInput({-1, 0}); }), used == 0);
                in->SetItemChecked(Add(*in, "All Inputs", [this] { AddMIDIInput({-1, 0}); }), used == inputs);
                in->AddSeparator();
                for (int p = 0; p < inputs; ++p) {
                    auto* port = new Velk::GUI::CMenu(m_midiInputPorts[size_t(p)].GetString());
                    port->SetItemChecked(Add(*port, "None", [this, p] { RemoveMIDIInput({p, 0}); }),
                                         !inputUsed[size_t(p)]);
                    port->SetItemChecked(Add(*port, "All Channels", [this, p] { AddMIDIInput({p, 0}); }),
                                         channels[size_t(p)][0]);
                    port->AddSeparator();
                    for (int channel = 1; channel <= 16; ++channel) {
                        char label[32];
                        std::snprintf(label, sizeof label, "Channel %d", channel);
                        const bool marked = channels[size_t(p)][size_t(channel)];
                        const int position = Add(*port, label, [this, p, channel, marked] {
                            if (marked)
                                RemoveMIDIInput({p, channel});
                            else
                                AddMIDIInput({p, channel});
                        });
                        port->SetItemChecked(position, marked);
                    }
                    in->SetItemChecked(in->AddSubMenu(port, true), inputUsed[size_t(p)]);
                }
                menu.SetItemChecked(menu.AddSubMenu(in, true), anyInput);
            }
            if (outputs > 0) {
                auto* out = new Velk::GUI::CMenu("MIDI Output");
                const int used = countUsed(outputUsed);
                out->SetItemChecked(Add(*out, "None", [this] { RemoveMIDIOutput(-1); }), used == 0);
                out->SetItemChecked(Add(*out, "All Outputs", [this] { AddMIDIOutput(-1); }), used == outputs);
                out->AddSeparator();
                for (int p = 0; p < outputs; ++p) {
                    const bool isUsed = outputUsed[size_t(p)];
                    const int position = Add(*out, m_midiOutputPorts[size_t(p)].GetString(), [this, p, isUsed] {
                        if (isUsed)
                            RemoveMIDIOutput(p);
                        else
                            AddMIDIOutput(p);
                    });
                    out->SetItemChecked(position, isUsed);
                }
                menu.SetItemChecked(menu.AddSubMenu(out, true), used > 0);
            }
        }
        if (m_pluginProperty)
            Add(menu, "Audio I/O...", [this] { EditAudioIO(); });
        // "Oversampling".
        if (hosted) {
            const double rate = m_sampleRateParam->GetValue();
            const double ratio = hosted->GetOversamplingRatio();
            const int32_t quality = hosted->GetOversamplingQuality();
            auto* over = new Velk::GUI::CMenu("Oversampling");
            const struct
            {
                const char* format;
                double ratio;
            } ratios[] = {{"None (%.0f Hz)", 1}, {"2x (%.0f Hz)", 2}, {"4x (%.0f Hz)", 4}, {"8x (%.0f Hz)", 8},
                          {"16x (%.0f Hz)", 16}};
            for (const auto& r : ratios) {
                const double value = r.ratio;
                over->SetItemChecked(
                    Add(*over, Format(r.format, rate * value), [this, value] { SetOversamplingRatio(value); }),
                    ratio == value);
            }
            over->AddSeparator();
            const char* qualities[] = {"Fast Oversampling", "Normal Quality", "Best Quality"};
            for (int32_t q = 0; q < 3; ++q)
                over->SetItemChecked(Add(*over, qualities[q], [this, q] { SetOversamplingQuality(q); }), quality == q);
            menu.SetItemChecked(menu.AddSubMenu(over, true), ratio != 1.0);
        }
        if (auto* options = dynamic_cast<Velk::Audio::Plugin::IAudioProcessingOptions*>(hosted))
            menu.SetItemChecked(Add(menu, "Suspend On Silence", [this] { ToggleInfiniteTail(); }),
                                !options->GetInfiniteTail());
        menu.AddSeparator();
        if (bypassPosition >= 0 && processor)
            menu.SetItemChecked(bypassPosition, processor->IsBypassed());
        if (m_nameString && m_customNameString)
            Add(menu, "Rename...", [this] { RenamePlugin(); });
        if (m_colorParams[0] && m_colorParams[1] && m_colorParams[2])
            Add(menu, "Select Color...", [this] { SelectColor(); });
    }

    menu.SetItemChecked(Add(menu, "Track Undo", [this] { ToggleUndoTracking(); }), IsUndoTracked());

    // Not offered for an editor that draws into a real X window: nothing
    // can stretch it, and it follows the display's scale by itself.
    if (loaded && m_pluginProperty && IsDPIAware() && CPluginEditorWindow::CanAutoScale(GetOwnEditorToShow(*instance)))
        if (auto* scaling = dynamic_cast<IPluginEditorScaling*>(hosted)) {
            menu.AddSeparator();
            menu.SetItemChecked(Add(menu, "Auto Scale Plugin Window", [this] { ToggleAutoScaleEditor(); }),
                                scaling->GetAutoScaleEditor());
        }
    return result;
}

} // namespace Velk::Audio::PluginHost

