#pragma once

#include "audio/plugin/core/IPresetsManager.h"
#include "core/containers/IConstVector.h"
#include "core/system/CMTEventProvider.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Velk::Audio::Plugin {

// Where presets are read from and written to: the plug-in state.
class IPresetStateStore
{
public:
    virtual bool SavePresetState(const char* path, const char* context) = 0;
    virtual bool LoadPresetState(const char* path, const char* context) = 0;
    // Held across a preset's load or save and the current preset it names,
    // so that a state saved meanwhile gives the preset's values with its
    // name. Recursive (the store takes it too); null: none.
    virtual std::recursive_mutex* GetStateLock() { return nullptr; }
    virtual ~IPresetStateStore() = default;
};

// The factory and user presets: ".preset" files below two root folders,
// each folder a bank, listed in name order.
class CPresetsManager : public virtual IPresetsManager
{
public:
    static constexpr const char* kExtension = ".preset";
    // What a new instance started from the user default shows as its preset.
    static constexpr const char* kUserDefaultName = "User Default";

    CPresetsManager(IPresetStateStore& store, std::string factoryRoot, std::string userRoot,
                    std::string userDefaultPath);
    ~CPresetsManager() override;
    CPresetsManager(const CPresetsManager&) = delete;
    CPresetsManager& operator=(const CPresetsManager&) = delete;

    const Velk::Containers::IConstVector<IPreset>& GetFactoryPresets() const override { return m_factory.list; }
    const IPresetFolder& GetFactoryRoot() const override;
    const Velk::Containers::IConstVector<IPreset>& GetUserPresets() const override { return m_user.list; }
    const IPresetFolder& GetUserRoot() const override;
    void Refresh() override;
    // The texts themselves: for the thread that loads presets (GetCurrent
    // from any other).
    const char* GetCurrentPresetName() const override { return m_currentName.c_str(); }
    const char* GetCurrentPresetFile() const override { return m_currentFile.c_str(); }
    int GetCurrentPresetIndex() const override;
    bool LoadPreviousPreset() override { return Step(-1); }
    bool LoadNextPreset() override { return Step(+1); }
    Velk::Core::IEventProvider& GetPresetsChangedEvent() override { return m_changed; }
    bool SavePresetFile(const char* path, const char* context) override;
    bool LoadPresetFile(const char* path, const char* context) override;
    void SetCurrentFile(const char* path) override;
    const char* GetLoadedPresetFile() const override { return m_loadedFile.c_str(); }
    SCurrentPreset GetCurrent() const override;
    bool SaveUserDefaultPreset() override;
    bool ClearUserDefaultPreset() override;

    // The factory preset of that name (its file title), or null.
    const IPreset* FindFactoryPreset(const char* name) const;
    // Kept in the plug-in state: the name and file without loading anything
    // (the file is the loaded one from then on).
    void SetCurrent(const char* name, const char* file);
    const char* GetUserDefaultPath() const { return m_userDefault.c_str(); }

    class CPreset;
    class CFolder;

private:
    struct STree
    {
        std::unique_ptr<CFolder> root;
        class CList : public virtual Velk::Containers::IConstVector<IPreset>
        {
        public:
            int32_t GetCount() const override { return int32_t(items.size()); }
            const IPreset* GetAt(int32_t index) const override;
            std::vector<std::unique_ptr<CPreset>> items;
        } list;
    };

    void Scan(STree& tree, const std::string& root);
    // Shows a file as current; loaded: it is also the file loaded or saved.
    void Show(const char* path, bool loaded);
    bool Step(int direction);
    std::unique_lock<std::recursive_mutex> LockState();

    IPresetStateStore& m_store;
    std::string m_factoryRoot, m_userRoot, m_userDefault;
    STree m_factory, m_user;
    // Written under m_currentLock (and the store's state lock, where there
    // is one); read by GetCurrent under it on any thread.
    mutable std::mutex m_currentLock;
    std::string m_currentName, m_currentFile;
    std::string m_loadedFile;
    Velk::System::CMTEventProvider m_changed;
};

} // namespace Velk::Audio::Plugin
