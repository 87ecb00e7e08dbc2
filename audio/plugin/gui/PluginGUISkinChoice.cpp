// Which skin the window shows: the current skin with its fall-backs, the
// skin file dialog, the installed skins, and the GUI state that the plug-in
// state and presets carry.
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"

#include "appengine/state/CModelState.h"
#include "audio/plugin/core/IAudioPluginDataPath.h"
#include "audio/plugin/core/IAudioPluginDefaultSettings.h"
#include "audio/plugin/core/PluginFiles.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/attributes/INamedAttributes.h"
#include "core/files/CFilePath.h"
#include "core/files/FileSystem.h"
#include "core/serialization/CMemDataObject.h"
#include "core/serialization/IHistoryManager.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"
#include "core/serialization/IMessageLog.h"
#include "gui/dialogs/CFileDialog.h"
#include "platform/win32/WinUser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>

namespace Velk::Audio::Plugin {

namespace {

constexpr const char* kFactoryPrefix = "%FACTORY_SKINS_PATH%/";
constexpr const char* kUserPrefix = "%USER_SKINS_PATH%/";
constexpr const char* kLoadFailedText = "Could not load skin. Please choose a valid skin file or cancel to load default.";
constexpr const char* kChosenFailedText = "Could not load skin. Please choose a valid skin file or cancel.";
constexpr const char* kFactoryFailedText = "Could not load factory default skin. Please reinstall the software.";

void ShowError(HWND owner, const char* text)
{
    std::u16string wide;
    for (const char* c = text; *c; ++c)
        wide += char16_t(static_cast<unsigned char>(*c));
    MessageBoxW(owner, reinterpret_cast<const WCHAR*>(wide.c_str()), reinterpret_cast<const WCHAR*>(u"Error"),
                MB_OK | MB_ICONERROR);
}

bool IsFile(const std::string& path)
{
    return !path.empty() && Velk::System::PathExists(path.c_str()) && !Velk::System::IsDirectory(path.c_str());
}

// Replaces every occurrence; true when there was one.
bool ReplaceAll(std::string& text, const std::string& what, const std::string& with)
{
    if (what.empty())
        return false;
    bool replaced = false;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
        replaced = true;
    }
    return replaced;
}

// True when `path` (normalised) lies below `folder`.
bool IsInside(const std::string& path, const char* folder)
{
    if (!folder || !*folder)
        return false;
    std::string base = NormalisedPath(folder);
    if (base.empty())
        return false;
    if (base.back() != '/')
        base += '/';
    return path.size() > base.size() && path.compare(0, base.size(), base) == 0;
}

// The skins folders' rule for a skin file that content names (a state, a
// skin): only a skin installed in the skins folders, or, without them, one
// below the data folder.
bool InSkinsFolders(const std::string& candidate, const IAudioPluginDataPath* data, const std::string& dataFolder)
{
    return data ? IsInside(candidate, data->GetFactorySkinsFolder()) || IsInside(candidate, data->GetUserSkinsFolder())
                : IsInside(candidate, dataFolder.c_str());
}

bool IsPresetContext(const Velk::Containers::IConstNamedAttributes* context)
{
    const char* value = context ? context->GetValue("ApplicativeContext") : nullptr;
    return value && std::strcmp(value, "Preset") == 0;
}

// A name up to its last '.', or the whole name.
std::string Stem(const std::string& name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string DisplayName(const std::string& name)
{
    std::string display = Stem(name);
    if (!display.empty() && display[0] >= 'a' && display[0] <= 'z')
        display[0] = char(display[0] - 'a' + 'A');
    return display;
}

} // namespace

// A GUI state's values as read from its stream.
struct CAudioPluginSkinGUI::SStateValues
{
    bool partial = false;
    bool presetContext = false;
    int version = 0;
    bool hasUseDefault = false;
    bool useDefault = false;
    bool hasSkinFile = false;
    std::string skinFile;
    bool hasZoom = false;
    double zoom = 1.0;
    bool hasChanged = false;
    bool changed = false;
};

// The values and saved skin state read on another thread, applied on the
// GUI thread.
class CAudioPluginSkinGUI::CTempState
{
public:
    // The zoom changed when it was read.
    bool reload = false;
    bool changedNotify = false;
    // The skin choice, applied on the GUI thread.
    SStateValues values;
    Velk::Serialization::CMemDataObject skin;
};

// The GUI state written on the GUI thread, one for each context a state was
// saved in, and a state read on another thread that the GUI thread has not
// applied yet: what a host's thread saves. Under m_PublishLock.
struct CAudioPluginSkinGUI::SPublishedState
{
    // The state written in one context.
    struct SWritten
    {
        explicit SWritten(const char* context)
        {
            if (context)
                attributes.SetValue("ApplicativeContext", context);
        }
        Velk::Containers::CNamedAttributes attributes;
        Velk::Serialization::CMemDataObject state {&attributes};
    };
    // By applicative context ("" for none); the three the product saves in
    // are there from the start.
    std::map<std::string, std::shared_ptr<const SWritten>> written {{"", nullptr}, {"Preset", nullptr}, {"Undo", nullptr}};
    std::shared_ptr<const CTempState> pending;
    uint64_t generation = 0;
};

CAudioPluginSkinGUI::SPublishedState* CAudioPluginSkinGUI::NewPublishedState()
{
    return new SPublishedState;
}

void CAudioPluginSkinGUI::DeletePublishedState(SPublishedState* state)
{
    delete state;
}

namespace {

// Copies a skin widget's nested state ("version", "state") into memory.
class CStateDeSerializer : public Velk::Serialization::IDeSerialize
{
public:
    explicit CStateDeSerializer(Velk::Serialization::CMemDataObject& target) : m_target(target) {}
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override
    {
        int version = 0;
        if (stream.ReadInt("version", version))
            m_target.WriteInt("version", version);
        Velk::AppEngine::CModelState state;
        if (stream.ReadObject("state", state))
            m_target.WriteObject("state", state);
        return true;
    }

private:
    Velk::Serialization::CMemDataObject& m_target;
};

} // namespace

void CAudioPluginSkinGUI::Warn(const std::string& text)
{
    // Shown in the next load report, and kept for the host.
    if (Velk::Core::IMessageLog* log = m_SkinWidget.GetLoader().GetModelFactory().GetMessageLog())
        log->Log(1, text.c_str(), 0);
    m_StateWarnings.push_back(text);
}

// Global and factory paths

void CAudioPluginSkinGUI::GetFactoryDefaultSkinPath(std::string& path) const
{
    if (IAudioPluginDefaultSettings* settings = m_Connections.GetDefaultSettings()) {
        Velk::Core::CCharString text;
        settings->GetDefaultSkinFile(text);
        path = text.GetString();
    }
}

void CAudioPluginSkinGUI::GetGlobalSkinPath(std::string& path) const
{
    if (IAudioPluginDefaultSettings* settings = m_Connections.GetDefaultSettings()) {
        Velk::Core::CCharString text;
        settings->GetSkinFile(text);
        path = text.GetString();
        if (!IsFile(path))
            GetFactoryDefaultSkinPath(path);
    }
}

void CAudioPluginSkinGUI::SetGlobalSkin(const char* path)
{
    if (IAudioPluginDefaultSettings* settings = m_Connections.GetDefaultSettings()) {
        settings->SetSkinFile(path);
        settings->Save();
    }
}

// Loading with fall-backs

std::string CAudioPluginSkinGUI::SkinFileInSkinsFolders(const std::string& path) const
{
    Velk::System::CFilePath resolved(path.c_str());
    resolved.Normalize();
    if (!resolved.IsAbsolute()) {
        // A name of the skin's own is in the skin's folder.
        Velk::System::CFilePath folder(m_SkinWidget.GetLoadedPath());
        folder.Normalize();
        folder.GoToParent();
        if (folder.IsEmpty() || !folder.IsAbsolute())
            return std::string();
        resolved.MakeAbsolute(folder.GetString());
    }
    const std::string candidate = resolved.GetString();
    std::error_code error;
    if (!InSkinsFolders(candidate, m_Connections.GetDataPath(), m_DataFolder) ||
        !std::filesystem::is_regular_file(candidate, error))
        return std::string();
    return candidate;
}

bool CAudioPluginSkinGUI::LoadShownBeforeContentRequest()
{
    const SShownSkin shown = *m_ShownBeforeContentRequest;
    m_ShownBeforeContentRequest.reset();
    const std::string asked = m_SkinFilePath;
    {
        CLockedSection lock(m_Lock);
        m_SkinFilePath = shown.path;
        m_SkinZoom = shown.zoom;
    }
    m_UseGlobalSkin = shown.useGlobal;
    const std::string text = "The skin \"" + asked + "\" that the skin asked for did not load: the skin shown before is back.";
    // A skin that asks for it again and again is told once.
    if (std::find(m_StateWarnings.begin(), m_StateWarnings.end(), text) == m_StateWarnings.end())
        Warn(text);
    return LoadSkin(m_ParentWindow);
}

bool CAudioPluginSkinGUI::LoadCurrentSkin()
{
    if (m_SkinFilePath.empty() || m_UseGlobalSkin || !IsFile(m_SkinFilePath)) {
        GetGlobalSkinPath(m_SkinFilePath);
        m_UseGlobalSkin = true;
    }
    if (m_ShownBeforeContentRequest) {
        // What a skin asked for, without the user: its failure is told in
        // the log, and nobody is asked to choose a skin.
        struct SQuiet
        {
            Velk::AppEngine::CGUISkinWidget& widget;
            ~SQuiet() { widget.SetLoadReportBoxes(true); }
        } quiet {m_SkinWidget};
        m_SkinWidget.SetLoadReportBoxes(false);
        if (LoadSkin(m_ParentWindow) || LoadShownBeforeContentRequest()) {
            m_ShownBeforeContentRequest.reset();
            return true;
        }
        m_UseGlobalSkin = true;
        GetGlobalSkinPath(m_SkinFilePath);
        if (LoadSkin(m_ParentWindow))
            return true;
        GetFactoryDefaultSkinPath(m_SkinFilePath);
        return LoadSkin(m_ParentWindow);
    }
    if (LoadSkin(m_ParentWindow))
        return true;
    HWND owner = GetDialogOwner();
    ShowError(owner, kLoadFailedText);
    if (ChooseSkinFile()) {
        // Only a skin the user picked becomes the global skin.
        std::string global;
        GetGlobalSkinPath(global);
        if (m_UseGlobalSkin && m_SkinFilePath != global)
            SetGlobalSkin(m_SkinFilePath.c_str());
        return true;
    }
    if (!m_UseGlobalSkin) {
        m_UseGlobalSkin = true;
        GetGlobalSkinPath(m_SkinFilePath);
        if (LoadSkin(m_ParentWindow))
            return true;
    }
    GetFactoryDefaultSkinPath(m_SkinFilePath);
    if (LoadSkin(m_ParentWindow))
        return true;
    ShowError(owner, kFactoryFailedText);
    return false;
}

bool CAudioPluginSkinGUI::ChooseSkinFile()
{
    const std::string initial = m_SkinFilePath;
    for (;;) {
        Velk::GUI::Dialogs::CFileOpenDialog dialog;
        dialog.SetTitle(m_UseGlobalSkin ? "Choose global skin" : "Choose skin for current preset");
        dialog.AddFileType("Skin Files (*.xml)", "*.xml");
        if (IsFile(initial))
            dialog.SetFileName(initial.c_str());
        char* chosen = nullptr;
        if (!dialog.RunOwnedBy(GetDialogOwner(), chosen))
            return false;
        m_SkinFilePath = chosen ? chosen : "";
        delete[] chosen;
        if (LoadSkin(m_ParentWindow))
            return true;
        ShowError(GetDialogOwner(), kChosenFailedText);
    }
}

void CAudioPluginSkinGUI::ChooseSkinForCurrentPreset()
{
    // The user's choice replaces what a skin asked for.
    m_ShownBeforeContentRequest.reset();
    const std::string path = m_SkinFilePath;
    const bool useGlobal = m_UseGlobalSkin;
    m_UseGlobalSkin = false;
    if (!ChooseSkinFile()) {
        if (m_SkinFilePath == path) {
            m_UseGlobalSkin = useGlobal;
            return;
        }
        m_SkinFilePath = path;
        if (!LoadCurrentSkin()) {
            m_UseGlobalSkin = useGlobal;
            return;
        }
    }
    m_UseGlobalSkin = false;
    SetChangedSincePresetLoaded(true, true);
    RecordHistoryStep();
}

bool CAudioPluginSkinGUI::SelectListedSkin(const char* path)
{
    m_ShownBeforeContentRequest.reset();
    m_SkinFilePath = path ? path : "";
    m_UseGlobalSkin = false;
    if (!LoadCurrentSkin())
        return false;
    SetChangedSincePresetLoaded(true, true);
    Velk::Serialization::IHistoryManager* history = m_Connections.GetHistoryManager();
    if (!history)
        return false;
    RecordHistoryStep();
    return true;
}

// Installed skins

int CAudioPluginSkinGUI::ScanSkinFolder(const char* path, SkinFolder& folder, bool withSubFolders)
{
    namespace fs = std::filesystem;
    struct SEntry
    {
        std::string name;
        bool directory;
    };
    std::vector<SEntry> entries;
    std::error_code error;
    for (fs::directory_iterator it(path ? path : "", error), end; !error && it != end; it.increment(error)) {
        std::error_code kind;
        entries.push_back({it->path().filename().string(), it->is_directory(kind)});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SEntry& a, const SEntry& b) { return Stem(a.name) < Stem(b.name); });
    int count = 0;
    const std::string base = path ? path : "";
    for (const SEntry& entry : entries) {
        const std::string full = (fs::path(base) / entry.name).string();
        const std::string display = DisplayName(entry.name);
        if (!entry.directory || !withSubFolders) {
            const size_t dot = entry.name.rfind('.');
            if (!entry.directory && dot != std::string::npos && entry.name.compare(dot, std::string::npos, ".xml") == 0) {
                folder.skins.push_back({display, full});
                ++count;
            }
            continue;
        }
        if (entry.name == "." || entry.name == "..")
            continue;
        SkinFolder sub;
        sub.name = display;
        const int found = ScanSkinFolder(full.c_str(), sub, false);
        if (found > 1)
            folder.folders.push_back(std::move(sub));
        else if (found == 1)
            folder.skins.push_back({display, sub.skins.front().path});
        count += found;
    }
    return count;
}

// The GUI state

void CAudioPluginSkinGUI::WriteGUIState(Velk::Serialization::IWriteDataStream& stream) const
{
    const int version = 1;
    stream.WriteInt("version", version);
    const bool useDefault = m_UseGlobalSkin;
    stream.WriteBool("useDefault", useDefault);
    if (!m_UseGlobalSkin) {
        std::string portable = NormalisedPath(m_SkinFilePath.c_str());
        if (const IAudioPluginDataPath* data = m_Connections.GetDataPath()) {
            const std::string factory = NormalisedPath(data->GetFactorySkinsFolder()) + "/";
            const std::string user = NormalisedPath(data->GetUserSkinsFolder()) + "/";
            if (!ReplaceAll(portable, factory, kFactoryPrefix))
                ReplaceAll(portable, user, kUserPrefix);
        } else {
            Velk::System::CFilePath relative(portable.c_str());
            if (relative.MakeRelativeTo(m_DataFolder.c_str()))
                portable = relative.GetString();
        }
        std::replace(portable.begin(), portable.end(), '\\', '/');
        stream.WriteString("skinFile", portable.c_str());
    }
    if (!IsPresetContext(stream.GetContext())) {
        const double zoom = GetSkinZoom();
        stream.WriteDouble("skinZoom", zoom);
    }
    const bool changed = m_ChangedSincePresetLoaded;
    stream.WriteBool("changedSincePresetLoaded", changed);
    stream.WriteObject("skin", m_SkinWidget);
}

void CAudioPluginSkinGUI::ReadStateValues(const Velk::Serialization::IReadDataStream& stream, SStateValues& values)
{
    values.partial = stream.IsIncremental();
    values.presetContext = IsPresetContext(stream.GetContext());
    stream.ReadInt("version", values.version);
    values.hasUseDefault = stream.ReadBool("useDefault", values.useDefault);
    char* skinFile = nullptr;
    if ((values.hasUseDefault || values.partial) && stream.ReadString("skinFile", &skinFile)) {
        values.hasSkinFile = true;
        values.skinFile = skinFile ? skinFile : "";
    }
    delete[] skinFile;
    // A state comes from anyone: the zoom stays in the range of "gui.zoom",
    // so that a hostile one cannot ask for a giant window.
    double skinZoom = 1.0;
    if (!values.presetContext && stream.ReadDouble("skinZoom", skinZoom) && std::isfinite(skinZoom)) {
        values.hasZoom = true;
        values.zoom = std::clamp(skinZoom, 0.7, 2.0);
    }
    if (values.version >= 1 || values.partial)
        values.hasChanged = stream.ReadBool("changedSincePresetLoaded", values.changed);
}

bool CAudioPluginSkinGUI::ApplyStateZoomAndFlag(const SStateValues& values)
{
    bool zoomChanged = false;
    if (values.hasZoom) {
        CLockedSection lock(m_Lock);
        zoomChanged = values.zoom != m_SkinZoom;
        m_SkinZoom = values.zoom;
    }
    if (values.hasChanged && values.changed != m_ChangedSincePresetLoaded) {
        // Off the GUI thread the skin hears of it when the state is applied there.
        SetChangedSincePresetLoaded(values.changed, !m_DeferChangedNotify);
        m_ChangedNotifyDeferred = m_DeferChangedNotify;
    }
    return zoomChanged;
}

bool CAudioPluginSkinGUI::ApplyStateSkinChoice(const SStateValues& values)
{
    const bool useGlobal = m_UseGlobalSkin;
    const std::string path = m_SkinFilePath;
    // A state replaces what a skin asked for.
    m_ShownBeforeContentRequest.reset();
    if (values.hasUseDefault)
        m_UseGlobalSkin = values.useDefault;
    if ((values.hasUseDefault || values.partial) && !m_UseGlobalSkin && values.hasSkinFile) {
        std::string text = values.skinFile;
        bool replaced = false;
        const IAudioPluginDataPath* data = m_Connections.GetDataPath();
        if (data) {
            replaced = ReplaceAll(text, kFactoryPrefix, NormalisedPath(data->GetFactorySkinsFolder()) + "/");
            if (!replaced)
                replaced = ReplaceAll(text, kUserPrefix, NormalisedPath(data->GetUserSkinsFolder()) + "/");
        }
        Velk::System::CFilePath resolved(text.c_str());
        resolved.Normalize();
        if (!replaced)
            resolved.MakeAbsolute(m_DataFolder.c_str());
        std::string candidate = resolved.GetString();
        if (data)
            candidate = CurrentFactorySkinPath(candidate, NormalisedPath(data->GetFactorySkinsFolder()) + "/Default.xml");
        // A state comes from anyone and skins run scripts: only the
        // installed skins folders are taken.
        if (InSkinsFolders(candidate, data, m_DataFolder)) {
            m_SkinFilePath = candidate;
        } else {
            m_UseGlobalSkin = true;
            Warn("The skin file \"" + candidate + "\" is outside the skins folders: the global skin is used.");
        }
    }
    if (m_UseGlobalSkin)
        GetGlobalSkinPath(m_SkinFilePath);
    return useGlobal != m_UseGlobalSkin || path != m_SkinFilePath;
}

bool CAudioPluginSkinGUI::ReadGUIStateValues(const Velk::Serialization::IReadDataStream& stream)
{
    SStateValues values;
    ReadStateValues(stream, values);
    const bool choice = ApplyStateSkinChoice(values);
    const bool zoom = ApplyStateZoomAndFlag(values);
    return m_SkinWidget.IsCreated() && (choice || zoom);
}

void CAudioPluginSkinGUI::ReadGUIState(const Velk::Serialization::IReadDataStream& stream)
{
    bool reload = false;
    {
        CLockedSection lock(m_Lock);
        reload = ReadGUIStateValues(stream);
    }
    // The skin loads and takes its state outside the lock: its invoker's
    // lock, then this one, is the order of the skin's own work.
    if (reload)
        LoadCurrentSkin();
    stream.ReadObject("skin", m_SkinWidget);
}

namespace {

// The applicative context of a stream, "" for none.
std::string ContextKey(const Velk::Containers::IConstNamedAttributes* context)
{
    const char* value = context ? context->GetValue("ApplicativeContext") : nullptr;
    return value ? value : "";
}

} // namespace

void CAudioPluginSkinGUI::PublishState()
{
    m_PublishPosted = false;
    std::vector<std::string> contexts;
    {
        std::lock_guard<std::mutex> lock(m_PublishLock);
        for (const auto& entry : m_PublishedState->written)
            contexts.push_back(entry.first);
    }
    std::vector<std::shared_ptr<SPublishedState::SWritten>> written;
    for (const std::string& context : contexts) {
        auto state = std::make_shared<SPublishedState::SWritten>(context.empty() ? nullptr : context.c_str());
        WriteGUIState(state->state);
        written.push_back(std::move(state));
    }
    {
        std::lock_guard<std::mutex> lock(m_PublishLock);
        for (size_t i = 0; i < contexts.size(); ++i)
            m_PublishedState->written[contexts[i]] = written[i];
        ++m_PublishedState->generation;
    }
    m_Published.notify_all();
}

void CAudioPluginSkinGUI::RequestPublish()
{
    if (!HasWindow() || m_PublishPosted.exchange(true))
        return;
    if (!m_Posted.Post(*m_SkinWidget.GetThreadInvoker(), [this] { PublishState(); }))
        m_PublishPosted = false;
}

bool CAudioPluginSkinGUI::WritePublishedState(Velk::Serialization::IWriteDataStream& stream) const
{
    using Velk::Serialization::CMemDataObject;
    const std::string context = ContextKey(stream.GetContext());
    auto* self = const_cast<CAudioPluginSkinGUI*>(this);
    std::shared_ptr<const SPublishedState::SWritten> written;
    std::shared_ptr<const CTempState> pending;
    {
        std::unique_lock<std::mutex> lock(m_PublishLock);
        const auto found = m_PublishedState->written.find(context);
        if (found == m_PublishedState->written.end() || !found->second || m_PublishPosted) {
            // A context not saved in before, or changes not written yet: the
            // GUI thread writes them, waited for a short while at most.
            if (found == m_PublishedState->written.end())
                m_PublishedState->written.emplace(context, nullptr);
            const uint64_t generation = m_PublishedState->generation;
            lock.unlock();
            self->RequestPublish();
            lock.lock();
            m_Published.wait_for(lock, std::chrono::milliseconds(kHostCallWaitMs),
                                 [&] { return m_PublishedState->generation != generation; });
        }
        written = m_PublishedState->written[context];
        if (!written)
            written = m_PublishedState->written[""];
        pending = m_PublishedState->pending;
    }
    if (!written)
        return false;
    // The values the host's thread sets at once are current; a state read
    // and not applied yet gives its skin choice and the skin's state.
    CMemDataObject state(written->state);
    if (!IsPresetContext(stream.GetContext()))
        state.WriteDouble("skinZoom", GetSkinZoom());
    state.WriteBool("changedSincePresetLoaded", m_ChangedSincePresetLoaded.load());
    if (pending) {
        const SStateValues& values = pending->values;
        if (values.hasUseDefault)
            state.WriteBool("useDefault", values.useDefault);
        if (values.hasUseDefault && values.useDefault)
            state.Remove("skinFile");
        else if (values.hasSkinFile)
            state.WriteString("skinFile", values.skinFile.c_str());
        if (pending->skin.GetCount() > 0 || !values.partial)
            state.WriteObject("skin", Velk::Serialization::CMemDataObjectWriter(&pending->skin));
    }
    // As WriteGUIState, whatever the stream answers.
    Velk::Serialization::CMemDataObjectWriter(&state).SerializeTo(stream);
    return true;
}

bool CAudioPluginSkinGUI::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    auto* self = const_cast<CAudioPluginSkinGUI*>(this);
    // Another thread never waits on the GUI thread for the skin's state: it
    // takes what that thread published (false, when it published nothing
    // since its window came and does not answer). Without a window nothing
    // runs the skin: the state is written here.
    if (self->IsForWindowThread() && self->HasWindow())
        return WritePublishedState(stream);
    self->RunHere([this, &stream] {
        CLockedSection lock(m_Lock);
        WriteGUIState(stream);
    });
    return true;
}

bool CAudioPluginSkinGUI::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    if (!IsForWindowThread()) {
        RunHere([this, &stream] { ReadGUIState(stream); });
        RequestPublish();
        return true;
    }
    // Another thread: the zoom and the changed flag at once; the skin choice,
    // the reload and the skin's own state on the GUI thread, not waited for.
    auto state = std::make_shared<CTempState>();
    ReadStateValues(stream, state->values);
    {
        CLockedSection lock(m_Lock);
        m_DeferChangedNotify = true;
        m_ChangedNotifyDeferred = false;
        state->reload = ApplyStateZoomAndFlag(state->values);
        m_DeferChangedNotify = false;
        state->changedNotify = m_ChangedNotifyDeferred;
    }
    CStateDeSerializer reader(state->skin);
    stream.ReadObject("skin", reader);
    {
        // What the next save gives until the GUI thread applies it.
        std::lock_guard<std::mutex> lock(m_PublishLock);
        m_PublishedState->pending = state;
    }
    // Applied in order with the host's other calls, where nothing of the
    // window is on its thread's stack; not waited for.
    auto apply = std::make_shared<CWindowThreadQueue::CJob>([this, state] { ApplyTempState(state.get()); }, false);
    if (!m_HostCalls.Add(apply))
        RunHere([apply] { apply->Run(); });
    return true;
}

void CAudioPluginSkinGUI::ApplyTempState(CTempState* state)
{
    bool reload = state->reload;
    {
        CLockedSection lock(m_Lock);
        if (state->changedNotify)
            m_ChangedEvents.Notify();
        reload = ApplyStateSkinChoice(state->values) || reload;
    }
    if (m_SkinWidget.IsCreated() && reload)
        LoadCurrentSkin();
    m_SkinWidget.DeSerializeFrom(state->skin);
    // Published before the state stops being pending: a save meanwhile gets
    // one or the other, whole.
    PublishState();
    std::lock_guard<std::mutex> lock(m_PublishLock);
    if (m_PublishedState->pending.get() == state)
        m_PublishedState->pending.reset();
}

} // namespace Velk::Audio::Plugin
