// The load-plug-in action's names and load reports, its editor window and
// the preset folder menu it shares with actions described alike.
#include "audio/pluginhost/gui/CLoadAudioPluginAction.h"

#include "appengine/actions/CLoadObjectAction.h"
#include "appengine/actions/GUIActionFactories.h"
#include "appengine/skinui/CDirectoryMenuBuilder.h"
#include "audio/dsp/info/CFilterProductInfo.h"
#include "audio/pluginhost/core/CAudioPluginPropertyValue.h"
#include "audio/pluginhost/core/CAudioPluginWrapper.h"
#include "core/system/HeldLocks.h"
#include "core/utilities/StringFunctions.h"
#include "audio/pluginhost/gui/CGenericPluginEditor.h"
#include "audio/pluginhost/gui/CPluginEditorWindow.h"
#include "audio/pluginhost/vst2/CVSTPluginPropertyValue.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/containers/IConstValueIterator.h"
#include "datamodel/values/CCustomPropertyLoading.h"
#include "gui/windows/CenterWindow.h"
#include "gui/windows/GUIUtilities.h"
#include "gui/windows/Menus.h"
#include "gui/windows/Win32Dpi.h"
#include "platform/win32/WinDpi.h"
#include "platform/x11/X11Presenter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Velk::Audio::PluginHost {

namespace {

// The area two rectangles share.
long long Overlap(const RECT& a, const RECT& b)
{
    const long long w = std::max(0L, long(std::min(a.right, b.right) - std::max(a.left, b.left)));
    const long long h = std::max(0L, long(std::min(a.bottom, b.bottom) - std::max(a.top, b.top)));
    return w * h;
}

// A fresh editor goes beside its owner's window (right, else left, else
// below), so that it covers neither the slot nor its menu. One larger than
// the room on every side goes where on the screen it covers the least of the
// owner (flush with the screen's bottom first: the slot's line, which opens
// its menu, is at its top); when it
// would cover all of the owner wherever it stands on the screen, it stands
// beside the owner on the side with the most room, its far part past the
// screen's edge: the slot's menu stays in reach ("Center Editor" brings the
// editor onto the screen wherever that leaves the menu's place uncovered).
void PlaceBesideOwner(HWND editor, HWND owner)
{
    RECT self {}, over {};
    HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    if (!editor || !top || !GetWindowRect(editor, &self) || !GetWindowRect(top, &over)) {
        Velk::GUI::Win32::CenterWindow(editor, owner);
        return;
    }
    const int width = self.right - self.left, height = self.bottom - self.top;
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), topEdge = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int right = left + GetSystemMetrics(SM_CXVIRTUALSCREEN), bottom = topEdge + GetSystemMetrics(SM_CYVIRTUALSCREEN);
    constexpr int kGap = 8;
    const int y = std::clamp<int>(over.top, topEdge, std::max(topEdge, bottom - height));
    const int x = std::clamp<int>(over.left, left, std::max(left, right - width));
    const auto move = [&](POINT at) { SetWindowPos(editor, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); };
    const POINT candidates[] = {{over.right + kGap, y}, {over.left - kGap - width, y}, {x, over.bottom + kGap}};
    for (const POINT& at : candidates)
        if (at.x >= left && at.y >= topEdge && at.x + width <= right && at.y + height <= bottom) {
            move(at);
            return;
        }
    if (width > right - left || height > bottom - topEdge) {
        // Larger than the screen itself: centred, as the frame's own rule keeps it.
        Velk::GUI::Win32::CenterWindow(editor, owner);
        return;
    }
    // On the screen: flush with its bottom, right, left or top edge.
    const RECT& slot = over;
    const POINT onScreen[] = {{x, bottom - height}, {right - width, y}, {left, y}, {x, topEdge}};
    const POINT* best = nullptr;
    long long least = 0;
    for (const POINT& at : onScreen) {
        const long long covered = Overlap(RECT{at.x, at.y, at.x + width, at.y + height}, slot);
        if (!best || covered < least) {
            best = &at;
            least = covered;
        }
    }
    const long long whole = Overlap(slot, slot);
    if (best && least < whole) {
        move(*best);
        return;
    }
    // Beside the owner on its roomiest side, past the screen's edge.
    const int roomRight = right - int(over.right), roomLeft = int(over.left) - left, roomBelow = bottom - int(over.bottom);
    if (roomBelow >= roomRight && roomBelow >= roomLeft)
        move(POINT{x, over.bottom + kGap});
    else if (roomRight >= roomLeft)
        move(POINT{over.right + kGap, y});
    else
        move(POINT{over.left - kGap - width, y});
}

// "Center Editor" is chosen from the slot's menu, opened by a click at
// `point`: a centred editor that covers that point moves the least way
// (right, left, down or up) that leaves it uncovered and keeps the editor on
// its monitor's work area; with no such way it stands as a fresh editor does,
// beside the owner or where it covers the least of it. The menu stays in
// reach where the user opened it.
void KeepPointUncovered(HWND editor, HWND owner, POINT point)
{
    RECT self {};
    if (!editor || !GetWindowRect(editor, &self))
        return;
    // Room for the frame a window manager puts around the editor (its title
    // bar above it) as well.
    const int gap = 8 + GetSystemMetricsForDpi(SM_CYCAPTION, GetDpiForWindow(editor));
    if (point.x < self.left - gap || point.x >= self.right + gap || point.y < self.top - gap ||
        point.y >= self.bottom + gap)
        return;
    MONITORINFO monitor {sizeof(MONITORINFO), {}, {}, 0};
    GetMonitorInfoW(MonitorFromWindow(owner && IsWindow(owner) ? owner : editor, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT area = monitor.rcWork;
    const int width = self.right - self.left, height = self.bottom - self.top;
    const POINT ways[] = {{point.x + gap, self.top}, {point.x - gap - width, self.top},
                          {self.left, point.y + gap}, {self.left, point.y - gap - height}};
    const POINT* best = nullptr;
    long long shortest = 0;
    for (const POINT& at : ways) {
        if (at.x < area.left || at.y < area.top || at.x + width > area.right || at.y + height > area.bottom)
            continue;
        const long long distance = std::llabs(at.x - self.left) + std::llabs(at.y - self.top);
        if (!best || distance < shortest) {
            best = &at;
            shortest = distance;
        }
    }
    if (best)
        SetWindowPos(editor, nullptr, best->x, best->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    else
        PlaceBesideOwner(editor, owner);
}

} // namespace

namespace {

constexpr int32_t kNoPositionInt = 9999999;

// A position parameter's value rounded half away from zero, kept inside the
// int range (stored states come from anyone).
int32_t RoundPosition(double value)
{
    if (!std::isfinite(value))
        return kNoPositionInt;
    value = std::clamp(value, double(INT32_MIN / 2), double(INT32_MAX / 2));
    return Near(value);
}

// The folder menus that actions described alike share, by key.
struct SDirectoryMenus
{
    Velk::System::TMutex<Velk::System::ELockKind::PluginHosting> mutex;
    std::unordered_map<std::string, Velk::Core::IRefCountItem<Velk::AppEngine::CDirectoryMenuBuilder*>*> menus;
};

SDirectoryMenus& DirectoryMenus()
{
    static SDirectoryMenus menus;
    return menus;
}

// The shared folder menu: owns the menu and its builder; counted like any
// reference-counted item (1 after creation: the registry's).
class CSharedDirectoryMenu : public Velk::Core::IRefCountItem<Velk::AppEngine::CDirectoryMenuBuilder*>
{
public:
    CSharedDirectoryMenu() : m_menu("Select"), m_builder(&m_menu) {}
    int32_t AddRef() override { return ++m_count; }
    int32_t Release() override
    {
        const int32_t count = --m_count;
        if (count == 0)
            delete this;
        return count;
    }
    int32_t GetRefCount() const override { return m_count; }
    Velk::AppEngine::CDirectoryMenuBuilder* GetItem() const override
    {
        return const_cast<Velk::AppEngine::CDirectoryMenuBuilder*>(&m_builder);
    }

private:
    ~CSharedDirectoryMenu() override { m_builder.Disconnect(); }

    Velk::GUI::CMenu m_menu;
    Velk::AppEngine::CDirectoryMenuBuilder m_builder;
    int32_t m_count = 1;
};

std::string Attribute(const Velk::Containers::IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    return value ? value : "";
}

// "file_types" with its separators and blanks made uniform.
std::string NormalizedFileTypes(const std::string& types)
{
    std::string out;
    for (char c : types)
        if (c != ' ' && c != '\t')
            out += c == ',' ? ';' : char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

// ---------------------------------------------------------------------------
// Names and reports

void CLoadAudioPluginAction::OnCustomNameChanged()
{
    UpdateNames();
}

void CLoadAudioPluginAction::UpdateNames()
{
    if (!m_nameString)
        return;
    if (IAudioPlugin* plugin = GetPluginInstance()) {
        std::string name = Velk::CoreUtilities::NonNull(plugin->GetProductInfo().GetName());
        std::string title = m_displayPrefix.GetString();
        const char* custom = m_customNameString ? m_customNameString->GetValue() : nullptr;
        if (custom && *custom) {
            title += custom;
            title += " / ";
            name = custom;
        }
        m_nameString->SetValue(name.c_str());
        if (m_editorWindow)
            m_editorWindow->SetTitlePrefix(title.c_str());
    } else if (GetPropertyValue()) {
        m_nameString->SetValue(IsValueLoading() ? "Loading..." : "Plug-In Missing!");
    } else {
        m_nameString->SetValue(m_noPluginString.GetString());
    }
}

std::string CLoadAudioPluginAction::GetLoadReportText(std::string& caption) const
{
    IAudioPluginPropertyValue* value = GetPropertyValue();
    if (!value)
        return {};
    const std::string name = value->GetPluginName().GetString();
    caption = "Error Loading " + name;
    // The platform words name this build: a 64-bit Linux module.
    const std::string platform = std::to_string(sizeof(void*) * 8) + "-bit Linux ";
    if (auto* vst = dynamic_cast<VSTHost::CVSTPluginPropertyValue*>(value))
        return "Could not load the following plug-in:\n" + vst->GetPath() +
               "\n\nPlease check that your VST plug-in is properly installed and " + platform +
               "compatible.\n\nYou may also want to verify your VST plug-ins directory in the preferences.";
    return "Could not load the following plug-in:\n" + name + "\n\nPlease check that your plug-in is properly installed and " +
           platform + "compatible.\n";
}

void CLoadAudioPluginAction::ShowEditorOrReport(bool show, bool updateParameter)
{
    ShowOrHideEditor(show, updateParameter);
    if (IsValueLoading() || GetPluginInstance() || !GetPropertyValue() || !m_widget)
        return;
    std::string caption;
    const std::string text = GetLoadReportText(caption);
    Velk::GUI::ShowInfoMessage(CAudioPluginPropertyValue::GetModalOwner(m_widget), text.c_str(), caption.c_str());
}

void CLoadAudioPluginAction::OnValueLoaded()
{
    if (m_editorWindow && m_editorWindow->IsShown())
        return;
    ShowEditorOrReport(true, true);
}

// ---------------------------------------------------------------------------
// Editor window

bool CLoadAudioPluginAction::IsEditorShown() const
{
    if (m_showEditorParam)
        return m_showEditorParam->GetValue() != 0.0;
    return m_editorWindow && m_editorWindow->IsShown();
}

bool CLoadAudioPluginAction::IsPositionSet() const
{
    if (!m_editorHPositionParam || RoundPosition(m_editorHPositionParam->GetValue()) == kNoPositionInt)
        return false;
    return !m_editorVPositionParam || RoundPosition(m_editorVPositionParam->GetValue()) != kNoPositionInt;
}

void CLoadAudioPluginAction::ApplyAlwaysOnTop()
{
    if (!m_editorWindow || !m_editorWindow->GetHandle())
        return;
    const bool topmost = m_alwaysOnTopParam && m_alwaysOnTopParam->GetValue() != 0.0;
    SetWindowPos(m_editorWindow->GetHandle(), topmost ? HWND_TOPMOST : HWND_TOP, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool CLoadAudioPluginAction::ShowEditor()
{
    IAudioPlugin* plugin = GetPluginInstance();
    if (!plugin)
        return false;
    if (!m_editorWindow) {
        m_editorWindow = std::make_unique<CPluginEditorWindow>(m_widget);
        m_editorWindow->GetClosedByUserEvent()->AddListener(&m_editorClosedCommand);
        m_editorWindow->GetMovedEvent()->AddListener(&m_editorMovedCommand);
        m_editorWindow->SetTitlePrefix(m_displayPrefix.GetString());
    }
    m_editorWindow->Show(false);
    bool autoScale = false;
    if (IAudioPluginPropertyValue* value = GetPropertyValue())
        if (auto* scaling = static_cast<IPluginEditorScaling*>(value->GetInterface(IPluginEditorScaling::InterfaceId)))
            autoScale = scaling->GetAutoScaleEditor();
    Velk::Audio::Plugin::IPluginEditor* editor = GetOwnEditorToShow(*plugin);
    if (!editor)
        editor = GetGenericEditor(*plugin);
    m_editorWindow->GetMovedEvent()->RemoveListener(&m_editorMovedCommand);
    m_editorWindow->OpenEditor(editor, &plugin->GetProductInfo(), m_widget, autoScale);
    bool failed = false;
    if (editor && editor == plugin->GetEditor() && m_editorWindow->HasEditorOpenFailed()) {
        // The plug-in's own editor refused its window: the generic one, if
        // any, takes its place for this plug-in.
        failed = true;
        editor = GetGenericEditor(*plugin);
        m_ownEditorFailed = editor != nullptr;
        m_editorWindow->OpenEditor(editor, &plugin->GetProductInfo(), m_widget, autoScale);
    }
    m_editorWindow->GetMovedEvent()->AddListener(&m_editorMovedCommand);
    if (failed && !editor) {
        m_editorWindow->Show(false);
        if (m_showEditorParam) {
            m_followShowEditor = false;
            SetParamInCapture(m_showEditorParam, 0.0);
            m_followShowEditor = true;
        }
        ReportEditorOpenFailure(*plugin, false);
        return false;
    }
    ApplyAlwaysOnTop();
    PlaceEditor();
    const char* custom = m_customNameString ? m_customNameString->GetValue() : nullptr;
    if (custom && *custom) {
        std::string prefix = m_displayPrefix.GetString();
        prefix += custom;
        prefix += " / ";
        m_editorWindow->SetTitlePrefix(prefix.c_str());
    }
    m_editorWindow->Show(IsAlive());
    if (failed)
        ReportEditorOpenFailure(*plugin, true);
    return true;
}

Velk::Audio::Plugin::IPluginEditor* CLoadAudioPluginAction::GetOwnEditorToShow(IAudioPlugin& plugin) const
{
    Velk::Audio::Plugin::IPluginEditor* editor = m_ownEditorFailed ? nullptr : plugin.GetEditor();
    // A foreign Linux editor draws only into a real X window: without a
    // display presenter it counts as absent.
    if (auto* foreign = dynamic_cast<IForeignPluginEditor*>(editor))
        if (foreign->IsForeign() && !Velk::Platform::X11::IsConnected())
            return nullptr;
    return editor;
}

Velk::Audio::Plugin::IPluginEditor* CLoadAudioPluginAction::GetGenericEditor(IAudioPlugin& plugin)
{
    if (m_genericEditorSkinPath.IsEmpty())
        return nullptr;
    if (!m_genericEditor) {
        const double scale = m_zoomParam ? m_zoomParam->GetValue() * 0.01 : 1.0;
        m_genericEditor = std::make_unique<CGenericPluginEditor>(&plugin, scale);
        m_genericEditor->LoadSkin(m_genericEditorSkinPath.GetString());
    }
    return m_genericEditor->GetEditor();
}

void CLoadAudioPluginAction::ReportEditorOpenFailure(IAudioPlugin& plugin, bool genericShown)
{
    const char* name = plugin.GetProductInfo().GetName();
    std::string text = "The editor of the following plug-in could not be opened:\n";
    text += name && *name ? name : "Plug-In";
    if (genericShown)
        text += "\n\nThe generic editor is shown instead.";
    Velk::GUI::ShowErrorMessage(CAudioPluginPropertyValue::GetModalOwner(m_widget), text.c_str(),
                                "Error Opening the Plug-In Editor");
}

void CLoadAudioPluginAction::ShowOrHideEditor(bool show, bool updateParameter)
{
    const bool loaded = GetPluginInstance() != nullptr;
    bool shown = show && loaded;
    if (loaded) {
        if (show && m_widget)
            shown = ShowEditor();
        else if (m_editorWindow)
            m_editorWindow->Show(false);
    }
    if (m_showEditorParam && updateParameter) {
        m_followShowEditor = false;
        SetParamInCapture(m_showEditorParam, shown ? 1.0 : 0.0);
        m_followShowEditor = true;
    }
}

void CLoadAudioPluginAction::PlaceEditor()
{
    if (!m_editorWindow || !IsAlive())
        return;
    const Velk::Core::C2DPoint current = m_editorWindow->GetPosition();
    int32_t x = current.x;
    int32_t y = current.y;
    if (m_editorHPositionParam)
        x = RoundPosition(m_editorHPositionParam->GetValue());
    if (m_editorVPositionParam)
        y = RoundPosition(m_editorVPositionParam->GetValue());
    if (IsPositionSet()) {
        Velk::Core::C2DSize size;
        m_editorWindow->GetSize(size);
        int32_t width = int32_t(size.width);
        int32_t height = int32_t(size.height);
        Velk::GUI::FitPositionInDesktop(x, y, width, height);
    }
    if (x == current.x && y == current.y)
        return;
    m_editorWindow->GetMovedEvent()->RemoveListener(&m_editorMovedCommand);
    if (x == kNoPositionInt || y == kNoPositionInt)
        PlaceBesideOwner(m_editorWindow->GetHandle(), m_widget ? m_widget->GetOwnerHandle() : nullptr);
    else
        m_editorWindow->SetPosition(Velk::Core::C2DPoint(x, y));
    m_editorWindow->GetMovedEvent()->AddListener(&m_editorMovedCommand);
}

void CLoadAudioPluginAction::CenterEditor()
{
    if ((!m_editorWindow || !m_editorWindow->IsShown()) && !ShowEditor())
        return;
    if (!m_editorWindow)
        return;
    const HWND owner = m_widget ? m_widget->GetOwnerHandle() : nullptr;
    Velk::GUI::Win32::CenterWindow(m_editorWindow->GetHandle(), owner);
    // The menu's point is logical, the window's place physical.
    const Velk::Core::C2DPoint menuPoint = Velk::GUI::Win32::GetPhysicalScreenPosition(m_menuPoint);
    KeepPointUncovered(m_editorWindow->GetHandle(), owner, POINT {LONG(menuPoint.x), LONG(menuPoint.y)});
    ApplyAlwaysOnTop();
}

void CLoadAudioPluginAction::CloseEditorWindow()
{
    if (!m_editorWindow)
        return;
    m_editorWindow->GetClosedByUserEvent()->RemoveListener(&m_editorClosedCommand);
    m_editorWindow->GetMovedEvent()->RemoveListener(&m_editorMovedCommand);
    m_editorWindow->SetEditor(nullptr, nullptr, nullptr, false);
    if (m_editorWindow->IsCreated())
        m_editorWindow->DestroySystemObject();
    m_editorWindow.reset();
}

void CLoadAudioPluginAction::OnEditorMoved()
{
    if (!m_editorWindow)
        return;
    const Velk::Core::C2DPoint position = m_editorWindow->GetPosition();
    m_ignorePositionChanges = true;
    SetParamInCapture(m_editorHPositionParam, double(position.x));
    SetParamInCapture(m_editorVPositionParam, double(position.y));
    m_ignorePositionChanges = false;
}

void CLoadAudioPluginAction::OnEditorPositionChanged()
{
    if (!m_ignorePositionChanges)
        PlaceEditor();
}

void CLoadAudioPluginAction::OnEditorClosed()
{
    if (!m_showEditorParam)
        return;
    if (m_guiLock)
        m_guiLock->Lock();
    m_followShowEditor = false;
    SetParamInCapture(m_showEditorParam, 0.0);
    m_followShowEditor = true;
    if (m_guiLock)
        m_guiLock->Unlock();
}

void CLoadAudioPluginAction::OnShowEditorParamChanged()
{
    if (!m_followShowEditor || !GetPluginInstance())
        return;
    if (m_showEditorParam->GetValue() != 0.0) {
        if (m_widget)
            ShowEditor();
    } else if (m_editorWindow) {
        m_editorWindow->Show(false);
    }
}

void CLoadAudioPluginAction::OnAliveChanged()
{
    const bool alive = IsAlive();
    if (m_editorWindow && alive) {
        PlaceEditor();
        const bool hidden = m_showEditorParam && m_followShowEditor && m_showEditorParam->GetValue() == 0.0;
        m_editorWindow->Show(!hidden);
    }
    for (auto& mirror : m_mappedParams)
        mirror->SetEnabled(alive);
    if (alive && m_mappingPending) {
        m_mappingPending = false;
        ApplyParamMapping();
    }
}

void CLoadAudioPluginAction::OnWidgetWindowChanged()
{
    if (!m_widget)
        return;
    const bool windowVisible = m_editorWindow && m_editorWindow->IsShown();
    if (IsEditorShown() && !windowVisible) {
        ShowOrHideEditor(true, true);
        return;
    }
    if (!windowVisible)
        return;
    if (HWND owner = m_widget->GetOwnerHandle()) {
        m_editorWindow->GetMovedEvent()->RemoveListener(&m_editorMovedCommand);
        m_editorWindow->SetOwnerHandle(owner);
        ApplyAlwaysOnTop();
        m_editorWindow->GetMovedEvent()->AddListener(&m_editorMovedCommand);
        PlaceEditor();
        m_editorWindow->Show(IsAlive());
    }
}

void CLoadAudioPluginAction::OnWidgetShownChanged()
{
    if (!m_widget)
        return;
    const bool shown = m_widget->IsShown();
    if (shown == m_widgetShown)
        return;
    m_widgetShown = shown;
    if (shown)
        OnWidgetShown();
    else
        OnWidgetHidden();
}

void CLoadAudioPluginAction::OnWidgetShown()
{
    if (m_editorWindow && m_widget && IsEditorShown())
        ShowEditor();
}

void CLoadAudioPluginAction::OnWidgetHidden()
{
    if (m_editorWindow)
        m_editorWindow->Show(false);
}

// ---------------------------------------------------------------------------
// Preset folder menu and its load and save actions

void CLoadAudioPluginAction::CreateLoadSaveActions(const Velk::Containers::IConstNamedAttributes& attributes)
{
    Velk::Containers::CNamedAttributes stripped;
    constexpr const char* kPrefix = "load_save_";
    const size_t prefixLength = std::strlen(kPrefix);
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> names(attributes.GetNames());
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> values(attributes.GetValues());
    if (names && values) {
        for (names->Start(), values->Start(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next()) {
            const char* name = names->GetValue();
            if (name && std::strncmp(name, kPrefix, prefixLength) == 0 && name[prefixLength])
                stripped.SetValue(name + prefixLength, values->GetValue());
        }
    }
    std::unique_ptr<Velk::AppEngine::ICustomActionFactory> saveFactory(
        Velk::AppEngine::GUIActions::CreateObjectSaveDialogActionFactory());
    std::unique_ptr<Velk::AppEngine::ICustomActionFactory> loadFactory(
        Velk::AppEngine::GUIActions::CreateLoadObjectActionFactory());
    if (saveFactory)
        m_saveDialogAction.reset(saveFactory->CreateAction(stripped));
    if (loadFactory)
        m_loadAction.reset(loadFactory->CreateAction(stripped));

    m_directoryMenuKey = "directories=[" + Attribute(stripped, "directories") + "]-filetypes=[" +
                         NormalizedFileTypes(Attribute(stripped, "file_types")) + "]-root_path=[" +
                         Attribute(stripped, "root_path") + "]";
    SDirectoryMenus& shared = DirectoryMenus();
    std::lock_guard lock(shared.mutex);
    auto found = shared.menus.find(m_directoryMenuKey);
    if (found != shared.menus.end()) {
        m_directoryMenu = found->second;
        m_directoryMenu->AddRef();
        return;
    }
    auto* holder = new CSharedDirectoryMenu();
    holder->GetItem()->ReadAttributes(stripped);
    shared.menus[m_directoryMenuKey] = holder;
    m_directoryMenu = holder;
    m_directoryMenu->AddRef();
}

Velk::AppEngine::CDirectoryMenuBuilder* CLoadAudioPluginAction::GetDirectoryMenu() const
{
    return m_directoryMenu ? m_directoryMenu->GetItem() : nullptr;
}

void CLoadAudioPluginAction::ReleaseSharedDirectoryMenu(const std::string& key)
{
    SDirectoryMenus& shared = DirectoryMenus();
    std::lock_guard lock(shared.mutex);
    auto found = shared.menus.find(key);
    if (found == shared.menus.end())
        return;
    Velk::Core::IRefCountItem<Velk::AppEngine::CDirectoryMenuBuilder*>* holder = found->second;
    shared.menus.erase(found);
    holder->Release();
}

void CLoadAudioPluginAction::OnFileChosen()
{
    const char* path = m_chosenFileString.GetValue();
    if (!path || !*path || !GetDirectoryMenu())
        return;
    auto* load = dynamic_cast<Velk::AppEngine::GUIActions::CLoadObjectAction*>(m_loadAction.get());
    if (!load)
        return;
    load->SetFilePath(path);
    load->Execute();
    // A slot file brings its own plug-in: the old assignments and bypass no
    // longer apply to it.
    ToggleParamAssignmentInProperty(-1);
    if (m_bypassParam && IsAlive())
        SetParamInCapture(m_bypassParam, 0.0);
    const bool pending = m_delayLoadHandler && m_delayLoadHandler->IsRegistered();
    if (!pending && !(m_editorWindow && m_editorWindow->IsVisible()))
        ShowEditorOrReport(true, true);
}

} // namespace Velk::Audio::PluginHost
