// Editors of hosted plug-ins in real windows of the platform stand-in: the
// test plug-ins' editors are child windows that paint with GDI; the test
// plays the host's editor window, which follows the editor's size.
#include "audio/pluginhost/vst2/CVSTEditorAdapter.h"
#include "audio/pluginhost/vst2/CVSTPluginAdapter.h"
#include "audio/pluginhost/vst3/VST3Host.h"
#include "core/events/TCommand.h"
#include "gui/windows/DpiApi.h"
#include "gui/windows/WindowClasses.h"
#include "pluginterfaces/base/funknown.h"
#include "tests/gui/GuiFixture.h"
#include "tests/pluginhost/HostingTestSupport.h"
#include "tests/plugins/vst3/TestRecord3.h"

#include <cstring>
#include <memory>
#include <thread>

using namespace Velk::Audio;
using Velk::Core::C2DSize;
using Velk::GUI::CFrameWindow;
namespace StandIn = Velk::Platform::Test;

namespace {

constexpr uint32_t kVST2Background = 0xFF306090;
constexpr uint32_t kVST3Background = 0xFF209050;
constexpr uint32_t kBar = 0xFFF0C020;
constexpr uint32_t kMarker = 0xFFE02020;

// Keeps a test plug-in's module mapped, so that its record and exports stay
// readable while the host loads and unloads it.
class CModulePin
{
public:
    explicit CModulePin(const std::string& path) : m_module(dlopen(path.c_str(), RTLD_NOW)) {}
    ~CModulePin()
    {
        if (m_module)
            dlclose(m_module);
    }
    CModulePin(const CModulePin&) = delete;
    CModulePin& operator=(const CModulePin&) = delete;

    template <class T>
    T Get(const char* name) const
    {
        return m_module ? reinterpret_cast<T>(dlsym(m_module, name)) : nullptr;
    }
    // The record, cleared.
    template <class R>
    R* Record(const char* name) const
    {
        auto proc = Get<R* (*)()>(name);
        R* record = proc ? proc() : nullptr;
        if (record)
            std::memset(record, 0, sizeof(R));
        return record;
    }

private:
    void* m_module;
};

// The host's editor window: a frame whose client area follows the editor's
// size, as the hosting skin's editor window does.
class CEditorFrame
{
public:
    explicit CEditorFrame(Plugin::IPluginEditor& editor) : m_editor(&editor)
    {
        m_editor->GetSizeChangedEvent()->AddListener(&m_onSize);
    }
    ~CEditorFrame()
    {
        StopFollowing();
        m_frame.DestroySystemObject();
    }
    // Before the editor goes.
    void StopFollowing()
    {
        if (m_editor)
            m_editor->GetSizeChangedEvent()->RemoveListener(&m_onSize);
        m_editor = nullptr;
    }

    bool Create() { return m_frame.Create(nullptr); }
    HWND Handle() const { return m_frame.GetHandle(); }
    C2DSize ClientSize() { return m_frame.GetClientSize(); }
    C2DSize EditorSize() const
    {
        C2DSize size;
        if (m_editor)
            m_editor->GetSize(size);
        return size;
    }

    int changes = 0;
    DPI_AWARENESS awarenessAtChange = DPI_AWARENESS_INVALID;

private:
    void OnSize()
    {
        ++changes;
        awarenessAtChange = GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext());
        const C2DSize size = EditorSize();
        HWND window = m_frame.GetHandle();
        if (!window || size.width <= 0 || size.height <= 0)
            return;
        RECT outer {0, 0, size.width, size.height};
        AdjustWindowRectEx(&outer, DWORD(GetWindowLongW(window, GWL_STYLE)), FALSE,
                           DWORD(GetWindowLongW(window, GWL_EXSTYLE)));
        SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    Plugin::IPluginEditor* m_editor;
    CFrameWindow m_frame;
    Velk::Core::TCommand<CEditorFrame> m_onSize {this, &CEditorFrame::OnSize};
};

class EditorWindowTest : public Velk::Test::GuiTest
{
protected:
    void TearDown() override
    {
        if (m_previousDpi)
            SetThreadDpiAwarenessContext(m_previousDpi);
        Velk::Test::GuiTest::TearDown();
    }

    // Background, bar end and corner marker of a test editor of that size
    // showing the level.
    void ExpectEditorPicture(HWND frame, int width, int height, uint32_t background, double level)
    {
        const int barEnd = 10 + int(level * (width - 20));
        EXPECT_EQ(StandIn::GetWindowPixel(frame, 3, height / 2), background);
        EXPECT_EQ(StandIn::GetWindowPixel(frame, 12, 20), kBar);
        EXPECT_EQ(StandIn::GetWindowPixel(frame, barEnd - 1, 20), kBar);
        EXPECT_EQ(StandIn::GetWindowPixel(frame, barEnd + 1, 20), background);
        EXPECT_EQ(StandIn::GetWindowPixel(frame, width - 11, height - 11), background);
        EXPECT_EQ(StandIn::GetWindowPixel(frame, width - 1, height - 1), kMarker);
        EXPECT_EQ(StandIn::GetWindowPixel(frame, width - 10, height - 10), kMarker);
    }

    // The plug-in's window is the frame's child, the frame's client area has
    // the editor's size and shows the editor whole (captured to a picture).
    void ExpectEditorShown(CEditorFrame& frame, void* child, int width, int height, uint32_t background,
                           double level, const char* picture)
    {
        ASSERT_TRUE(IsWindow(static_cast<HWND>(child)));
        EXPECT_EQ(GetParent(static_cast<HWND>(child)), frame.Handle());
        EXPECT_EQ(frame.EditorSize(), C2DSize(width, height));
        EXPECT_EQ(frame.ClientSize(), C2DSize(width, height));
        if (picture) {
            EXPECT_TRUE(StandIn::CaptureWindow(frame.Handle(), OutputPath(picture).c_str()));
        }
        ExpectEditorPicture(frame.Handle(), width, height, background, level);
    }

    // The thread's context while the window is made; restored at tear-down.
    void MakeWindowsPerMonitorAware()
    {
        m_previousDpi = SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    }

    DPI_AWARENESS_CONTEXT m_previousDpi = nullptr;
};

std::unique_ptr<VSTHost::CVSTPluginAdapter> LoadVST2Effect()
{
    return std::unique_ptr<VSTHost::CVSTPluginAdapter>(
        VSTHost::LoadVSTPlugin(VelkTest::TestVSTPath("VelkTestEffect").c_str(), 0));
}

std::string VST3EffectModule()
{
    return VST3Host::ResolveVST3ModulePath(VelkTest::TestVST3Path("VelkTestVST3Effect").c_str());
}

std::unique_ptr<Plugin::IAudioPlugin> LoadVST3Effect()
{
    VST3Host::CVST3ClassId id;
    EXPECT_TRUE(VST3Host::CVST3ClassId::FromString("56454C4B5445535447414E3150524F43", id));
    return std::unique_ptr<Plugin::IAudioPlugin>(
        VST3Host::LoadVST3Plugin(VelkTest::TestVST3Path("VelkTestVST3Effect").c_str(), id));
}

} // namespace

TEST_F(EditorWindowTest, VST2EditorPaintsInTheHostsWindowAndFollowsItsResizes)
{
    CModulePin pin(VelkTest::TestVSTPath("VelkTestEffect"));
    auto* record = pin.Record<CVelkTestRecord>("VelkTestRecord");
    auto requestSize = pin.Get<VelkTestRequestEditorSizeProc>("VelkTestRequestEditorSize");
    ASSERT_TRUE(record && requestSize);
    auto plugin = LoadVST2Effect();
    ASSERT_TRUE(plugin);
    VSTHost::CVSTEditorAdapter& editor = *plugin->GetVSTEditor();
    CEditorFrame frame(editor);
    ASSERT_TRUE(frame.Create());

    ASSERT_TRUE(editor.Open(frame.Handle()));
    EXPECT_EQ(frame.changes, 1) << "the rectangle is valid only once open";
    EXPECT_EQ(record->editorParent, frame.Handle());
    HWND child = static_cast<HWND>(record->editorWindow);
    ExpectEditorShown(frame, child, 320, 200, kVST2Background, 0.5, "open.png");

    // A resize asked for from a plug-in thread waits for the GUI thread.
    int32_t answer = -1;
    std::thread([&] { answer = requestSize(480, 300); }).join();
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(frame.EditorSize(), C2DSize(320, 200));
    EXPECT_TRUE(PumpUntil([&] { return frame.EditorSize() == C2DSize(480, 300); }));
    ExpectEditorShown(frame, child, 480, 300, kVST2Background, 0.5, "resized.png");

    // On the GUI thread the host follows at once; a plug-in that announces
    // its size is no longer polled.
    char sizeWindow[] = "sizeWindow";
    VSTHost::CVSTPluginAdapter::HostCallback(plugin->GetEffect(), 37, 0, 0, sizeWindow, 0.0f);
    EXPECT_FALSE(editor.IsPolling());
    EXPECT_EQ(requestSize(400, 250), 1);
    EXPECT_EQ(frame.EditorSize(), C2DSize(400, 250));
    StandIn::PumpMessages();
    editor.Idle();
    ExpectEditorShown(frame, child, 400, 250, kVST2Background, 0.5, nullptr);
    EXPECT_EQ(frame.changes, 3);

    editor.Close();
    EXPECT_FALSE(IsWindow(child)) << "the plug-in's window went with its editor";
    EXPECT_EQ(frame.EditorSize(), C2DSize(0, 0));
    EXPECT_EQ(frame.changes, 4);
    EXPECT_EQ(record->editorOpens, 1);
    EXPECT_EQ(record->editorCloses, 1);
    EXPECT_EQ(requestSize(10, 10), -1);
    editor.Close();
    EXPECT_EQ(record->editorCloses, 1) << "a closed editor is not closed again";

    // Opening twice closes the first editor; unloading closes the second.
    ASSERT_TRUE(editor.Open(frame.Handle()));
    ASSERT_TRUE(editor.Open(frame.Handle()));
    EXPECT_EQ(record->editorOpens, 3);
    EXPECT_EQ(record->editorCloses, 2);
    EXPECT_EQ(GetWindow(GetWindow(frame.Handle(), GW_CHILD), GW_HWNDNEXT), nullptr) << "one editor window";
    child = static_cast<HWND>(record->editorWindow);
    frame.StopFollowing();
    plugin.reset();
    EXPECT_EQ(record->editorCloses, 3);
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(EditorWindowTest, VST3ViewAttachesToTheHostsWindowAndFollowsItsResizes)
{
    CModulePin pin(VST3EffectModule());
    auto* record = pin.Record<CVelkTestVST3Record>("VelkTestVST3Record");
    auto resize = pin.Get<VelkTestVST3ResizeProc>("VelkTestVST3ResizeView");
    ASSERT_TRUE(record && resize);
    auto plugin = LoadVST3Effect();
    ASSERT_TRUE(plugin);
    Plugin::IPluginEditor& editor = *plugin->GetEditor();
    CEditorFrame frame(editor);
    ASSERT_TRUE(frame.Create());

    ASSERT_TRUE(editor.Open(frame.Handle()));
    EXPECT_EQ(record->attaches, 1);
    EXPECT_EQ(record->editorParent, frame.Handle());
    HWND child = static_cast<HWND>(record->editorWindow);
    ExpectEditorShown(frame, child, 400, 300, kVST3Background, 0.5, "attached.png");

    // On the GUI thread: applied at once, once per distinct size.
    EXPECT_EQ(resize(500, 350, 0), Steinberg::kResultOk);
    EXPECT_EQ(resize(500, 350, 0), Steinberg::kResultOk) << "the same size again changes nothing but is accepted";
    EXPECT_EQ(resize(10, 10, 1), Steinberg::kInvalidArgument) << "a foreign view";
    EXPECT_EQ(record->onSizeCalls, 1);
    EXPECT_EQ(frame.changes, 2);
    ExpectEditorShown(frame, child, 500, 350, kVST3Background, 0.5, nullptr);

    // From a plug-in thread: accepted there, applied on the GUI thread.
    int32_t answer = -1;
    std::thread([&] { answer = resize(600, 420, 0); }).join();
    EXPECT_EQ(answer, Steinberg::kResultOk);
    EXPECT_EQ(record->onSizeCalls, 1);
    EXPECT_TRUE(PumpUntil([&] { return frame.EditorSize() == C2DSize(600, 420); }));
    EXPECT_EQ(record->onSizeCalls, 2);
    ExpectEditorShown(frame, child, 600, 420, kVST3Background, 0.5, "resized.png");

    // A value set on another thread reaches the controller, and so the view,
    // on the GUI thread.
    const int valueSets = record->controllerValueSets;
    std::thread([&] { plugin->GetProcessor()->GetParams()->GetAt(0)->SetValue(1.0); }).join();
    EXPECT_EQ(record->controllerValueSets, valueSets);
    EXPECT_TRUE(PumpUntil([&] { return record->controllerValueSets > valueSets; }));
    ExpectEditorPicture(frame.Handle(), 600, 420, kVST3Background, 1.0);

    editor.Close();
    EXPECT_EQ(record->removes, 1);
    EXPECT_EQ(record->editorAttached, 0);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(frame.EditorSize(), C2DSize(0, 0));
    EXPECT_FALSE(editor.SetScale(1.5));

    // A request that comes after the editor closed is dropped.
    ASSERT_TRUE(editor.Open(frame.Handle()));
    std::thread([&] { resize(300, 200, 0); }).join();
    editor.Close();
    StandIn::PumpMessages();
    EXPECT_EQ(frame.EditorSize(), C2DSize(0, 0));
    EXPECT_EQ(record->onSizeCalls, 2);

    // A view that cannot attach is not removed.
    EXPECT_FALSE(editor.Open(reinterpret_cast<HWND>(uintptr_t(0x1234))));
    editor.Close();
    EXPECT_EQ(record->attaches, 3);
    EXPECT_EQ(record->removes, 2);

    // An editor open when the plug-in goes is removed first.
    ASSERT_TRUE(editor.Open(frame.Handle()));
    frame.StopFollowing();
    plugin.reset();
    EXPECT_EQ(record->attaches, 4);
    EXPECT_EQ(record->removes, 3);
}

TEST_F(EditorWindowTest, ResizesRunInTheParentWindowsDpiContext)
{
    const DPI_AWARENESS_CONTEXT unaware = DPI_AWARENESS_CONTEXT_UNAWARE;
    MakeWindowsPerMonitorAware();
    CModulePin pin2(VelkTest::TestVSTPath("VelkTestEffect"));
    CModulePin pin3(VST3EffectModule());
    auto* record3 = pin3.Record<CVelkTestVST3Record>("VelkTestVST3Record");
    auto requestSize = pin2.Get<VelkTestRequestEditorSizeProc>("VelkTestRequestEditorSize");
    auto resize = pin3.Get<VelkTestVST3ResizeProc>("VelkTestVST3ResizeView");
    ASSERT_TRUE(record3 && requestSize && resize);
    auto vst2 = LoadVST2Effect();
    auto vst3 = LoadVST3Effect();
    ASSERT_TRUE(vst2 && vst3);
    CEditorFrame frame2(*vst2->GetEditor()), frame3(*vst3->GetEditor());
    ASSERT_TRUE(frame2.Create() && frame3.Create());
    SetThreadDpiAwarenessContext(unaware);
    ASSERT_TRUE(vst2->GetEditor()->Open(frame2.Handle()));
    ASSERT_TRUE(vst3->GetEditor()->Open(frame3.Handle()));

    EXPECT_EQ(requestSize(360, 240), 1);
    EXPECT_EQ(frame2.awarenessAtChange, DPI_AWARENESS_PER_MONITOR_AWARE);
    EXPECT_EQ(resize(450, 320, 0), Steinberg::kResultOk);
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(static_cast<DPI_AWARENESS_CONTEXT>(record3->onSizeDpiContext)), DPI_AWARENESS_PER_MONITOR_AWARE);
    EXPECT_EQ(frame3.awarenessAtChange, DPI_AWARENESS_PER_MONITOR_AWARE);
    EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()), DPI_AWARENESS_UNAWARE)
        << "restored afterwards";

    vst2->GetEditor()->Close();
    vst3->GetEditor()->Close();
}
