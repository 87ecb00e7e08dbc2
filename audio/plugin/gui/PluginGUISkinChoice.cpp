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
#include "core/system/HeldLocks.h"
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

// The GUI state a host saves and restores: the latest change the GUI thread
// published or the latest restore, whichever came last; under
// m_PublishLock, read by saves on any thread. The skin's state is kept per
// context it was written in (a restore's is one for all), immutable and
// shared by every save that writes it.
struct CAudioPluginSkinGUI::SPublishedState
{
    // The skin's state captured in one context ("version" and "state"): its
    // long texts are kept once, shared with the skin's saved state and every
    // other context's. Its own objects are never shared with another state
    // (their counts are for one thread); saves write it one at a time.
    struct SSkin : public Velk::Serialization::ISerialize
    {
        int version = 0;
        Velk::AppEngine::CModelState state;
        mutable Velk::System::TMutex<Velk::System::ELockKind::PluginFiles> writing;
        bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
        {
            const std::lock_guard lock(writing);
            return stream.WriteInt("version", version) && stream.WriteObject("state", state);
        }
    };
    bool useDefault = true;
    // As saved: a path of the skins folders is portable.
    std::string skinFile;
    double zoom = 1.0;
    bool changed = false;
    // By applicative context ("" for none); the three the product saves in
    // are there from the start, a few others are added as saves ask.
    std::map<std::string, std::shared_ptr<const SSkin>> skins {{"", nullptr}, {"Preset", nullptr}, {"Undo", nullptr}};
    // A restore's skin state, until its apply is published.
    std::shared_ptr<const SSkin> restoredSkin;
    // Counts publishes and restores.
    uint64_t generation = 0;
    // A restore the GUI thread has not applied yet.
    bool pendingApply = false;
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

// Reads a skin widget's nested state ("version", "state").
class CStateDeSerializer : public Velk::Serialization::IDeSerialize
{
public:
    CStateDeSerializer(int& version, Velk::AppEngine::CModelState& state) : m_version(version), m_state(state) {}
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override
    {
        stream.ReadInt("version", m_version);
        if (!stream.ReadObject("state", m_state))
            m_state.Clear();
        return true;
    }

private:
    int& m_version;
    Velk::AppEngine::CModelState& m_state;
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
    PublishState(true);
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
    PublishState(true);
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

std::string CAudioPluginSkinGUI::PortableSkinFile() const
{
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
    return portable;
}

void CAudioPluginSkinGUI::WriteGUIState(Velk::Serialization::IWriteDataStream& stream) const
{
    const int version = 1;
    stream.WriteInt("version", version);
    const bool useDefault = m_UseGlobalSkin;
    stream.WriteBool("useDefault", useDefault);
    if (!m_UseGlobalSkin)
        stream.WriteString("skinFile", PortableSkinFile().c_str());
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
    bool zoom = false;
    if (values.hasZoom) {
        zoom = values.zoom != m_SkinZoom;
        m_SkinZoom = values.zoom;
    }
    return m_SkinWidget.IsCreated() && (choice || zoom);
}

void CAudioPluginSkinGUI::ReadGUIState(const Velk::Serialization::IReadDataStream& stream)
{
    // Through the state the host saves: it counts at once, and the window
    // takes it on its thread.
    DeSerializeFrom(stream);
}

namespace {

// The applicative context of a stream, "" for none.
std::string ContextKey(const Velk::Containers::IConstNamedAttributes* context)
{
    const char* value = context ? context->GetValue("ApplicativeContext") : nullptr;
    return value ? value : "";
}

} // namespace

void CAudioPluginSkinGUI::PublishState(bool supersede)
{
    m_PublishPosted = false;
    // An apply publishes once it is whole.
    if (m_Applying)
        return;
    std::vector<std::string> contexts;
    uint64_t generation = 0;
    {
        std::lock_guard<CPublishLock> lock(m_PublishLock);
        // A restore the window has not taken yet is newer than what it shows,
        // unless the user changed the skin choice since.
        if (m_PublishedState->pendingApply && !supersede)
            return;
        generation = m_PublishedState->generation;
        for (const auto& entry : m_PublishedState->skins)
            contexts.push_back(entry.first);
    }
    const bool useDefault = m_UseGlobalSkin;
    const std::string skinFile = useDefault ? std::string() : PortableSkinFile();
    const double zoom = GetSkinZoom();
    std::vector<std::shared_ptr<const SPublishedState::SSkin>> skins;
    for (const std::string& context : contexts) {
        Velk::Containers::CNamedAttributes attributes;
        if (!context.empty())
            attributes.SetValue("ApplicativeContext", context.c_str());
        // Through a stream: a copy shares no object with the skin's state.
        Velk::Serialization::CMemDataObject written(context.empty() ? nullptr : &attributes);
        m_SkinWidget.SerializeTo(written);
        auto skin = std::make_shared<SPublishedState::SSkin>();
        written.ReadInt("version", skin->version);
        written.ReadObject("state", skin->state);
        skins.push_back(std::move(skin));
    }
    std::lock_guard<CPublishLock> lock(m_PublishLock);
    // A restore that came meanwhile is newer.
    if (m_PublishedState->generation != generation && m_PublishedState->pendingApply)
        return;
    SPublishedState& state = *m_PublishedState;
    state.useDefault = useDefault;
    state.skinFile = skinFile;
    state.zoom = zoom;
    state.changed = m_ChangedSincePresetLoaded.load();
    for (size_t i = 0; i < contexts.size(); ++i)
        state.skins[contexts[i]] = skins[i];
    state.restoredSkin.reset();
    state.pendingApply = false;
    ++state.generation;
}

void CAudioPluginSkinGUI::RequestPublish()
{
    if (!HasWindow() || m_PublishPosted.exchange(true))
        return;
    if (!m_Posted.Post(*m_SkinWidget.GetThreadInvoker(), [this] { PublishState(false); }))
        m_PublishPosted = false;
}

bool CAudioPluginSkinGUI::SetChangedSincePresetLoaded(bool changed, bool notify)
{
    {
        // A save gives it at once.
        std::lock_guard<CPublishLock> lock(m_PublishLock);
        m_PublishedState->changed = changed;
    }
    if (m_ChangedSincePresetLoaded.exchange(changed) == changed)
        return false;
    if (notify)
        TellHost(m_ChangedEvents);
    return true;
}

void CAudioPluginSkinGUI::TellHost(Velk::Core::IEventProvider& events)
{
    // The door decides: shut after delete, held back inside a turn.
    if (auto* notify = dynamic_cast<Velk::Core::INotify*>(&events))
        notify->Notify();
}

void CAudioPluginSkinGUI::CutHost()
{
    // A notification under way on another thread is waited for: the host
    // may free what it calls once delete returns. This thread's own (delete
    // from inside one) is on its stack.
    m_HostCut = true;
    m_Door->Cut();
}

bool CAudioPluginSkinGUI::IsRestorePending() const
{
    std::lock_guard<CPublishLock> lock(m_PublishLock);
    return m_PublishedState->pendingApply;
}

void CAudioPluginSkinGUI::WritePublishedState(Velk::Serialization::IWriteDataStream& stream) const
{
    constexpr size_t kMaxContexts = 8;
    const std::string context = ContextKey(stream.GetContext());
    bool useDefault = true, changed = false, newContext = false;
    std::string skinFile;
    double zoom = 1.0;
    // Held while written: a publish meanwhile replaces it, never changes it.
    std::shared_ptr<const SPublishedState::SSkin> restored, published;
    {
        std::lock_guard<CPublishLock> lock(m_PublishLock);
        const SPublishedState& state = *m_PublishedState;
        useDefault = state.useDefault;
        skinFile = state.skinFile;
        zoom = state.zoom;
        changed = state.changed;
        if (state.restoredSkin) {
            restored = state.restoredSkin;
        } else {
            auto found = state.skins.find(context);
            if (found == state.skins.end() || !found->second) {
                // Written in this context from the next publish on.
                newContext = found == state.skins.end() && state.skins.size() < kMaxContexts;
                if (newContext)
                    m_PublishedState->skins.emplace(context, nullptr);
                found = state.skins.find("");
            }
            if (found != state.skins.end())
                published = found->second;
        }
    }
    if (newContext)
        const_cast<CAudioPluginSkinGUI*>(this)->RequestPublish();
    stream.WriteInt("version", 1);
    stream.WriteBool("useDefault", useDefault);
    if (!useDefault)
        stream.WriteString("skinFile", skinFile.c_str());
    if (!IsPresetContext(stream.GetContext()))
        stream.WriteDouble("skinZoom", zoom);
    stream.WriteBool("changedSincePresetLoaded", changed);
    if (restored) {
        stream.WriteObject("skin", *restored);
    } else if (published) {
        stream.WriteObject("skin", *published);
    }
}

bool CAudioPluginSkinGUI::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    auto* self = const_cast<CAudioPluginSkinGUI*>(this);
    // The window's thread writes what it shows, unless a restore it has not
    // applied yet is newer; while no thread is the window's, the callers
    // take turns and write here. Any other thread never waits on the
    // window's thread: it writes the state the host saves.
    const auto writeShown = [this, &stream] {
        if (IsRestorePending())
            return false;
        CLockedSection lock(m_Lock);
        WriteGUIState(stream);
        return true;
    };
    if (self->IsOnWindowThread()) {
        if (writeShown())
            return true;
    } else if (!m_HostCalls.IsBound() && self->m_HostCallLock.TryLock()) {
        // Not waited for: a caller whose turn it is may be the thread that
        // makes the window, loading its skin.
        const bool written = !m_HostCalls.IsBound() && writeShown();
        self->m_HostCallLock.Unlock();
        if (written)
            return true;
    }
    WritePublishedState(stream);
    return true;
}

uint64_t CAudioPluginSkinGUI::StageRestore(const Velk::Serialization::IReadDataStream& stream)
{
    SStateValues values;
    ReadStateValues(stream, values);
    auto skin = std::make_shared<SPublishedState::SSkin>();
    CStateDeSerializer reader(skin->version, skin->state);
    if (!stream.ReadObject("skin", reader) && values.partial)
        skin.reset();
    // Counts for saves at once, newer than anything before it.
    std::lock_guard<CPublishLock> lock(m_PublishLock);
    SPublishedState& state = *m_PublishedState;
    if (values.hasUseDefault)
        state.useDefault = values.useDefault;
    if (state.useDefault)
        state.skinFile.clear();
    else if (values.hasSkinFile)
        state.skinFile = values.skinFile;
    if (values.hasZoom)
        state.zoom = values.zoom;
    if (values.hasChanged)
        state.changed = values.changed;
    if (skin)
        state.restoredSkin = std::move(skin);
    state.pendingApply = true;
    return ++state.generation;
}

bool CAudioPluginSkinGUI::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    ApplyRestore(&stream, StageRestore(stream));
    return true;
}

void CAudioPluginSkinGUI::ApplyRestore(const Velk::Serialization::IReadDataStream* stream, uint64_t generation)
{
    ScheduleApply(stream, generation);
}

void CAudioPluginSkinGUI::ScheduleApply(const Velk::Serialization::IReadDataStream* stream, uint64_t generation)
{
    for (;;) {
        if (IsOnWindowThread()) {
            // Another's restore (one a thread telling the host took over)
            // waits for the window's work on the stack to end.
            if (!m_Applying && (stream || MayRunWindowWork())) {
                if (ApplyHostState(stream, generation))
                    TellHost(m_ChangedEvents);
                return;
            }
        } else if (!m_HostCalls.IsBound()) {
            // The callers take turns; the host is told after the turn.
            bool applied = false, tell = false;
            {
                const CHostDoor::CTellAfter told;
                CLockedSection turn(m_HostCallLock);
                if (!m_HostCalls.IsBound()) {
                    tell = ApplyHostState(stream, generation);
                    applied = true;
                }
            }
            if (tell)
                TellHost(m_ChangedEvents);
            if (applied)
                return;
        }
        // One apply waits at most: it takes the newest state when it runs.
        if (m_ApplyPosted.exchange(true))
            return;
        auto apply = std::make_shared<CWindowThreadQueue::CJob>(
            [this] {
                m_ApplyPosted = false;
                if (ApplyHostState())
                    TellHost(m_ChangedEvents);
            },
            false);
        if (m_HostCalls.Add(apply) || IsOnWindowThread())
            return;
        // The window's thread has ended since.
        m_ApplyPosted = false;
    }
}

bool CAudioPluginSkinGUI::ApplyHostState(const Velk::Serialization::IReadDataStream* stream, uint64_t generation)
{
    SStateValues values;
    std::shared_ptr<const SPublishedState::SSkin> skin;
    uint64_t applied = 0;
    {
        std::lock_guard<CPublishLock> lock(m_PublishLock);
        const SPublishedState& state = *m_PublishedState;
        if (!state.pendingApply)
            return false;
        values.hasUseDefault = true;
        values.useDefault = state.useDefault;
        values.hasSkinFile = !state.useDefault;
        values.skinFile = state.skinFile;
        values.hasZoom = true;
        values.zoom = state.zoom;
        values.hasChanged = true;
        values.changed = state.changed;
        skin = state.restoredSkin;
        applied = state.generation;
    }
    // The caller's stream is the newest restore: the skin reads it itself.
    if (applied != generation)
        stream = nullptr;
    struct SApplying
    {
        bool& flag;
        ~SApplying() { flag = false; }
    } applying {m_Applying};
    m_Applying = true;
    bool reload = false;
    {
        CLockedSection lock(m_Lock);
        reload = ApplyStateSkinChoice(values);
        reload = values.zoom != m_SkinZoom || reload;
        m_SkinZoom = values.zoom;
    }
    const bool tell = SetChangedSincePresetLoaded(values.changed, false);
    // The skin loads and takes its state outside the lock: its invoker's
    // lock, then this one, is the order of the skin's own work.
    if (m_SkinWidget.IsCreated() && reload)
        LoadCurrentSkin();
    if (stream) {
        stream->ReadObject("skin", m_SkinWidget);
    } else if (skin) {
        Velk::Serialization::CMemDataObject written;
        skin->SerializeTo(written);
        m_SkinWidget.DeSerializeFrom(written);
    }
    m_Applying = false;
    bool current = false;
    {
        std::lock_guard<CPublishLock> lock(m_PublishLock);
        current = m_PublishedState->generation == applied;
        if (current)
            m_PublishedState->pendingApply = false;
    }
    // Unless a newer restore came meanwhile (its apply is on its way), what
    // the window shows now is what a save gives.
    if (current)
        PublishState(false);
    return tell;
}

} // namespace Velk::Audio::Plugin
