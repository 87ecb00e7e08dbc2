#include "audio/plugin/core/CPresetsManager.h"

#include "audio/plugin/core/PluginFiles.h"
#include "core/files/FileSystem.h"
#include "core/serialization/CXmlDataObject.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/ISerialize.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace Velk::Audio::Plugin {

class CPresetsManager::CPreset : public virtual IPreset
{
public:
    CPreset(CPresetsManager& owner, std::string path)
        : m_owner(owner), m_path(std::move(path)), m_name(FileTitle(m_path.c_str())) {}
    const char* GetName() const override { return m_name.c_str(); }
    const char* GetFilePath() const override { return m_path.c_str(); }
    bool Apply() override { return m_owner.LoadPresetFile(m_path.c_str(), "Preset"); }

private:
    CPresetsManager& m_owner;
    std::string m_path;
    std::string m_name;
};

class CPresetsManager::CFolder : public virtual IPresetFolder
{
public:
    CFolder(std::string name, std::string path) : m_name(std::move(name)), m_path(std::move(path)) {}
    const char* GetName() const override { return m_name.c_str(); }
    const char* GetPath() const override { return m_path.c_str(); }
    const Velk::Containers::IConstVector<IPresetFolder>& GetSubFolders() const override { return m_folders; }
    int GetPresetsCount() const override { return int(m_indices.size()); }
    int GetPresetIndex(int i) const override { return m_indices[size_t(i)]; }

    class CFolders : public virtual Velk::Containers::IConstVector<IPresetFolder>
    {
    public:
        int32_t GetCount() const override { return int32_t(items.size()); }
        const IPresetFolder* GetAt(int32_t index) const override { return items[size_t(index)].get(); }
        std::vector<std::unique_ptr<CFolder>> items;
    } m_folders;
    std::vector<int> m_indices;

private:
    std::string m_name, m_path;
};

namespace {

bool EndsWith(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    return text.size() > n && text.compare(text.size() - n, n, suffix) == 0;
}

std::string LastName(const std::string& folder)
{
    std::string trimmed = folder;
    while (!trimmed.empty() && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// Folders deeper than this are not listed (a link loop or a hostile tree).
constexpr int kMaxDepth = 8;

// How often a step loads the newest step's preset again while steps on other
// threads keep coming (each of them checks for itself as well).
constexpr int kMaxStepReloads = 4;

} // namespace

// One scan's lists: built by Scan, then only read.
class CPresetsManager::CLists : public virtual IPresetLists
{
public:
    struct STree
    {
        std::unique_ptr<CFolder> root;
        class CList : public virtual Velk::Containers::IConstVector<IPreset>
        {
        public:
            int32_t GetCount() const override { return int32_t(items.size()); }
            const IPreset* GetAt(int32_t index) const override { return items[size_t(index)].get(); }
            std::vector<std::unique_ptr<CPreset>> items;
        } list;
    };

    CLists(CPresetsManager& owner, const std::string& factoryRoot, const std::string& userRoot)
    {
        Scan(owner, m_factory, factoryRoot);
        Scan(owner, m_user, userRoot);
    }

    const Velk::Containers::IConstVector<IPreset>& GetFactoryPresets() const override { return m_factory.list; }
    const IPresetFolder& GetFactoryRoot() const override { return *m_factory.root; }
    const Velk::Containers::IConstVector<IPreset>& GetUserPresets() const override { return m_user.list; }
    const IPresetFolder& GetUserRoot() const override { return *m_user.root; }
    int GetCount() const override { return int(m_factory.list.items.size() + m_user.list.items.size()); }
    const IPreset* GetAt(int index) const override
    {
        const int factory = int(m_factory.list.items.size());
        if (index < 0 || index >= GetCount())
            return nullptr;
        return index < factory ? m_factory.list.items[size_t(index)].get()
                               : m_user.list.items[size_t(index - factory)].get();
    }
    int IndexOf(const std::string& file) const override
    {
        if (file.empty())
            return -1;
        for (int i = 0; i < GetCount(); ++i)
            if (file == GetAt(i)->GetFilePath())
                return i;
        return -1;
    }
    // What a scan saw, in order: two scans that saw the same give the same.
    const std::vector<std::string>& Seen() const { return m_seen; }

private:
    void Scan(CPresetsManager& owner, STree& tree, const std::string& root);

    STree m_factory, m_user;
    std::vector<std::string> m_seen;
};

void CPresetsManager::CLists::Scan(CPresetsManager& owner, STree& tree, const std::string& root)
{
    tree.root = std::make_unique<CFolder>(LastName(root), root);
    m_seen.push_back("R" + root);
    struct SWalker
    {
        CPresetsManager& owner;
        STree& tree;
        std::vector<std::string>& seen;
        void Walk(CFolder& folder, const std::string& path, int depth)
        {
            DIR* dir = depth <= kMaxDepth ? ::opendir(path.c_str()) : nullptr;
            if (!dir)
                return;
            std::vector<std::string> names;
            while (const dirent* entry = ::readdir(dir))
                if (entry->d_name[0] != '.')
                    names.emplace_back(entry->d_name);
            ::closedir(dir);
            std::sort(names.begin(), names.end());
            std::vector<std::string> folders;
            for (const std::string& name : names) {
                const std::string full = path + name;
                struct stat info {};
                if (::lstat(full.c_str(), &info) != 0)
                    continue;
                if (S_ISDIR(info.st_mode)) {
                    folders.push_back(name);
                } else if (S_ISREG(info.st_mode) && EndsWith(name, kExtension)) {
                    folder.m_indices.push_back(int(tree.list.items.size()));
                    tree.list.items.emplace_back(new CPreset(owner, full));
                    seen.push_back("P" + full);
                }
            }
            for (const std::string& name : folders) {
                auto* sub = new CFolder(name, path + name + "/");
                folder.m_folders.items.emplace_back(sub);
                seen.push_back("D" + path + name + "/");
                Walk(*sub, path + name + "/", depth + 1);
                seen.push_back("U");
            }
        }
    } walker {owner, tree, m_seen};
    if (!root.empty())
        walker.Walk(*tree.root, root, 0);
}

namespace {

// The presets this thread holds the state for (nested holds repeat).
thread_local std::vector<const CPresetsManager*> t_held;

} // namespace

CPresetsManager::CStateHold::CStateHold(CPresetsManager& owner)
    : m_owner(owner), m_outermost(!owner.HeldHere())
{
    if (std::recursive_mutex* lock = owner.m_store.GetStateLock())
        m_state = std::unique_lock<std::recursive_mutex>(*lock);
    t_held.push_back(&owner);
}

CPresetsManager::CStateHold::~CStateHold()
{
    const auto last = std::find(t_held.rbegin(), t_held.rend(), &m_owner);
    if (last != t_held.rend())
        t_held.erase(std::next(last).base());
    if (m_state)
        m_state.unlock();
    // Told with no lock of ours held (unless the caller holds one around us).
    if (m_outermost && m_owner.m_tellPending.exchange(false))
        m_owner.m_changed.Notify();
}

bool CPresetsManager::HeldHere() const
{
    return std::find(t_held.begin(), t_held.end(), this) != t_held.end();
}

CPresetsManager::CEntry::CEntry(CPresetsManager& owner)
{
    if (CHostDoor* door = owner.m_store.GetPresetsDoor())
        m_call.emplace(*door);
}

void CPresetsManager::Tell()
{
    if (HeldHere())
        m_tellPending = true;
    else
        m_changed.Notify();
}

CPresetsManager::CPresetsManager(IPresetStateStore& store, std::string factoryRoot, std::string userRoot,
                                 std::string userDefaultPath)
    : m_store(store)
    , m_factoryRoot(std::move(factoryRoot))
    , m_userRoot(std::move(userRoot))
    , m_userDefault(std::move(userDefaultPath))
{
    m_lists = std::make_shared<const CLists>(*this, m_factoryRoot, m_userRoot);
}

CPresetsManager::~CPresetsManager() = default;

std::shared_ptr<const IPresetLists> CPresetsManager::GetLists() const
{
    const std::lock_guard hold(m_listsLock);
    return m_lists;
}

const Velk::Containers::IConstVector<IPreset>& CPresetsManager::GetFactoryPresets() const
{
    return GetLists()->GetFactoryPresets();
}

const IPresetFolder& CPresetsManager::GetFactoryRoot() const
{
    return GetLists()->GetFactoryRoot();
}

const Velk::Containers::IConstVector<IPreset>& CPresetsManager::GetUserPresets() const
{
    return GetLists()->GetUserPresets();
}

const IPresetFolder& CPresetsManager::GetUserRoot() const
{
    return GetLists()->GetUserRoot();
}

void CPresetsManager::Refresh()
{
    const CEntry entry(*this);
    // Scanned with no lock held; published only when the folders changed,
    // so that what the thread that refreshes holds by reference stays.
    auto scanned = std::make_shared<const CLists>(*this, m_factoryRoot, m_userRoot);
    std::shared_ptr<const CLists> replaced;
    {
        const std::lock_guard hold(m_listsLock);
        if (m_lists && m_lists->Seen() == scanned->Seen())
            return;
        replaced = std::move(m_lists);
        m_lists = std::move(scanned);
    }
    // The old lists go when their last reader lets go of them (here, at
    // the latest, with no lock held).
    replaced.reset();
    Tell();
}

SCurrentPreset CPresetsManager::GetCurrent() const
{
    const std::lock_guard hold(m_currentLock);
    return {m_currentName, m_currentFile, m_loadedFile, m_loadedValues};
}

std::shared_ptr<const std::vector<double>> CPresetsManager::ReadPresetValues(const std::string& path)
{
    if (path.empty())
        return nullptr;
    Velk::Serialization::CXmlDataObject document("Preset");
    if (!LoadPluginXmlFile(path.c_str(), "Preset", document))
        return nullptr;
    // "params": "count", then "param0", "param1", ...
    class CParams : public Velk::Serialization::IDeSerialize
    {
    public:
        bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override
        {
            int count = -1;
            if (!stream.ReadInt("count", count) || count < 0 || count > kMaxStoredListCount)
                return false;
            values.resize(size_t(count));
            for (int i = 0; i < count; ++i)
                if (!stream.ReadDouble(("param" + std::to_string(i)).c_str(), values[size_t(i)]) ||
                    !std::isfinite(values[size_t(i)]))
                    return false;
            return true;
        }
        std::vector<double> values;
    } params;
    if (!document.ReadObject("params", params))
        return nullptr;
    return std::make_shared<const std::vector<double>>(std::move(params.values));
}

int CPresetsManager::GetCurrentPresetIndex() const
{
    return GetLists()->IndexOf(GetCurrent().file);
}

bool CPresetsManager::Step(int direction)
{
    const CEntry entry(*this);
    const CStateHold hold(*this);
    const std::shared_ptr<const IPresetLists> lists = GetLists();
    const int count = lists->GetCount();
    if (count == 0)
        return false;
    // The step reads where it goes from and advances under one owner: a step
    // under way on another thread counts, this one goes on from its preset.
    std::string target;
    uint64_t step = 0;
    {
        const std::lock_guard owner(m_currentLock);
        const int current = lists->IndexOf(m_stepsUnderWay > 0 ? m_stepTarget : m_currentFile);
        const int next = current < 0 ? (direction > 0 ? 0 : count - 1) : (current + direction + count) % count;
        target = lists->GetAt(next)->GetFilePath();
        m_stepTarget = target;
        step = ++m_stepCount;
        ++m_stepsUnderWay;
    }
    bool ok = Load(target.c_str(), "Preset");
    // A later step's restore may have come before this one's: the newest
    // step's preset is loaded again, so that it is the one that stays.
    for (int again = 0;; ++again) {
        {
            const std::lock_guard owner(m_currentLock);
            if (step == m_stepCount || again == kMaxStepReloads) {
                --m_stepsUnderWay;
                break;
            }
            step = m_stepCount;
            target = m_stepTarget;
        }
        ok = Load(target.c_str(), "Preset") && ok;
    }
    return ok;
}

bool CPresetsManager::SavePresetFile(const char* path, const char* context)
{
    const CEntry entry(*this);
    const CStateHold hold(*this);
    if (!path || !*path || !m_store.SavePresetState(path, context ? context : "Preset")) {
        LogPluginError("the preset could not be saved", path);
        return false;
    }
    Show(path, true);
    return true;
}

bool CPresetsManager::LoadPresetFile(const char* path, const char* context)
{
    const CEntry entry(*this);
    const CStateHold hold(*this);
    return Load(path, context);
}

bool CPresetsManager::Load(const char* path, const char* context)
{
    if (!path || !*path || !m_store.LoadPresetState(path, context ? context : "Preset")) {
        LogPluginError("the preset could not be loaded", path);
        return false;
    }
    // The store restores the preset's name and file with its values.
    return true;
}

void CPresetsManager::SetCurrentFile(const char* path)
{
    const CEntry entry(*this);
    const CStateHold hold(*this);
    Show(path, false);
}

void CPresetsManager::Show(const char* path, bool loaded)
{
    // The user default's file (Revert of an instance started from it) keeps
    // the user default's name: its file title is the factory default's.
    const bool userDefault = path && !m_userDefault.empty() && m_userDefault == path;
    // The file read before the record is taken: no file is read under it.
    const std::shared_ptr<const std::vector<double>> values = loaded ? ReadPresetValues(path ? path : "") : nullptr;
    {
        const std::lock_guard hold(m_currentLock);
        m_currentName = userDefault ? kUserDefaultName : FileTitle(path);
        m_currentFile = path ? path : "";
        if (loaded) {
            m_loadedFile = m_currentFile;
            m_loadedValues = values;
        }
    }
    Tell();
}

void CPresetsManager::SetCurrent(const char* name, const char* file)
{
    // A preset's load (and a state that names the file it was loaded from)
    // records the file with the values it holds: a restored state's own
    // values may differ from them.
    const std::shared_ptr<const std::vector<double>> values = ReadPresetValues(file ? file : "");
    {
        const std::lock_guard hold(m_currentLock);
        m_currentName = name ? name : "";
        m_currentFile = file ? file : "";
        m_loadedFile = m_currentFile;
        m_loadedValues = values;
    }
    Tell();
}

const IPreset* CPresetsManager::FindFactoryPreset(const char* name) const
{
    const auto& list = GetLists()->GetFactoryPresets();
    for (int i = 0; name && i < list.GetCount(); ++i)
        if (std::strcmp(list.GetAt(i)->GetName(), name) == 0)
            return list.GetAt(i);
    return nullptr;
}

bool CPresetsManager::SaveUserDefaultPreset()
{
    const CEntry entry(*this);
    if (m_userDefault.empty())
        return false;
    const size_t slash = m_userDefault.rfind('/');
    if (slash != std::string::npos)
        Velk::System::CreateFolderRecursive(m_userDefault.substr(0, slash).c_str());
    const bool ok = m_store.SavePresetState(m_userDefault.c_str(), "Preset");
    if (!ok)
        LogPluginError("the default preset could not be saved", m_userDefault.c_str());
    return ok;
}

bool CPresetsManager::ClearUserDefaultPreset()
{
    return !m_userDefault.empty()
           && (std::remove(m_userDefault.c_str()) == 0 || !Velk::System::PathExists(m_userDefault.c_str()));
}

bool CPresetsManager::HasUserDefaultPreset() const
{
    return !m_userDefault.empty() && Velk::System::PathExists(m_userDefault.c_str())
           && !Velk::System::IsDirectory(m_userDefault.c_str());
}

} // namespace Velk::Audio::Plugin
