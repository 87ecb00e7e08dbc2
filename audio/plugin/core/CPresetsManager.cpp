#include "audio/plugin/core/CPresetsManager.h"

#include "audio/plugin/core/PluginFiles.h"
#include "core/files/FileSystem.h"

#include <algorithm>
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

const IPresetFolder& CPresetsManager::GetFactoryRoot() const
{
    return *m_factory.root;
}

const IPresetFolder& CPresetsManager::GetUserRoot() const
{
    return *m_user.root;
}

const IPreset* CPresetsManager::STree::CList::GetAt(int32_t index) const
{
    return items[size_t(index)].get();
}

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

} // namespace

CPresetsManager::CPresetsManager(IPresetStateStore& store, std::string factoryRoot, std::string userRoot,
                                 std::string userDefaultPath)
    : m_store(store)
    , m_factoryRoot(std::move(factoryRoot))
    , m_userRoot(std::move(userRoot))
    , m_userDefault(std::move(userDefaultPath))
{
    Refresh();
}

CPresetsManager::~CPresetsManager() = default;

void CPresetsManager::Scan(STree& tree, const std::string& root)
{
    tree.list.items.clear();
    tree.root = std::make_unique<CFolder>(LastName(root), root);
    struct SWalker
    {
        CPresetsManager& owner;
        STree& tree;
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
                }
            }
            for (const std::string& name : folders) {
                auto* sub = new CFolder(name, path + name + "/");
                folder.m_folders.items.emplace_back(sub);
                Walk(*sub, path + name + "/", depth + 1);
            }
        }
    } walker {*this, tree};
    if (!root.empty())
        walker.Walk(*tree.root, root, 0);
}

void CPresetsManager::Refresh()
{
    Scan(m_factory, m_factoryRoot);
    Scan(m_user, m_userRoot);
    m_changed.Notify();
}

SCurrentPreset CPresetsManager::GetCurrent() const
{
    const std::lock_guard<std::mutex> hold(m_currentLock);
    return {m_currentName, m_currentFile, m_loadedFile};
}

std::unique_lock<std::recursive_mutex> CPresetsManager::LockState()
{
    std::recursive_mutex* lock = m_store.GetStateLock();
    return lock ? std::unique_lock<std::recursive_mutex>(*lock) : std::unique_lock<std::recursive_mutex>();
}

int CPresetsManager::GetCurrentPresetIndex() const
{
    const std::string current = GetCurrent().file;
    if (current.empty())
        return -1;
    for (int i = 0; i < int(m_factory.list.items.size()); ++i)
        if (current == m_factory.list.items[size_t(i)]->GetFilePath())
            return i;
    for (int i = 0; i < int(m_user.list.items.size()); ++i)
        if (current == m_user.list.items[size_t(i)]->GetFilePath())
            return int(m_factory.list.items.size()) + i;
    return -1;
}

bool CPresetsManager::Step(int direction)
{
    // The step is taken from the preset current when it loads the next.
    const auto hold = LockState();
    const int count = int(m_factory.list.items.size() + m_user.list.items.size());
    if (count == 0)
        return false;
    const int current = GetCurrentPresetIndex();
    const int next = current < 0 ? (direction > 0 ? 0 : count - 1) : (current + direction + count) % count;
    const int factoryCount = int(m_factory.list.items.size());
    const CPreset& preset = next < factoryCount ? *m_factory.list.items[size_t(next)]
                                                : *m_user.list.items[size_t(next - factoryCount)];
    return LoadPresetFile(preset.GetFilePath(), "Preset");
}

bool CPresetsManager::SavePresetFile(const char* path, const char* context)
{
    const auto hold = LockState();
    if (!path || !*path || !m_store.SavePresetState(path, context ? context : "Preset")) {
        LogPluginError("the preset could not be saved", path);
        return false;
    }
    Show(path, true);
    return true;
}

bool CPresetsManager::LoadPresetFile(const char* path, const char* context)
{
    const auto hold = LockState();
    if (!path || !*path || !m_store.LoadPresetState(path, context ? context : "Preset")) {
        LogPluginError("the preset could not be loaded", path);
        return false;
    }
    // The store restores the preset's name and file with its values.
    return true;
}

void CPresetsManager::SetCurrentFile(const char* path)
{
    const auto hold = LockState();
    Show(path, false);
}

void CPresetsManager::Show(const char* path, bool loaded)
{
    // The user default's file (Revert of an instance started from it) keeps
    // the user default's name: its file title is the factory default's.
    const bool userDefault = path && !m_userDefault.empty() && m_userDefault == path;
    {
        const std::lock_guard<std::mutex> hold(m_currentLock);
        m_currentName = userDefault ? kUserDefaultName : FileTitle(path);
        m_currentFile = path ? path : "";
        if (loaded)
            m_loadedFile = m_currentFile;
    }
    m_changed.Notify();
}

void CPresetsManager::SetCurrent(const char* name, const char* file)
{
    {
        const std::lock_guard<std::mutex> hold(m_currentLock);
        m_currentName = name ? name : "";
        m_currentFile = file ? file : "";
        m_loadedFile = m_currentFile;
    }
    m_changed.Notify();
}

const IPreset* CPresetsManager::FindFactoryPreset(const char* name) const
{
    for (const auto& preset : m_factory.list.items)
        if (name && std::strcmp(preset->GetName(), name) == 0)
            return preset.get();
    return nullptr;
}

bool CPresetsManager::SaveUserDefaultPreset()
{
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

} // namespace Velk::Audio::Plugin
