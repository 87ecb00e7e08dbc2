// A host unloads a plug-in's module as soon as it deleted its last instance:
// when delete returns, the framework user's core (its class, filter chain and
// destructors, code of that module) is gone and nothing of it runs again, on
// any thread, whether the editor is open, a settings dialog, a popup menu or
// a file dialog is up, another host thread is inside a call of ours, or the host's callbacks chain through
// many instances and delete their own.
#include "audio/plugin/core/CAudioPluginInternalsBase.h"
#include "audio/plugin/core/CHostDoor.h"
#include "audio/plugin/gui/CAudioPluginSkinGUI.h"
#include "core/events/ICommand.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"
#include "tests/plugin/PluginCoreFixture.h"
#include "tests/support/QueuedInvoker.h"
#include "tests/support/TestWindowClass.h"
#include "tests/plugin/SettingsDialogSteps.h"
#include "tests/plugins/core/ModuleCoreRecord.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace Velk::Audio::Plugin;
namespace StandIn = Velk::Platform::Test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using VelkTestModule::SModuleCoreRecord;

namespace {

using CCall = VelkTestSupport::CFunctionCommand;

// The plug-in's module as a host holds it.
class CModule
{
public:
    CModule() : m_handle(dlopen(VELK_TEST_MODULE_CORE, RTLD_NOW | RTLD_LOCAL))
    {
        if (m_handle)
            m_create = reinterpret_cast<VelkTestCreateModuleCoreFn>(dlsym(m_handle, VELK_TEST_MODULE_CORE_ENTRY));
    }
    ~CModule() { Close(); }
    CModule(const CModule&) = delete;
    CModule& operator=(const CModule&) = delete;
    bool IsOpen() const { return m_create != nullptr; }
    CAudioPluginInternalsBase* Create(SModuleCoreRecord& record) { return m_create(&record); }
    void Close()
    {
        if (m_handle)
            dlclose(std::exchange(m_handle, nullptr));
        m_create = nullptr;
    }
    // Whether the module's code is unmapped (nothing keeps it loaded).
    static bool IsUnloaded() { return dlopen(VELK_TEST_MODULE_CORE, RTLD_NOW | RTLD_NOLOAD) == nullptr; }

private:
    void* m_handle;
    VelkTestCreateModuleCoreFn m_create = nullptr;
};

std::chrono::milliseconds Bound(int ms)
{
    return std::chrono::milliseconds(int64_t(ms * VelkTest::kBuildSlowdown));
}

bool PumpUntil(const std::function<bool()>& done)
{
    const auto deadline = Clock::now() + Bound(20000);
    while (!done() && Clock::now() < deadline) {
        StandIn::PumpMessages();
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

bool WaitUntil(const std::function<bool()>& done)
{
    const auto deadline = Clock::now() + Bound(20000);
    while (!done() && Clock::now() < deadline)
        std::this_thread::sleep_for(100us);
    return done();
}

void Settle()
{
    for (int i = 0; i < 5; ++i) {
        StandIn::PumpMessages();
        StandIn::AdvanceTime(60);
    }
    StandIn::PumpMessages();
}

// The stand-in's menu and file dialog answered for the time of a scope; the
// dialog's window is a popup owned by the editor's top-level window, active
// while it is up, as a live one is.
class CResponders
{
public:
    CResponders(StandIn::MenuResponder menu, StandIn::FileDialogResponder file)
        : m_menu(StandIn::SetMenuResponder(std::move(menu))), m_file(StandIn::SetFileDialogResponder(std::move(file)))
    {
    }
    ~CResponders()
    {
        StandIn::SetMenuResponder(std::move(m_menu));
        StandIn::SetFileDialogResponder(std::move(m_file));
    }
    CResponders(const CResponders&) = delete;
    CResponders& operator=(const CResponders&) = delete;

    static HWND OpenBox(HWND owner)
    {
        static const ATOM kClass = VelkTest::RegisterTestWindowClass(u"HostDeleteModule.Box", DefWindowProcW);
        EXPECT_NE(kClass, 0);
        const HWND box = CreateWindowExW(0, u"HostDeleteModule.Box", u"Open", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0,
                                         0, 200, 100, owner ? GetAncestor(owner, GA_ROOT) : nullptr, nullptr, nullptr,
                                         nullptr);
        SetActiveWindow(box);
        return box;
    }

private:
    StandIn::MenuResponder m_menu;
    StandIn::FileDialogResponder m_file;
};

class HostDeleteModule : public VelkPluginTest::PluginCoreFixture
{
protected:
    HostDeleteModule() : installed(InstallProductData(std::filesystem::path(temp.Path()) / "install")) {}
    ~HostDeleteModule() override
    {
        StandIn::ClearModalScript();
        if (frame.GetHandle())
            frame.DestroySystemObject();
        Settle();
    }
    // The host's frame with the editor in it; this thread is the window's.
    void OpenEditor(CAudioPluginInternalsBase& core)
    {
        ASSERT_TRUE(frame.Create(nullptr));
        SetWindowPos(frame.GetHandle(), nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
        ShowWindow(frame.GetHandle(), SW_SHOW);
        ASSERT_TRUE(core.CreatePluginGUI()->AttachToParentWindow(frame.GetHandle()));
        Settle();
    }

    TestSupport::CScopedEnv installed;
    Velk::GUI::CFrameWindow frame;
};

// What the host does around its delete.
enum class EAround
{
    EditorOpen,
    SettingsDialogUp,
    PopupMenuUp,
    FileDialogUp,
    EditorClosedFirst,
    AnotherThreadInsideAPresetsRefresh,
};

// A host thread deletes the module's only instance and unloads the module
// as soon as delete returns, while this thread (the host's GUI thread) goes
// on taking its messages: the core and its filter chain were destroyed
// before delete returned (on the window's thread when the editor ran
// there), the module is unmapped, and nothing of it runs after (a job left
// for the window's thread would run code of the unmapped module).
TEST_F(HostDeleteModule, WhenDeleteReturnsTheCoreIsGoneAndTheModuleMayGo)
{
    const struct
    {
        const char* name;
        EAround around;
    } rows[] = {
        {"the editor open", EAround::EditorOpen},
        {"a settings dialog up", EAround::SettingsDialogUp},
        {"the presets menu up", EAround::PopupMenuUp},
        {"the Load... file dialog up", EAround::FileDialogUp},
        {"the editor closed first", EAround::EditorClosedFirst},
        {"another host thread inside a presets refresh", EAround::AnotherThreadInsideAPresetsRefresh},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const VelkPluginTest::CWatchdog watchdog(60s, row.name);
        SModuleCoreRecord record;
        auto module = std::make_unique<CModule>();
        ASSERT_TRUE(module->IsOpen()) << dlerror();
        CAudioPluginInternalsBase* core = module->Create(record);
        const std::shared_ptr<CHostDoor> door = core->GetHostDoor().shared_from_this();
        std::atomic<bool> done {false}, destroyedWhenReturned {false}, filterGoneWhenReturned {false};
        std::atomic<bool> unloaded {false};
        std::thread::id deleter;
        const auto deleteAndUnload = [&] {
            deleter = std::this_thread::get_id();
            delete core;
            destroyedWhenReturned = record.coresDestroyed.load() == 1;
            filterGoneWhenReturned = record.filtersDestroyed.load() == 1;
            module->Close();
            unloaded = CModule::IsUnloaded();
            done = true;
        };
        std::thread host, refresher;
        // A menu or dialog that takes this thread's messages as a live one
        // does until it is ended; inside it the host deletes on its thread.
        bool endedBeforeDelete = false;
        const auto liveUntil = [&](const std::function<bool()>& ended) {
            host = std::thread(deleteAndUnload);
            PumpUntil([&] { return ended() || done.load(); });
            endedBeforeDelete = ended() && !done.load();
        };
        std::optional<CResponders> responders;
        switch (row.around) {
        case EAround::EditorOpen:
            OpenEditor(*core);
            host = std::thread(deleteAndUnload);
            break;
        case EAround::SettingsDialogUp: {
            OpenEditor(*core);
            auto* gui = &dynamic_cast<CAudioPluginSkinGUI&>(*core->GetPluginGUI());
            // Inside the dialog's modal loop the host deletes on its thread.
            StandIn::AddModalStep([&] { host = std::thread(deleteAndUnload); }, "a host thread deletes");
            gui->OpenPresetSettings();
            StandIn::ClearModalScript();
            break;
        }
        case EAround::PopupMenuUp:
        case EAround::FileDialogUp: {
            OpenEditor(*core);
            auto* gui = &dynamic_cast<CAudioPluginSkinGUI&>(*core->GetPluginGUI());
            // A choice the menu comes back with once ended is not taken.
            responders.emplace([&](HMENU, HWND, POINT) {
                liveUntil([] { return StandIn::MenuEndAsked(); });
                return std::vector<int> {0};
            },
                               [&](const StandIn::FileDialogRequest& request) {
                                   const HWND box = CResponders::OpenBox(request.owner);
                                   liveUntil([box] { return !IsWindow(box); });
                                   if (IsWindow(box))
                                       DestroyWindow(box);
                                   return StandIn::FileDialogAnswer {};
                               });
            // As the skin's buttons run them: posted to the window's thread.
            gui->GetAction(row.around == EAround::PopupMenuUp ? CAudioPluginSkinGUI::kOpenPresetsMenu
                                                               : CAudioPluginSkinGUI::kLoadPreset)
                .Execute();
            break;
        }
        case EAround::EditorClosedFirst:
            OpenEditor(*core);
            core->GetPluginGUI()->DetachFromParentWindow();
            frame.DestroySystemObject();
            Settle();
            host = std::thread(deleteAndUnload);
            break;
        case EAround::AnotherThreadInsideAPresetsRefresh: {
            // A preset the lists have not seen: the refresh tells the host,
            // whose listener returns once the delete has shut the door.
            CPresetsManager& presets = core->GetPresetsManager();
            ASSERT_GE(presets.GetFactoryPresets().GetCount(), 1);
            const std::filesystem::path user = presets.GetUserRoot().GetPath();
            std::filesystem::create_directories(user);
            std::filesystem::copy_file(presets.GetFactoryPresets().GetAt(0)->GetFilePath(), user / "new.preset");
            std::atomic<bool> inside {false};
            CCall listener([&] {
                inside = true;
                WaitUntil([&] { return door->IsCut(); });
            });
            presets.GetPresetsChangedEvent().AddListener(&listener);
            refresher = std::thread([&presets] { presets.Refresh(); });
            ASSERT_TRUE(WaitUntil([&] { return inside.load(); }));
            host = std::thread(deleteAndUnload);
            refresher.join();
            break;
        }
        }
        EXPECT_TRUE(PumpUntil([&] { return done.load(); })) << "delete did not return";
        host.join();
        responders.reset();
        if (row.around == EAround::PopupMenuUp || row.around == EAround::FileDialogUp) {
            EXPECT_TRUE(endedBeforeDelete) << "the menu or dialog was not ended for the delete";
        }
        // Whatever was left for this thread would run now.
        Settle();
        EXPECT_TRUE(destroyedWhenReturned.load()) << "the core was destroyed after delete returned";
        EXPECT_TRUE(filterGoneWhenReturned.load()) << "the filter chain was destroyed after delete returned";
        EXPECT_TRUE(unloaded.load()) << "the module stayed mapped";
        EXPECT_EQ(record.coresDestroyed.load(), 1);
        if (row.around == EAround::AnotherThreadInsideAPresetsRefresh)
            EXPECT_EQ(record.destroyedOn.load(), deleter) << "the core goes on the deleting thread";
        else
            EXPECT_EQ(record.destroyedOn.load(), std::this_thread::get_id()) << "the core goes on the window's thread";
        if (frame.GetHandle())
            frame.DestroySystemObject();
        Settle();
    }
}

// A host forwards each instance's change to the next one on the same thread,
// and each instance's callback then deletes that instance: however long the
// chain, every core goes as the host's call into it returns (not under its
// own frames), and the module unloads once the outermost call has returned.
TEST_F(HostDeleteModule, ChainedInstancesDeletedFromTheirOwnCallbacksGoAsTheirCallReturns)
{
    for (const int count : {2, 9, 10, 16}) {
        SCOPED_TRACE(count);
        const VelkPluginTest::CWatchdog watchdog(60s, "a chain of instances");
        std::deque<SModuleCoreRecord> records(static_cast<size_t>(count));
        auto module = std::make_unique<CModule>();
        ASSERT_TRUE(module->IsOpen()) << dlerror();
        std::vector<CAudioPluginInternalsBase*> cores;
        for (SModuleCoreRecord& record : records)
            cores.push_back(module->Create(record));
        std::vector<int> underOwnFrames, aliveAfterNextReturned;
        std::vector<std::unique_ptr<CCall>> listeners;
        for (int i = 0; i < count; ++i) {
            listeners.push_back(std::make_unique<CCall>([&, i] {
                if (i + 1 < count) {
                    cores[size_t(i + 1)]->GetInputParam(1).SetValue(-7.0);
                    if (records[size_t(i + 1)].coresDestroyed.load() != 1)
                        aliveAfterNextReturned.push_back(i + 1);
                }
                delete cores[size_t(i)];
                if (records[size_t(i)].coresDestroyed.load() != 0)
                    underOwnFrames.push_back(i);
            }));
            cores[size_t(i)]->GetInputParam(1).GetValueChangedEventProvider().AddListener(listeners.back().get());
        }
        std::thread host([&] { cores[0]->GetInputParam(1).SetValue(-7.0); });
        host.join();
        EXPECT_TRUE(underOwnFrames.empty()) << "destroyed inside its own callback: " << underOwnFrames.size();
        EXPECT_TRUE(aliveAfterNextReturned.empty())
            << "still there when the host's call into it returned: " << aliveAfterNextReturned.size();
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(records[size_t(i)].coresDestroyed.load(), 1) << i;
        module->Close();
        EXPECT_TRUE(CModule::IsUnloaded());
    }
}

} // namespace
