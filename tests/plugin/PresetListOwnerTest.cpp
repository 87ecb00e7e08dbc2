// The owners of what a host's threads reach besides the saved state: the
// preset lists and the current preset, the MIDI controller's settings and the
// global settings. Host threads read and step while the window's thread
// opens the presets menu and edits; what the owners change is told after
// their locks are let go.
#include "audio/plugin/core/CAudioPluginDefaultSettings.h"
#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "audio/plugin/core/CMIDIController.h"
#include "audio/plugin/core/IPresetsManager.h"
#include "audio/plugin/core/PluginFiles.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "audio/plugin/gui/CGUIConnections.h"
#include "core/containers/CCharString.h"
#include "core/containers/IVector.h"
#include "core/events/CEventProvider.h"
#include "core/events/ICommand.h"
#include "core/events/IEventProvider.h"
#include "gui/windows/Menus.h"
#include "tests/plugin/PluginCoreFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Velk::Audio::Plugin;
namespace fs = std::filesystem;
using VelkPluginTest::CWatchdog;

namespace {

class CCall : public Velk::Core::ICommand
{
public:
    explicit CCall(std::function<void()> call) : m_call(std::move(call)) {}
    void Execute() override { m_call(); }

private:
    std::function<void()> m_call;
};

// Whether another thread can take `lock` now (a recursive lock the calling
// thread holds counts as held). Bounded: a thread that cannot take it in
// 2 s is taken as held.
template <class TLock>
bool FreeForOthers(TLock& lock)
{
    auto probe = std::async(std::launch::async, [&lock] {
        if (!lock.try_lock())
            return false;
        lock.unlock();
        return true;
    });
    return probe.wait_for(std::chrono::seconds(2)) == std::future_status::ready && probe.get();
}

// Whether another thread gets a whole copy of the controller's settings
// within 2 s (not while this thread holds their owner). The probing thread
// is left to end by itself when it cannot.
bool SettingsFreeForOthers(const CMIDIController& midi)
{
    auto copied = std::make_shared<std::atomic<bool>>(false);
    std::thread([&midi, copied] {
        midi.CopyInputs();
        *copied = true;
    }).detach();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!*copied && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return *copied;
}

// The core's presets as the window's menu reaches them, with a changed event
// of its own that nothing raises: this window has no thread of its own to
// take the host threads' preset-info refreshes (it never makes a window).
class CMenuPresets : public IPresetsManager
{
public:
    explicit CMenuPresets(IPresetsManager& presets) : m(presets) {}
    std::shared_ptr<const IPresetLists> GetLists() const override { return m.GetLists(); }
    const Velk::Containers::IConstVector<IPreset>& GetFactoryPresets() const override { return m.GetFactoryPresets(); }
    const IPresetFolder& GetFactoryRoot() const override { return m.GetFactoryRoot(); }
    const Velk::Containers::IConstVector<IPreset>& GetUserPresets() const override { return m.GetUserPresets(); }
    const IPresetFolder& GetUserRoot() const override { return m.GetUserRoot(); }
    void Refresh() override { m.Refresh(); }
    SCurrentPreset GetCurrent() const override { return m.GetCurrent(); }
    int GetCurrentPresetIndex() const override { return m.GetCurrentPresetIndex(); }
    bool LoadPreviousPreset() override { return m.LoadPreviousPreset(); }
    bool LoadNextPreset() override { return m.LoadNextPreset(); }
    Velk::Core::IEventProvider& GetPresetsChangedEvent() override { return quiet; }
    bool SavePresetFile(const char* path, const char* context) override { return m.SavePresetFile(path, context); }
    bool LoadPresetFile(const char* path, const char* context) override { return m.LoadPresetFile(path, context); }
    void SetCurrentFile(const char* path) override { m.SetCurrentFile(path); }
    bool SaveUserDefaultPreset() override { return m.SaveUserDefaultPreset(); }
    bool ClearUserDefaultPreset() override { return m.ClearUserDefaultPreset(); }
    bool HasUserDefaultPreset() const override { return m.HasUserDefaultPreset(); }

private:
    IPresetsManager& m;
    Velk::Core::CEventProvider quiet;
};

class PresetListOwner : public VelkPluginTest::PluginCoreFixture
{
protected:
    PresetListOwner()
    {
        user = core->GetDataPath().GetUserPresetsFolder();
        fs::create_directories(user / "Bank");
        // User presets saved from one another: each keeps, as the preset it
        // was saved from, a name that matches its file.
        CPresetsManager& presets = core->GetPresetsManager();
        for (const char* name : {"Bank/One", "Bank/Two", "Three", "Four"})
            EXPECT_TRUE(presets.SavePresetFile((user / (std::string(name) + ".preset")).c_str(), nullptr)) << name;
        presets.Refresh();
    }

    std::unique_ptr<CAudioPluginInternalsBase> core = MakeCore();
    fs::path user;
};

} // namespace

TEST_F(PresetListOwner, HostThreadsReadAndStepTheListsWhileTheWindowOpensThePresetsMenu)
{
    IPresetsManager& presets = *core->GetConnections().GetPresetsManager();
    CMenuPresets menuPresets(presets);
    CGUIConnections connections;
    connections.CopyFrom(&core->GetConnections());
    connections.m_PresetsManager = &menuPresets;
    CAudioPluginSkinGUI gui;
    gui.SetConnections(&connections);
    const std::string extra = user / "Extra.preset";
    const std::string source = user / "Three.preset";
    std::atomic<bool> windowDone {false};
    std::atomic<int> mixed {0}, steps {0}, failedSteps {0}, reads {0};
    {
        const CWatchdog watchdog(std::chrono::seconds(120), "the host threads and the menu");
        std::vector<std::thread> hosts;
        for (int h = 0; h < 3; ++h)
            hosts.emplace_back([&, h] {
                for (int i = 0; i < 4000 && !windowDone; ++i) {
                    const std::shared_ptr<const IPresetLists> lists = presets.GetLists();
                    size_t length = 0;
                    for (int p = 0; p < lists->GetCount(); ++p)
                        length += std::string(lists->GetAt(p)->GetName()).size() +
                                  std::string(lists->GetAt(p)->GetFilePath()).size();
                    const IPresetFolder& root = lists->GetUserRoot();
                    for (int f = 0; f < root.GetSubFolders().GetCount(); ++f)
                        length += std::string(root.GetSubFolders().GetAt(f)->GetName()).size();
                    reads += length > 0 ? 1 : 0;
                    const int index = presets.GetCurrentPresetIndex();
                    EXPECT_GE(index, -1);
                    // One preset's name with its own file, never another's.
                    const SCurrentPreset current = presets.GetCurrent();
                    if (current.name != FileTitle(current.file.c_str()))
                        ++mixed;
                    reads += presets.GetCurrentPresetName().size() + presets.GetCurrentPresetFile().size() > 0;
                    if (i % 4 == h) {
                        const bool ok = h == 1 ? presets.LoadPreviousPreset() : presets.LoadNextPreset();
                        ++(ok ? steps : failedSteps);
                    }
                }
            });
        // The window's thread: the menu opens again and again while a folder
        // (and now and then a preset) comes and goes, so that each opening
        // publishes new lists.
        std::string text;
        {
            std::ifstream in(source, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        for (int i = 0; i < 120; ++i) {
            if (i % 2 == 0)
                fs::create_directory(user / "Empty");
            else
                fs::remove(user / "Empty");
            if (i % 20 == 0)
                std::ofstream(extra, std::ios::binary) << text;
            else if (i % 20 == 10)
                fs::remove(extra);
            Velk::GUI::CPopupMenu menu;
            gui.FillPresetsMenu(menu);
            EXPECT_GT(menu.GetItemCount(), 4);
        }
        windowDone = true;
        for (std::thread& host : hosts)
            host.join();
    }
    EXPECT_EQ(mixed.load(), 0);
    EXPECT_GT(steps.load(), 0);
    // A step that meets a file removed under it fails and is logged; the
    // others load.
    EXPECT_LE(failedSteps.load(), steps.load());
    EXPECT_GT(reads.load(), 0);
    gui.SetConnections(nullptr);
}

TEST_F(PresetListOwner, AHeldListingStaysWholeAndARefreshThatFindsNoChangePublishesNothing)
{
    CPresetsManager& presets = core->GetPresetsManager();
    int told = 0;
    CCall count([&] { ++told; });
    presets.GetPresetsChangedEvent().AddListener(&count);

    const std::shared_ptr<const IPresetLists> before = presets.GetLists();
    const int count0 = before->GetCount();
    presets.Refresh();
    EXPECT_EQ(presets.GetLists(), before);
    EXPECT_EQ(told, 0);

    // A new file: new lists, told once; the held ones are as they were.
    const std::string added = user / "Bank" / "Added.preset";
    fs::copy_file(user / "Three.preset", added);
    presets.Refresh();
    const std::shared_ptr<const IPresetLists> after = presets.GetLists();
    EXPECT_NE(after, before);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(after->GetCount(), count0 + 1);
    EXPECT_EQ(before->GetCount(), count0);
    EXPECT_EQ(before->IndexOf(added), -1);
    EXPECT_GE(after->IndexOf(added), 0);
    EXPECT_STREQ(after->GetAt(after->IndexOf(added))->GetName(), "Added");
    EXPECT_EQ(before->GetAt(count0), nullptr);
    EXPECT_EQ(before->GetAt(-1), nullptr);

    // The index and a step follow the lists published.
    ASSERT_TRUE(presets.LoadPresetFile(added.c_str(), nullptr));
    EXPECT_EQ(presets.GetCurrentPresetIndex(), after->IndexOf(added));
    ASSERT_TRUE(presets.LoadNextPreset());
    EXPECT_EQ(presets.GetCurrentPresetIndex(), after->IndexOf(added) + 1);
    EXPECT_EQ(presets.GetCurrent().file, after->GetAt(after->IndexOf(added) + 1)->GetFilePath());
    presets.GetPresetsChangedEvent().RemoveListener(&count);
}

TEST_F(PresetListOwner, PresetChangesAreToldAfterTheStateLockIsLetGo)
{
    CPresetsManager& presets = core->GetPresetsManager();
    auto& state = core->GetStateOwnerLock();
    std::vector<bool> free;
    CCall probe([&] { free.push_back(FreeForOthers(state)); });
    presets.GetPresetsChangedEvent().AddListener(&probe);
    const std::string three = user / "Three.preset";
    const std::string saved = user / "Saved.preset";
    const std::string stateText = core->SaveStateText("Preset");

    const struct
    {
        const char* what;
        std::function<bool()> run;
    } cases[] = {
        {"load", [&] { return presets.LoadPresetFile(three.c_str(), nullptr); }},
        {"next", [&] { return presets.LoadNextPreset(); }},
        {"previous", [&] { return presets.LoadPreviousPreset(); }},
        {"save", [&] { return presets.SavePresetFile(saved.c_str(), nullptr); }},
        {"named file", [&] { presets.SetCurrentFile(three.c_str()); return true; }},
        {"restore", [&] { return core->LoadStateText(stateText.data(), stateText.size(), "Preset"); }},
        {"refresh", [&] { fs::copy_file(three, user / "New.preset"); presets.Refresh(); return true; }},
    };
    for (const auto& c : cases) {
        free.clear();
        ASSERT_TRUE(c.run()) << c.what;
        EXPECT_FALSE(free.empty()) << c.what;
        for (bool wasFree : free)
            EXPECT_TRUE(wasFree) << c.what;
    }
    presets.GetPresetsChangedEvent().RemoveListener(&probe);
}

TEST_F(PresetListOwner, AControlSettingIsToldAfterItsOwnerIsLetGo)
{
    CMIDIController& midi = core->GetMIDIController();
    ASSERT_GT(midi.GetInputs().GetCount(), 0);
    IMIDICCSetting& input = *midi.GetInputCCSettings().GetAt(0);
    IMIDIActionTriggerSetting& trigger = midi.GetNextPresetTrigger();
    std::vector<bool> free;
    CCall probe([&] { free.push_back(SettingsFreeForOthers(midi)); });
    input.GetChangeEventProvider().AddListener(&probe);
    trigger.GetChangeEventProvider().AddListener(&probe);

    input.SetNumber(21);
    input.SetNumber(21); // the same value: nothing told
    trigger.SetChannel(3);
    {
        // Edits under one hold are told once, when it ends.
        const CMIDIController::CSettingsHold hold(midi);
        input.SetChannel(2);
        input.SetCurve(1);
        EXPECT_TRUE(free.size() == 2u);
    }
    EXPECT_EQ(free, (std::vector<bool> {true, true, true}));
    EXPECT_EQ(midi.CopyInputs()[0].GetNumber(), 21);
    EXPECT_EQ(midi.CopyInputs()[0].GetChannel(), 2);
    EXPECT_EQ(midi.CopyTrigger(0).GetChannel(), 3);
    input.GetChangeEventProvider().RemoveListener(&probe);
    trigger.GetChangeEventProvider().RemoveListener(&probe);
}

TEST_F(PresetListOwner, ARestoreAppliesTheControlSettingsWholeWhileTheWindowReadsAndEdits)
{
    CMIDIController& midi = core->GetMIDIController();
    const int count = midi.GetInputs().GetCount();
    ASSERT_GT(count, 1);
    // Two states whose control settings all take one number each.
    std::string states[2];
    for (int s = 0; s < 2; ++s) {
        for (int i = 0; i < count; ++i)
            midi.GetInputs().Item(i).SetNumber(10 + 10 * s);
        states[s] = core->SaveStateText("Preset");
    }
    std::atomic<bool> done {false};
    std::atomic<int> mixedReads {0}, mixedSaves {0};
    {
        const CWatchdog watchdog(std::chrono::seconds(120), "restores beside the window's reads");
        std::thread host([&] {
            for (int r = 0; r < 300; ++r)
                EXPECT_TRUE(core->LoadStateText(states[r % 2].data(), states[r % 2].size(), "Preset"));
            done = true;
        });
        std::thread saver([&] {
            while (!done) {
                // A save holds the state lock: it sees one restore whole.
                const std::string text = core->SaveStateText("Preset");
                const bool ten = text.find("number=\"10\"") != std::string::npos;
                const bool twenty = text.find("number=\"20\"") != std::string::npos;
                mixedSaves += ten && twenty ? 1 : 0;
            }
        });
        // The window's thread reads copies without the state lock, and edits
        // the output settings the states do not name apart.
        for (int i = 0; !done && i < 100000; ++i) {
            const std::vector<CMIDICCSetting> copy = midi.CopyInputs();
            for (const CMIDICCSetting& setting : copy)
                if (setting.GetNumber() != copy[0].GetNumber()) {
                    ++mixedReads;
                    break;
                }
            if (midi.GetOutputs().GetCount() > 0)
                midi.GetOutputs().Item(0).SetCurve(i % 7);
        }
        host.join();
        saver.join();
    }
    EXPECT_EQ(mixedReads.load(), 0);
    EXPECT_EQ(mixedSaves.load(), 0);
}

TEST_F(PresetListOwner, TheGlobalSettingsHaveOneOwnerForTheWindowAndARestore)
{
    CAudioPluginDefaultSettings& global = core->GetDefaultSettings();
    CMIDIController& midi = core->GetMIDIController();
    const int count = int(global.CopyInputCCSettings().size());
    ASSERT_GT(count, 1);
    // A state that follows the global control settings: a restore on a host's
    // thread takes them while the window writes them.
    core->GetUseGlobalInputCCSettings().SetValue(true);
    const std::string followed = core->SaveStateText("Preset");
    std::vector<CMIDICCSetting> lists[2];
    for (int s = 0; s < 2; ++s) {
        lists[s] = global.CopyInputCCSettings();
        for (CMIDICCSetting& setting : lists[s])
            setting.SetNumber(30 + 10 * s);
    }
    struct CList : Velk::Containers::IConstVector<IMIDICCSetting>
    {
        explicit CList(const std::vector<CMIDICCSetting>& items) : m_items(items) {}
        int32_t GetCount() const override { return int32_t(m_items.size()); }
        const IMIDICCSetting* GetAt(int32_t index) const override { return &m_items[size_t(index)]; }
        const std::vector<CMIDICCSetting>& m_items;
    };
    const CList first(lists[0]), second(lists[1]);
    std::atomic<bool> done {false};
    std::atomic<int> mixed {0};
    {
        const CWatchdog watchdog(std::chrono::seconds(120), "restores beside the window's global edits");
        std::thread host([&] {
            for (int r = 0; r < 200; ++r) {
                EXPECT_TRUE(core->LoadStateText(followed.data(), followed.size(), "Preset"));
                const std::vector<CMIDICCSetting> taken = midi.CopyInputs();
                for (const CMIDICCSetting& setting : taken)
                    if (setting.GetNumber() != taken[0].GetNumber())
                        ++mixed;
                Velk::Core::CCharString skin;
                global.GetSkinFile(skin);
                EXPECT_TRUE(global.GetProgramChangeChannel() >= 0);
            }
            done = true;
        });
        for (int i = 0; !done && i < 100000; ++i) {
            global.SetInputCCSettings(i % 2 ? second : first);
            global.SetSkinFile(i % 2 ? "/skins/A.xml" : "/skins/Another.xml");
            global.SetProgramChangeChannel(i % 17);
        }
        host.join();
    }
    EXPECT_EQ(mixed.load(), 0);
    EXPECT_TRUE(global.Save());
    EXPECT_TRUE(global.Load());
}
