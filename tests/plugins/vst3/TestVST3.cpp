// Small VST3 plug-ins with known behaviour for the hosting tests:
//   VELK_TEST_VST3_EFFECT      a stereo gain (32 samples of latency) with a separate controller:
//                              Gain, Bypass, Mode (4 steps), a program list and a read-only Meter;
//                              Mode at its top step makes it report 64 samples more (its sound
//                              unchanged) and restart the component with a latency change
//   VELK_TEST_VST3_SIDECHAIN   (with VELK_TEST_VST3_EFFECT) the effect with a mono auxiliary input
//                              bus, not active by default, whose channel it adds to both outputs
//   VELK_TEST_VST3_INSTRUMENT  one object that is component, processor and controller: echoes
//                              its events, maps CC 7 and pitch bend to parameters
// The effect's editor view is a child window of the host's, painted with GDI.
#include "TestRecord3.h"
#include "platform/win32/WinDpi.h"
#include "tests/plugins/TestEditorWindow.h"

#include "base/source/fstreamer.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/vstspeaker.h"
#include "public.sdk/source/common/pluginview.h"
#include "public.sdk/source/vst/vstcomponent.h"
#include "public.sdk/source/vst/vsteditcontroller.h"
#include "public.sdk/source/vst/vstparameters.h"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <cstring>
#include <vector>

#define EXPORT extern "C" __attribute__((visibility("default")))

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace Steinberg {
DEF_CLASS_IID(IPlugView)
DEF_CLASS_IID(IPlugFrame)
namespace Linux {
DEF_CLASS_IID(IRunLoop)
}
} // namespace Steinberg

namespace {

CVelkTestVST3Record g_record;

#if defined(VELK_TEST_VST3_SIDECHAIN)
const FUID kEffectUID(0x56454C4B, 0x54455354, 0x53494445, 0x50524F43);
const FUID kControllerUID(0x56454C4B, 0x54455354, 0x53494445, 0x43545231);
#else
const FUID kEffectUID(0x56454C4B, 0x54455354, 0x47414E31, 0x50524F43);
const FUID kControllerUID(0x56454C4B, 0x54455354, 0x47414E31, 0x43545231);
#endif
const FUID kInstrumentUID(0x56454C4B, 0x54455354, 0x494E5354, 0x52554D31);
constexpr int32 kLatency = 32;
// What the effect reports: its controller moves it (a new controller starts over).
std::atomic<uint32> g_reportedLatency {kLatency};

void AddAudioBus(BusList& list, const TChar* name, SpeakerArrangement arrangement)
{
    list.push_back(owned(new AudioBus(name, kMain, BusInfo::kDefaultActive, arrangement)));
}

[[maybe_unused]] void AddEventBus(BusList& list, const TChar* name, int32 channels)
{
    list.push_back(owned(new EventBus(name, kMain, BusInfo::kDefaultActive, channels)));
}

void RecordBlock(ProcessData& data)
{
    if (data.numSamples == 0) {
        ++g_record.flushCalls;
    } else {
        if (g_record.processCalls < 16)
            g_record.blockSizes[g_record.processCalls] = data.numSamples;
        if (data.processContext && g_record.processCalls < 4)
            g_record.projectSamples[g_record.processCalls] = data.processContext->projectTimeSamples;
        ++g_record.processCalls;
    }
    if (data.processContext) {
        g_record.tempo = data.processContext->tempo;
        g_record.contextState = data.processContext->state;
    }
    if (data.inputParameterChanges) {
        for (int32 q = 0; q < data.inputParameterChanges->getParameterCount(); ++q) {
            IParamValueQueue* queue = data.inputParameterChanges->getParameterData(q);
            for (int32 p = 0; queue && p < queue->getPointCount(); ++p) {
                int32 offset = 0;
                ParamValue value = 0;
                queue->getPoint(p, offset, value);
                const int32 slot = g_record.pointCount++ % 16;
                g_record.pointIds[slot] = queue->getParameterId();
                g_record.pointOffsets[slot] = offset;
                g_record.pointValues[slot] = value;
            }
        }
    }
}

[[maybe_unused]] double LastPoint(IParameterChanges* changes, ParamID id, double fallback)
{
    for (int32 q = 0; changes && q < changes->getParameterCount(); ++q) {
        IParamValueQueue* queue = changes->getParameterData(q);
        if (!queue || queue->getParameterId() != id || queue->getPointCount() <= 0)
            continue;
        int32 offset = 0;
        ParamValue value = fallback;
        queue->getPoint(queue->getPointCount() - 1, offset, value);
        return value;
    }
    return fallback;
}

#if defined(VELK_TEST_VST3_EFFECT)

class CTestView;
CTestView* g_view = nullptr;

CVelkTestVST3X11 g_x11 {};
bool g_x11Mode = false;
bool g_x11Lazy = false; // mode 2
int g_pipe[2] = {-1, -1};

// The X11 view's handlers: they count and note the thread they run on.
class CX11Handlers : public Linux::IEventHandler, public Linux::ITimerHandler
{
public:
    std::thread::id thread;
    void PLUGIN_API onFDIsSet(Linux::FileDescriptor fd) override
    {
        char byte;
        while (read(fd, &byte, 1) == 1)
            ++g_x11.descriptorCalls;
        Note();
    }
    void PLUGIN_API onTimer() override;
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

private:
    void Note()
    {
        if (std::this_thread::get_id() != thread)
            ++g_x11.offThreadCalls;
    }
};
CX11Handlers g_handlers;

class CTestView : public CPluginView
{
public:
    explicit CTestView(EditController* controller = nullptr) : CPluginView(nullptr), m_controller(controller)
    {
        rect = ViewRect(0, 0, 400, 300);
    }
    ~CTestView() override
    {
        if (g_view == this)
            g_view = nullptr;
    }
    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override
    {
        return std::strcmp(type, g_x11Mode ? kPlatformTypeX11EmbedWindowID : "HWND") == 0 ? kResultTrue : kResultFalse;
    }
    tresult PLUGIN_API attached(void* parent, FIDString type) override
    {
        if (g_x11Mode)
            return AttachX11(parent, type);
        g_record.editorParent = parent;
        g_record.editorAttached = 1;
        ++g_record.attaches;
        m_window = VelkTestEditor::Create(static_cast<HWND>(parent), rect.getWidth(), rect.getHeight(),
                                          RGB(0x20, 0x90, 0x50), Level, m_controller);
        g_record.editorWindow = m_window;
        if (!m_window) {
            g_record.editorAttached = 0;
            return kResultFalse;
        }
        return CPluginView::attached(parent, type);
    }
    tresult AttachX11(void* parent, FIDString type)
    {
        if (std::strcmp(type, kPlatformTypeX11EmbedWindowID) != 0)
            return kResultFalse;
        ++g_record.attaches;
        g_x11.parent = uint32_t(reinterpret_cast<uintptr_t>(parent));
        m_conn = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_conn)) {
            xcb_disconnect(m_conn);
            m_conn = nullptr;
            return kResultFalse;
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data;
        m_x11Window = xcb_generate_id(m_conn);
        const uint32_t back[] = {0x209050};
        // Mode 2: no background, so only its own paints show.
        const uint32_t lazy[] = {XCB_BACK_PIXMAP_NONE, XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, m_x11Window, g_x11.parent, 0, 0, uint16_t(rect.getWidth()),
                          uint16_t(rect.getHeight()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          g_x11Lazy ? XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK : XCB_CW_BACK_PIXEL, g_x11Lazy ? lazy : back);
        xcb_map_window(m_conn, m_x11Window);
        const xcb_gcontext_t gc = xcb_generate_id(m_conn);
        const uint32_t yellow[] = {0xF0C020};
        xcb_create_gc(m_conn, gc, m_x11Window, XCB_GC_FOREGROUND, yellow);
        const xcb_rectangle_t box {10, 10, 80, 20};
        xcb_poly_fill_rectangle(m_conn, m_x11Window, gc, 1, &box);
        xcb_free_gc(m_conn, gc);
        std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
        g_x11.window = m_x11Window;
        if (g_x11Lazy && plugFrame) {
            // Grows its own window, then asks the frame for the size.
            const uint32_t size[] = {uint32_t(rect.getWidth() * 2), uint32_t(rect.getHeight() * 2)};
            xcb_configure_window(m_conn, m_x11Window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
            xcb_flush(m_conn);
            ViewRect doubled(0, 0, rect.getWidth() * 2, rect.getHeight() * 2);
            plugFrame->resizeView(this, &doubled);
        }
        g_handlers.thread = std::this_thread::get_id();
        if (plugFrame && plugFrame->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&m_runLoop)) == kResultOk &&
            m_runLoop) {
            g_x11.runLoop = 1;
            if (g_pipe[0] < 0 && pipe2(g_pipe, O_NONBLOCK) != 0)
                g_pipe[0] = g_pipe[1] = -1;
            m_runLoop->registerTimer(&g_handlers, 20);
            if (g_pipe[0] >= 0)
                m_runLoop->registerEventHandler(&g_handlers, g_pipe[0]);
        }
        return CPluginView::attached(parent, type);
    }
    tresult PLUGIN_API removed() override
    {
        if (m_runLoop) {
            m_runLoop->unregisterTimer(&g_handlers);
            m_runLoop->unregisterEventHandler(&g_handlers);
            m_runLoop->release();
            m_runLoop = nullptr;
        }
        if (m_conn) {
            ++g_record.removes;
            xcb_destroy_window(m_conn, m_x11Window);
            xcb_disconnect(m_conn);
            m_conn = nullptr;
            g_x11.window = 0;
            return CPluginView::removed();
        }
        g_record.editorAttached = 0;
        ++g_record.removes;
        VelkTestEditor::Destroy(m_window);
        m_window = nullptr;
        g_record.editorWindow = nullptr;
        return CPluginView::removed();
    }
    tresult PLUGIN_API onSize(ViewRect* newSize) override
    {
        ++g_record.onSizeCalls;
        g_record.onSizeDpiContext = GetThreadDpiAwarenessContext();
        const tresult result = CPluginView::onSize(newSize);
        if (m_window && newSize)
            SetWindowPos(m_window, nullptr, 0, 0, newSize->getWidth(), newSize->getHeight(),
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return result;
    }
    IPlugFrame* Frame() { return plugFrame; }
    // Mode 2: each Expose read paints the whole window as it is now.
    void PaintOnExpose()
    {
        if (!m_conn || !g_x11Lazy)
            return;
        bool exposed = false;
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_conn)) {
            if ((e->response_type & 0x7F) == XCB_EXPOSE) {
                ++g_x11.exposures;
                exposed = true;
            }
            std::free(e);
        }
        if (!exposed)
            return;
        auto* g = xcb_get_geometry_reply(m_conn, xcb_get_geometry(m_conn, m_x11Window), nullptr);
        if (!g)
            return;
        const xcb_gcontext_t gc = xcb_generate_id(m_conn);
        const uint32_t blue[] = {0x3060D0};
        xcb_create_gc(m_conn, gc, m_x11Window, XCB_GC_FOREGROUND, blue);
        const xcb_rectangle_t all{0, 0, g->width, g->height};
        xcb_poly_fill_rectangle(m_conn, m_x11Window, gc, 1, &all);
        xcb_free_gc(m_conn, gc);
        xcb_flush(m_conn);
        std::free(g);
    }
    void Drain()
    {
        if (!m_conn)
            return;
        std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_conn))
            std::free(e);
        g_x11.exposures = 0;
    }
    // Shows the controller's values again.
    void Refresh()
    {
        if (m_window)
            InvalidateRect(m_window, nullptr, FALSE);
    }

private:
    static double Level(void* controller)
    {
        return controller ? static_cast<EditController*>(controller)->getParamNormalized(0) : 1.0;
    }

    EditController* m_controller;
    HWND m_window = nullptr;
    xcb_connection_t* m_conn = nullptr;
    xcb_window_t m_x11Window = 0;
    Linux::IRunLoop* m_runLoop = nullptr;
};
void PLUGIN_API CX11Handlers::onTimer()
{
    ++g_x11.timerTicks;
    Note();
    if (g_view)
        g_view->PaintOnExpose();
}

class CGainProcessor : public Component, public IAudioProcessor
{
public:
    CGainProcessor() { setControllerClass(kControllerUID); }

    tresult PLUGIN_API initialize(FUnknown* context) override
    {
        ++g_record.componentInitializes;
        const tresult result = Component::initialize(context);
        if (result != kResultOk)
            return result;
        AddAudioBus(audioInputs, STR16("Stereo In"), SpeakerArr::kStereo);
#if defined(VELK_TEST_VST3_SIDECHAIN)
        audioInputs.push_back(owned(new AudioBus(STR16("Side In"), kAux, 0, SpeakerArr::kMono)));
#endif
        AddAudioBus(audioOutputs, STR16("Stereo Out"), SpeakerArr::kStereo);
        // VELK_TEST_HOSTILE=channels: 2000 more stereo inputs, beyond what hosts take.
        if (const char* how = std::getenv("VELK_TEST_HOSTILE"); how && std::strcmp(how, "channels") == 0)
            for (int i = 0; i < 2000; ++i)
                AddAudioBus(audioInputs, STR16("More In"), SpeakerArr::kStereo);
        return kResultOk;
    }
    tresult PLUGIN_API terminate() override
    {
        ++g_record.terminates;
        return Component::terminate();
    }
    tresult PLUGIN_API connect(IConnectionPoint* other) override
    {
        ++g_record.connects;
        return Component::connect(other);
    }
    tresult PLUGIN_API disconnect(IConnectionPoint* other) override
    {
        ++g_record.disconnects;
        return Component::disconnect(other);
    }
    tresult PLUGIN_API setActive(TBool state) override
    {
        g_record.active = state;
        return kResultOk;
    }
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                          int32 numOuts) override
    {
        const auto ok = [](SpeakerArrangement a) { return a == SpeakerArr::kMono || a == SpeakerArr::kStereo; };
        if (numIns != int32(audioInputs.size()) || numOuts != 1 || !ok(inputs[0]) || !ok(outputs[0]))
            return kResultFalse;
        // The side-chain is mono, or left out.
        if (numIns > 1 && inputs[1] != SpeakerArr::kMono && inputs[1] != SpeakerArr::kEmpty)
            return kResultFalse;
        for (int32 b = 0; b < numIns; ++b)
            FCast<AudioBus>(audioInputs.at(b))->setArrangement(inputs[b]);
        FCast<AudioBus>(audioOutputs.at(0))->setArrangement(outputs[0]);
        return kResultOk;
    }
    tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override
    {
        BusList& list = dir == kInput ? audioInputs : audioOutputs;
        if (index < 0 || index >= int32(list.size()))
            return kResultFalse;
        arr = FCast<AudioBus>(list.at(index))->getArrangement();
        return kResultOk;
    }
    tresult PLUGIN_API canProcessSampleSize(int32 size) override { return size == kSample32 ? kResultOk : kResultFalse; }
    uint32 PLUGIN_API getLatencySamples() override { return g_reportedLatency.load(); }
    tresult PLUGIN_API setupProcessing(ProcessSetup& setup) override
    {
        g_record.setupMaxBlock = setup.maxSamplesPerBlock;
        g_record.setupSampleRate = setup.sampleRate;
        g_record.setupMode = setup.processMode;
        return kResultOk;
    }
    tresult PLUGIN_API setProcessing(TBool state) override
    {
        g_record.processing = state;
        return kResultOk;
    }
    uint32 PLUGIN_API getTailSamples() override { return 100; }

    tresult PLUGIN_API process(ProcessData& data) override
    {
        RecordBlock(data);
        m_gain = LastPoint(data.inputParameterChanges, 0, m_gain);
        m_bypass = LastPoint(data.inputParameterChanges, 1, m_bypass ? 1.0 : 0.0) > 0.5;
        if (data.numSamples == 0 || data.numInputs < 1 || data.numOutputs < 1)
            return kResultOk;
        AudioBusBuffers& in = data.inputs[0];
        AudioBusBuffers& out = data.outputs[0];
        g_record.inputChannels = in.numChannels;
        g_record.outputChannels = out.numChannels;
        // The side-chain's channel, when its bus is there and active.
        const float* side = data.numInputs > 1 && data.inputs[1].numChannels > 0 && audioInputs.size() > 1 &&
                                    audioInputs.at(1)->isActive()
                                ? data.inputs[1].channelBuffers32[0]
                                : nullptr;
        float peak = 0.0f;
        for (int32 i = 0; i < data.numSamples; ++i) {
            for (int32 c = 0; c < out.numChannels; ++c) {
                const float x = in.channelBuffers32[std::min(c, in.numChannels - 1)][i] + (side ? side[i] : 0.0f);
                float& slot = m_delay[size_t(c)][size_t(m_position)];
                const float delayed = slot;
                slot = x;
                out.channelBuffers32[c][i] = m_bypass ? delayed : delayed * float(m_gain);
                peak = std::max(peak, std::abs(out.channelBuffers32[c][i]));
            }
            m_position = (m_position + 1) % kLatency;
        }
        if (data.outputParameterChanges) {
            int32 index = 0;
            if (IParamValueQueue* q = data.outputParameterChanges->addParameterData(4, index))
                q->addPoint(0, std::min(1.0f, peak), index);
        }
        return kResultOk;
    }
    tresult PLUGIN_API setState(IBStream* state) override
    {
        IBStreamer s(state, kLittleEndian);
        double gain = 0;
        int32 bypass = 0;
        if (!s.readDouble(gain) || !s.readInt32(bypass))
            return kResultFalse;
        m_gain = gain;
        m_bypass = bypass != 0;
        return kResultOk;
    }
    tresult PLUGIN_API getState(IBStream* state) override
    {
        IBStreamer s(state, kLittleEndian);
        s.writeDouble(m_gain);
        s.writeInt32(m_bypass ? 1 : 0);
        return kResultOk;
    }

    OBJ_METHODS(CGainProcessor, Component)
    DEFINE_INTERFACES
    DEF_INTERFACE(IAudioProcessor)
    END_DEFINE_INTERFACES(Component)
    REFCOUNT_METHODS(Component)

private:
    double m_gain = 0.5;
    bool m_bypass = false;
    std::vector<float> m_delay[2] {std::vector<float>(kLatency, 0.0f), std::vector<float>(kLatency, 0.0f)};
    int32 m_position = 0;
};

class CGainController : public EditControllerEx1
{
public:
    tresult PLUGIN_API initialize(FUnknown* context) override
    {
        ++g_record.controllerInitializes;
        g_reportedLatency.store(kLatency);
        const tresult result = EditControllerEx1::initialize(context);
        if (result != kResultOk)
            return result;
        auto* programs = new ProgramList(STR16("Programs"), 1, kRootUnitId);
        programs->addProgram(STR16("Soft"));
        programs->addProgram(STR16("Medium"));
        programs->addProgram(STR16("Hard"));
        addProgramList(programs);
        addUnit(new Unit(STR16("Root"), kRootUnitId, kNoParentUnitId, 1));
        parameters.addParameter(new RangeParameter(STR16("Gain"), 0, STR16("x"), 0.0, 1.0, 0.5));
        parameters.addParameter(STR16("Bypass"), nullptr, 1, 0.0,
                                ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass, 1);
        parameters.addParameter(new RangeParameter(STR16("Mode"), 2, nullptr, 0.0, 4.0, 0.0, 4));
        Parameter* program = programs->getParameter();
        program->getInfo().id = 3;
        program->getInfo().flags |= ParameterInfo::kCanAutomate;
        parameters.addParameter(program);
        parameters.addParameter(STR16("Meter"), nullptr, 0, 0.0, ParameterInfo::kIsReadOnly, 4);
        return kResultOk;
    }
    tresult PLUGIN_API terminate() override
    {
        ++g_record.terminates;
        return EditControllerEx1::terminate();
    }
    tresult PLUGIN_API connect(IConnectionPoint* other) override
    {
        ++g_record.connects;
        return EditControllerEx1::connect(other);
    }
    tresult PLUGIN_API disconnect(IConnectionPoint* other) override
    {
        ++g_record.disconnects;
        return EditControllerEx1::disconnect(other);
    }
    tresult PLUGIN_API setComponentState(IBStream* state) override
    {
        IBStreamer s(state, kLittleEndian);
        double gain = 0;
        int32 bypass = 0;
        if (!s.readDouble(gain) || !s.readInt32(bypass))
            return kResultFalse;
        setParamNormalized(0, gain);
        setParamNormalized(1, bypass ? 1.0 : 0.0);
        return kResultOk;
    }
    tresult PLUGIN_API setState(IBStream* state) override
    {
        IBStreamer s(state, kLittleEndian);
        double mode = 0;
        if (!s.readDouble(mode))
            return kResultFalse;
        setParamNormalized(2, mode);
        return kResultOk;
    }
    tresult PLUGIN_API getState(IBStream* state) override
    {
        IBStreamer s(state, kLittleEndian);
        s.writeDouble(getParamNormalized(2));
        return kResultOk;
    }
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override
    {
        ++g_record.controllerValueSets;
        const tresult result = EditControllerEx1::setParamNormalized(id, value);
        const uint32 latency = id == 2 && value >= 1.0 ? kLatency + 64 : kLatency;
        if (id == 2 && g_reportedLatency.exchange(latency) != latency && componentHandler)
            componentHandler->restartComponent(kLatencyChanged);
        if (g_view)
            g_view->Refresh();
        return result;
    }
    IPlugView* PLUGIN_API createView(FIDString name) override
    {
        if (std::strcmp(name, ViewType::kEditor) != 0)
            return nullptr;
        g_view = new CTestView(this);
        return g_view;
    }
};

#else // VELK_TEST_VST3_INSTRUMENT

class CInstrument : public Component, public IAudioProcessor, public IEditController, public IMidiMapping
{
public:
    tresult PLUGIN_API initialize(FUnknown* context) override
    {
        ++g_record.componentInitializes;
        if (m_initialized)
            return kResultOk;
        m_initialized = true;
        const tresult result = Component::initialize(context);
        AddEventBus(eventInputs, STR16("Events"), 16);
        AddEventBus(eventOutputs, STR16("Events Out"), 16);
        AddAudioBus(audioOutputs, STR16("Stereo Out"), SpeakerArr::kStereo);
        return result;
    }
    tresult PLUGIN_API terminate() override
    {
        ++g_record.terminates;
        return Component::terminate();
    }
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement*, int32 numIns, SpeakerArrangement* outputs,
                                          int32 numOuts) override
    {
        return numIns == 0 && numOuts == 1 && outputs[0] == SpeakerArr::kStereo ? kResultOk : kResultFalse;
    }
    tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) override
    {
        if (dir != kOutput || index != 0)
            return kResultFalse;
        arr = SpeakerArr::kStereo;
        return kResultOk;
    }
    tresult PLUGIN_API canProcessSampleSize(int32 size) override { return size == kSample32 ? kResultOk : kResultFalse; }
    uint32 PLUGIN_API getLatencySamples() override { return 0; }
    tresult PLUGIN_API setupProcessing(ProcessSetup& setup) override
    {
        g_record.setupMaxBlock = setup.maxSamplesPerBlock;
        g_record.setupSampleRate = setup.sampleRate;
        return kResultOk;
    }
    tresult PLUGIN_API setProcessing(TBool state) override
    {
        g_record.processing = state;
        return kResultOk;
    }
    uint32 PLUGIN_API getTailSamples() override { return 0; }
    tresult PLUGIN_API process(ProcessData& data) override
    {
        RecordBlock(data);
        int32 notes = 0;
        if (data.inputEvents) {
            for (int32 i = 0; i < data.inputEvents->getEventCount(); ++i) {
                Event e {};
                if (data.inputEvents->getEvent(i, e) != kResultOk)
                    continue;
                if (e.type == Event::kNoteOnEvent) {
                    ++g_record.noteOns;
                    g_record.lastNoteOffset = e.sampleOffset;
                    ++notes;
                } else if (e.type == Event::kDataEvent) {
                    ++g_record.sysExCount;
                    g_record.sysExLength = int32(e.data.size);
                    std::memcpy(g_record.sysEx, e.data.bytes, std::min<size_t>(e.data.size, 32));
                }
                if (data.outputEvents)
                    data.outputEvents->addEvent(e);
            }
        }
        for (int32 b = 0; b < data.numOutputs; ++b)
            for (int32 c = 0; c < data.outputs[b].numChannels; ++c)
                for (int32 i = 0; i < data.numSamples; ++i)
                    data.outputs[b].channelBuffers32[c][i] = float(notes);
        return kResultOk;
    }
    tresult PLUGIN_API setState(IBStream*) override { return kResultOk; }
    tresult PLUGIN_API getState(IBStream* state) override
    {
        IBStreamer s(state, kLittleEndian);
        s.writeDouble(m_values[0]);
        return kResultOk;
    }

    // IEditController
    tresult PLUGIN_API setComponentState(IBStream*) override { return kResultOk; }
    int32 PLUGIN_API getParameterCount() override { return 2; }
    tresult PLUGIN_API getParameterInfo(int32 index, ParameterInfo& info) override
    {
        if (index < 0 || index > 1)
            return kInvalidArgument;
        info = ParameterInfo();
        info.id = ParamID(index);
        UString(info.title, 128).assign(index == 0 ? STR16("Volume") : STR16("Bend"));
        info.flags = ParameterInfo::kCanAutomate;
        info.defaultNormalizedValue = index == 0 ? 1.0 : 0.5;
        return kResultOk;
    }
    tresult PLUGIN_API getParamStringByValue(ParamID, ParamValue value, String128 text) override
    {
        UString(text, 128).printFloat(value, 2);
        return kResultOk;
    }
    tresult PLUGIN_API getParamValueByString(ParamID, TChar* text, ParamValue& value) override
    {
        return UString(text, 128).scanFloat(value) ? kResultOk : kResultFalse;
    }
    ParamValue PLUGIN_API normalizedParamToPlain(ParamID, ParamValue v) override { return v; }
    ParamValue PLUGIN_API plainParamToNormalized(ParamID, ParamValue v) override { return v; }
    ParamValue PLUGIN_API getParamNormalized(ParamID id) override { return id < 2 ? m_values[id] : 0.0; }
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override
    {
        if (id >= 2)
            return kInvalidArgument;
        m_values[id] = value;
        return kResultOk;
    }
    tresult PLUGIN_API setComponentHandler(IComponentHandler*) override { return kResultOk; }
    IPlugView* PLUGIN_API createView(FIDString) override { return nullptr; }

    // IMidiMapping
    tresult PLUGIN_API getMidiControllerAssignment(int32 bus, int16, CtrlNumber number, ParamID& id) override
    {
        if (bus != 0)
            return kResultFalse;
        if (number == 7) {
            id = 0;
            return kResultOk;
        }
        if (number == kPitchBend) {
            id = 1;
            return kResultOk;
        }
        return kResultFalse;
    }

    OBJ_METHODS(CInstrument, Component)
    DEFINE_INTERFACES
    DEF_INTERFACE(IAudioProcessor)
    DEF_INTERFACE(IEditController)
    DEF_INTERFACE(IMidiMapping)
    END_DEFINE_INTERFACES(Component)
    REFCOUNT_METHODS(Component)

private:
    bool m_initialized = false;
    double m_values[2] = {1.0, 0.5};
};

#endif

class CFactory : public IPluginFactory2
{
public:
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override
    {
        QUERY_INTERFACE(iid, obj, FUnknown::iid, IPluginFactory2)
        QUERY_INTERFACE(iid, obj, IPluginFactory::iid, IPluginFactory2)
        QUERY_INTERFACE(iid, obj, IPluginFactory2::iid, IPluginFactory2)
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++m_refs; }
    uint32 PLUGIN_API release() override { return --m_refs; }
    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override
    {
        *info = PFactoryInfo("Velk Tests Factory", "", "", PFactoryInfo::kNoFlags);
        return kResultOk;
    }
    int32 PLUGIN_API countClasses() override
    {
#if defined(VELK_TEST_VST3_EFFECT)
        return 2;
#else
        return 1;
#endif
    }
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override
    {
        PClassInfo2 info2;
        if (getClassInfo2(index, &info2) != kResultOk)
            return kInvalidArgument;
        *info = PClassInfo(info2.cid, info2.cardinality, info2.category, info2.name);
        return kResultOk;
    }
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override
    {
#if defined(VELK_TEST_VST3_EFFECT)
        if (index == 0) {
#if defined(VELK_TEST_VST3_SIDECHAIN)
            *info = PClassInfo2(kEffectUID, PClassInfo::kManyInstances, kVstAudioEffectClass,
                                "Velk Test VST3 Sidechain", 0, "Fx|Dynamics", "Velk Tests", "1.2.3", kVstVersionString);
#else
            *info = PClassInfo2(kEffectUID, PClassInfo::kManyInstances, kVstAudioEffectClass, "Velk Test VST3 Effect",
                                0, "Fx|Filter|EQ", "Velk Tests", "1.2.3", kVstVersionString);
#endif
            return kResultOk;
        }
        if (index == 1) {
            *info = PClassInfo2(kControllerUID, PClassInfo::kManyInstances, kVstComponentControllerClass,
                                "Velk Test VST3 Effect Controller", 0, "", "Velk Tests", "1.2.3", kVstVersionString);
            return kResultOk;
        }
#else
        if (index == 0) {
            *info = PClassInfo2(kInstrumentUID, PClassInfo::kManyInstances, kVstAudioEffectClass,
                                "Velk Test VST3 Instrument", 0, "Instrument|Synth", "", "0.1", kVstVersionString);
            return kResultOk;
        }
#endif
        return kInvalidArgument;
    }
    tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) override
    {
        *obj = nullptr;
        // Like modules that build their description in ModuleEntry and free it
        // in ModuleExit: nothing is made outside that pair.
        if (g_record.moduleEntries <= g_record.moduleExits)
            return kResultFalse;
        FUnknown* object = nullptr;
#if defined(VELK_TEST_VST3_EFFECT)
        if (FUnknownPrivate::iidEqual(cid, kEffectUID))
            object = static_cast<IAudioProcessor*>(new CGainProcessor);
        else if (FUnknownPrivate::iidEqual(cid, kControllerUID))
            object = static_cast<IEditController*>(new CGainController);
#else
        if (FUnknownPrivate::iidEqual(cid, kInstrumentUID))
            object = static_cast<IAudioProcessor*>(new CInstrument);
#endif
        if (!object)
            return kNoInterface;
        const tresult result = object->queryInterface(iid, obj);
        object->release();
        return result;
    }

private:
    uint32 m_refs = 1;
};

CFactory g_factory;

} // namespace

EXPORT IPluginFactory* GetPluginFactory()
{
    g_factory.addRef();
    return &g_factory;
}

EXPORT bool ModuleEntry(void*)
{
    ++g_record.moduleEntries;
    return true;
}

EXPORT bool ModuleExit()
{
    ++g_record.moduleExits;
    return true;
}

#if defined(VELK_TEST_VST3_EFFECT)
EXPORT CVelkTestVST3X11* VelkTestVST3UseX11(int32_t on)
{
    g_x11Mode = on != 0;
    g_x11Lazy = on == 2;
    g_x11 = {};
    return &g_x11;
}

EXPORT void VelkTestVST3DrainX11()
{
    if (g_view)
        g_view->Drain();
}

EXPORT void VelkTestVST3Poke()
{
    if (g_pipe[1] >= 0)
        (void)!write(g_pipe[1], "x", 1);
}
#endif

EXPORT CVelkTestVST3Record* VelkTestVST3Record()
{
    return &g_record;
}

EXPORT int32_t VelkTestVST3ResizeView(int32_t width, int32_t height, int32_t foreign)
{
#if defined(VELK_TEST_VST3_EFFECT)
    if (!g_view || !g_view->Frame())
        return -1;
    ViewRect rect(0, 0, width, height);
    CTestView other;
    return g_view->Frame()->resizeView(foreign ? static_cast<IPlugView*>(&other) : g_view, &rect);
#else
    (void)width;
    (void)height;
    (void)foreign;
    return -1;
#endif
}
