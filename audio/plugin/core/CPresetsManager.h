#pragma once

#include "audio/plugin/core/CHostDoor.h"
#include "audio/plugin/core/IPresetsManager.h"
#include "core/containers/IConstVector.h"
#include "core/system/CMTEventProvider.h"
#include "core/system/HeldLocks.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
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
    // The door of the plug-in the presets belong to: a call into the presets
    // that may tell the host is a call of that plug-in's, so a delete from a
    // callback inside it finishes once it has returned. Null: none.
    virtual CHostDoor* GetPresetsDoor() { return nullptr; }
    virtual ~IPresetStateStore() = default;
};

// The factory and user presets: ".preset" files below two root folders,
// each folder a bank, listed in name order. It owns the lists and the
// current preset: a refresh (on any thread, the window's when the presets
// menu opens) publishes new lists whole, and readers hold the ones they
// read; a step reads where it goes from and advances under the owner's
// lock, so that steps on two threads at once each count. What changes is
// told once the owner's locks are let go. Each entry that may tell the host
// (a step, a load, a save, a refresh) is an outermost call of the plug-in's:
// a host's callback inside one that deletes the plug-in destroys it only once
// the entry has returned.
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

    std::shared_ptr<const IPresetLists> GetLists() const override;
    const Velk::Containers::IConstVector<IPreset>& GetFactoryPresets() const override;
    const IPresetFolder& GetFactoryRoot() const override;
    const Velk::Containers::IConstVector<IPreset>& GetUserPresets() const override;
    const IPresetFolder& GetUserRoot() const override;
    void Refresh() override;
    int GetCurrentPresetIndex() const override;
    bool LoadPreviousPreset() override { return Step(-1); }
    bool LoadNextPreset() override { return Step(+1); }
    Velk::Core::IEventProvider& GetPresetsChangedEvent() override { return m_changed; }
    bool SavePresetFile(const char* path, const char* context) override;
    bool LoadPresetFile(const char* path, const char* context) override;
    void SetCurrentFile(const char* path) override;
    SCurrentPreset GetCurrent() const override;
    bool SaveUserDefaultPreset() override;
    bool ClearUserDefaultPreset() override;
    bool HasUserDefaultPreset() const override;

    // The factory preset of that name (its file title), or null; valid
    // while the lists it was found in are the ones published.
    const IPreset* FindFactoryPreset(const char* name) const;
    // Kept in the plug-in state: the name and file without loading anything
    // (the file is the loaded one from then on).
    void SetCurrent(const char* name, const char* file);
    const char* GetUserDefaultPath() const { return m_userDefault.c_str(); }
    // The parameter values a preset file holds, read whole; null when it
    // cannot be read.
    static std::shared_ptr<const std::vector<double>> ReadPresetValues(const std::string& path);

    // Holds the store's state lock. What the presets change while a thread
    // holds one is told when that thread lets go of its outermost one (a
    // restore that names the current preset holds one across its apply).
    class CStateHold
    {
    public:
        explicit CStateHold(CPresetsManager& owner);
        ~CStateHold();
        CStateHold(const CStateHold&) = delete;
        CStateHold& operator=(const CStateHold&) = delete;

    private:
        CPresetsManager& m_owner;
        std::unique_lock<std::recursive_mutex> m_state;
        bool m_outermost;
    };

    class CPreset;
    class CFolder;
    class CLists;

private:
    // One entry point that may tell the host, for its length (see
    // IPresetStateStore::GetPresetsDoor); declared first, so that it ends last.
    class CEntry
    {
    public:
        explicit CEntry(CPresetsManager& owner);
        CEntry(const CEntry&) = delete;
        CEntry& operator=(const CEntry&) = delete;

    private:
        std::optional<CHostDoor::CCall> m_call;
    };

    // Shows a file as current; loaded: it is also the file loaded or saved.
    void Show(const char* path, bool loaded);
    bool Load(const char* path, const char* context);
    bool Step(int direction);
    // The presets changed: told now, or when this thread's outermost hold ends.
    void Tell();
    bool HeldHere() const;

    IPresetStateStore& m_store;
    std::string m_factoryRoot, m_userRoot, m_userDefault;
    // The lists published: replaced whole under m_listsLock, never changed.
    mutable Velk::System::TMutex<Velk::System::ELockKind::Presets> m_listsLock;
    std::shared_ptr<const CLists> m_lists;
    // Written under m_currentLock (and the store's state lock, where there
    // is one); read by GetCurrent under it on any thread.
    mutable Velk::System::TMutex<Velk::System::ELockKind::Presets> m_currentLock;
    std::string m_currentName, m_currentFile;
    std::string m_loadedFile;
    std::shared_ptr<const std::vector<double>> m_loadedValues;
    // Steps taken and under way, and where the last one went (under
    // m_currentLock): a step goes on from a step under way on another thread.
    std::string m_stepTarget;
    uint64_t m_stepCount = 0;
    int m_stepsUnderWay = 0;
    // A change made while a hold of this thread was up, to tell at its end.
    std::atomic<bool> m_tellPending {false};
    Velk::System::CMTEventProvider m_changed;
};

} // namespace Velk::Audio::Plugin
