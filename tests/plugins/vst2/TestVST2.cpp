// Small VST 2.x plug-ins with known behaviour for the hosting tests:
//   VELK_TEST_EFFECT      stereo gain, 64 samples of latency, 2 parameters, 3 programs, an editor
//   VELK_TEST_SHELL       a shell of three gain plug-ins with program chunks
//   VELK_TEST_INSTRUMENT  a synth that echoes the MIDI it receives (entry point "main" only)
//   VELK_TEST_BAD_MAGIC   the effect with a broken record magic
//   VELK_TEST_MONO        the effect with one input and one output
//   VELK_TEST_SPLIT       the effect with one input and two outputs (the input on both)
//   VELK_TEST_LEAKY       the effect keeping memory of its own for good, unreachable (as
//                         some modules do), in a folder of its own
//   VELK_TEST_LATE        the effect delaying by 480 samples but reporting it only in its
//                         first processReplacing call (then telling the host its I/O changed)
//   VELK_TEST_HOSTILE     the effect misbehaving as the environment variable VELK_TEST_HOSTILE
//                         says: "latency" (2^31 - 1), "negative" (-5), "channels" (100,000 each way), "clamp"
//                         (its parameters report values clamped to 0..1 but process the values
//                         set), "entry" (SIGSEGV in its entry function), or, in its third
//                         processReplacing call (VELK_TEST_HOSTILE_CALL gives another), "crash"
//                         (SIGSEGV), "abort", "exit" (_exit(0)), "exit1", "exit2", "exit3"
//                         (exit(N)), "hang" (sleeps for good); in a folder of its own. Modes
//                         that add to these (comma-separated, "print,hang"): "print" (prints
//                         to standard output when its module loads, in its entry function
//                         and in its first processReplacing calls), "ignore-term" and
//                         "block-term" (SIGTERM ignored or blocked from its entry function
//                         on), "slow" (10 ms a processReplacing call), "fork", "setsid",
//                         "setpgid", "daemon" (a helper that never ends, see below)
//   VELK_TEST_MANY        the effect with 150 parameters and no editor of its own ("Gain",
//                         "Drive", then "Band 3".."Band 150" shown as "NN %")
// The effects write NaN while their Drive parameter is at 1.
// The effect's editor is a child window of the host's, painted with GDI.
#pragma push_macro("__GNUC__")
#undef __GNUC__
#include <pluginterfaces/fst/fst.h>
#pragma pop_macro("__GNUC__")

#include "TestRecord.h"
#include "tests/plugins/TestEditorWindow.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

CVelkTestRecord g_record;

#if defined(VELK_TEST_LATE)
constexpr int kLatency = 480;
#else
constexpr int kLatency = 64;
#endif
#if defined(VELK_TEST_MANY)
constexpr int kParamCount = 150;
#else
constexpr int kParamCount = 2;
#endif
constexpr int kShellIds[3] = {0x566b5331, 0x566b5332, 0x566b5333}; // 'VkS1'..'VkS3'
const char* const kShellNames[3] = {"Shell One", "Shell Two", "Shell Three"};

struct CPlugin
{
    AEffect effect {};
    audioMasterCallback host = nullptr;
    float params[kParamCount] = {0.5f, 0.0f};
    int program = 0;
    char programNames[3][32] = {"Init", "Half", "Loud"};
    float programGains[3] = {0.5f, 0.25f, 1.0f};
    std::vector<float> delay[2];
    int delayPos = 0;
    bool opened = false;
    bool editorOpen = false;
    ERect rect {0, 0, 200, 320};
    HWND editorWindow = nullptr;
    int shellIndex = -1;
    float chunk = 0.0f;
    int shellNext = 0;
    // Echo buffer of the instrument.
    VstMidiEvent echo[64] {};
    VstMidiSysexEvent echoSysEx {};
    std::vector<uint8_t> echoSysExData;
    int echoCount = 0;
};

CPlugin* Self(AEffect* e)
{
    return static_cast<CPlugin*>(e->object);
}

// The instance whose editor opened last.
CPlugin* g_editorPlugin = nullptr;

double EditorLevel(void* plugin)
{
    return static_cast<CPlugin*>(plugin)->params[0];
}

void Log(int opcode)
{
    if (g_record.opcodeCount < 64)
        g_record.opcodes[g_record.opcodeCount++] = opcode;
}

void CopyText(void* ptr, const char* text, size_t room)
{
    std::strncpy(static_cast<char*>(ptr), text, room - 1);
    static_cast<char*>(ptr)[room - 1] = '\0';
}

VstIntPtr Dispatcher(AEffect* e, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    CPlugin* p = Self(e);
    Log(opcode);
    switch (opcode) {
    case 0: // open
        p->opened = true;
        ++g_record.opens;
        g_record.openSampleRate = int32_t(p->host(e, 16, 0, 0, nullptr, 0.0f));
        g_record.openBlockSize = int32_t(p->host(e, 17, 0, 0, nullptr, 0.0f));
        return 0;
    case 1: // close
        ++g_record.closes;
#if !defined(VELK_TEST_BAD_MAGIC)
        delete p;
#endif
        return 0;
    case 2: // set program
        ++g_record.setProgramCalls;
        if (value >= 0 && value < 3 && value != p->program) {
            p->program = int(value);
            p->params[0] = p->programGains[value];
        }
        return 0;
    case 3:
        return p->program;
    case 4:
        CopyText(p->programNames[p->program], static_cast<const char*>(ptr), 25);
        return 0;
    case 5:
        CopyText(ptr, p->programNames[p->program], 25);
        return 0;
    case 6: // label
        CopyText(ptr, index == 0 ? "dB" : index >= 2 ? "%" : "", 9);
        return 0;
    case 7: // display
        if (index == 0) {
            char text[32];
            std::snprintf(text, sizeof(text), "%.1f", 20.0 * std::log10(std::max(p->params[0], 1e-6f)));
            CopyText(ptr, text, 9);
        } else if (index >= 2 && index < kParamCount) {
            char text[32];
            std::snprintf(text, sizeof(text), "%.0f", 100.0 * p->params[index]);
            CopyText(ptr, text, 9);
        } else {
            static_cast<char*>(ptr)[0] = '\0';
        }
        return 0;
    case 8: // name
        if (index >= 2) {
            char text[16];
            std::snprintf(text, sizeof(text), "Band %d", index + 1);
            CopyText(ptr, text, 9);
        } else {
            CopyText(ptr, index == 0 ? "Gain" : "Drive", 9);
        }
        return 0;
    case 10:
        ++g_record.sampleRateCalls;
        g_record.sampleRate = opt;
        return 0;
    case 11:
        g_record.blockSize = int32_t(value);
        return 0;
    case 12:
        g_record.mainsOn = int32_t(value);
        return 0;
    case 13: // editor rectangle: valid only once open, and then the window's
        if (p->editorOpen && p->editorWindow) {
            RECT client {};
            GetClientRect(p->editorWindow, &client);
            p->rect.right = short(client.right);
            p->rect.bottom = short(client.bottom);
        }
        *static_cast<ERect**>(ptr) = p->editorOpen ? &p->rect : nullptr;
        return p->editorOpen ? 1 : 0;
    case 14:
        p->editorOpen = true;
        g_record.editorParent = ptr;
        ++g_record.editorOpens;
        p->editorWindow = VelkTestEditor::Create(static_cast<HWND>(ptr), p->rect.right - p->rect.left,
                                                 p->rect.bottom - p->rect.top, RGB(0x30, 0x60, 0x90), EditorLevel, p);
        g_record.editorWindow = p->editorWindow;
        g_editorPlugin = p;
        return 1;
    case 15:
        p->editorOpen = false;
        ++g_record.editorCloses;
        VelkTestEditor::Destroy(p->editorWindow);
        p->editorWindow = nullptr;
        g_record.editorWindow = nullptr;
        if (g_editorPlugin == p)
            g_editorPlugin = nullptr;
        return 0;
    case 23: { // get chunk
        p->chunk = p->params[0];
        *static_cast<void**>(ptr) = &p->chunk;
        return sizeof(float);
    }
    case 24: // set chunk
        g_record.lastChunkIndex = index;
        if (value == sizeof(float))
            std::memcpy(&p->params[0], ptr, sizeof(float));
        return 0;
    case 25: { // process events
        const VstEvents* events = static_cast<const VstEvents*>(ptr);
        for (int i = 0; i < events->numEvents; ++i) {
            const VstEvent* ev = events->events[i];
            if (ev->type == kVstMidiType) {
                ++g_record.midiEvents;
                if (p->echoCount < 64)
                    p->echo[p->echoCount++] = *reinterpret_cast<const VstMidiEvent*>(ev);
            } else if (ev->type == kVstSysExType) {
                const auto* s = reinterpret_cast<const VstMidiSysexEvent*>(ev);
                ++g_record.sysExCount;
                const int length = int(uint32_t(s->dumpBytes));
                g_record.sysExLength = length;
                std::memcpy(g_record.sysEx, s->sysexDump, size_t(std::min(length, 64)));
                p->echoSysExData.assign(s->sysexDump, s->sysexDump + length);
            }
        }
        return 1;
    }
    case 27: // string to parameter
        if (index == 0 && ptr) {
            p->params[0] = std::strtof(static_cast<const char*>(ptr), nullptr);
            return 1;
        }
        return 0;
    case 29:
        if (index < 0 || index >= 3)
            return 0;
        CopyText(ptr, p->programNames[index], 25);
        return 1;
    case 33:
    case 34: {
        auto* pin = static_cast<VstPinProperties*>(ptr);
        std::snprintf(pin->label, sizeof(pin->label), "%s %d", opcode == 33 ? "In" : "Out", index + 1);
        return 1;
    }
    case 35: // category
#if defined(VELK_TEST_SHELL)
        return p->shellIndex < 0 ? 10 : 1;
#elif defined(VELK_TEST_INSTRUMENT)
        return 2;
#else
        return 1;
#endif
    case 42: {
        const auto* in = reinterpret_cast<const VstSpeakerArrangement*>(value);
        const auto* out = static_cast<const VstSpeakerArrangement*>(ptr);
        g_record.arrangementIn = in ? in->numChannels : -1;
        g_record.arrangementOut = out ? out->numChannels : -1;
        return in && out && in->numChannels <= e->numInputs && out->numChannels <= e->numOutputs ? 1 : 0;
    }
    case 45:
        if (!p->opened)
            ++g_record.nameQueriesBeforeOpen;
#if defined(VELK_TEST_SHELL)
        CopyText(ptr, p->shellIndex >= 0 ? kShellNames[p->shellIndex] : "Velk Test Shell", 64);
#elif defined(VELK_TEST_INSTRUMENT)
        CopyText(ptr, "Velk Test Instrument", 64);
#elif defined(VELK_TEST_MONO)
        CopyText(ptr, "Velk Test Mono", 64);
#elif defined(VELK_TEST_SPLIT)
        CopyText(ptr, "Velk Test Split", 64);
#elif defined(VELK_TEST_LEAKY)
        CopyText(ptr, "Velk Test Leaky", 64);
#elif defined(VELK_TEST_LATE)
        CopyText(ptr, "Velk Test Late Latency", 64);
#elif defined(VELK_TEST_HOSTILE)
        CopyText(ptr, "Velk Test Hostile", 64);
#elif defined(VELK_TEST_MANY)
        CopyText(ptr, "Velk Test Many", 64);
#else
        CopyText(ptr, "Velk Test Effect", 64);
#endif
        return 1;
    case 47:
        CopyText(ptr, "Velk Tests", 64);
        return 1;
    case 48:
        CopyText(ptr, "Velk Test Product", 64);
        return 1;
    case 51: // can do
        if (std::strcmp(static_cast<const char*>(ptr), "receiveTimeInfo") == 0)
            return 1;
        return 0;
    case 52:
        return kLatency * 2;
    case 70: // next shell plug-in
        if (p->shellNext >= 3)
            return 0;
        CopyText(ptr, kShellNames[p->shellNext], 64);
        return kShellIds[p->shellNext++];
    default:
        return 0;
    }
}

// Whether VELK_TEST_HOSTILE lists `mode` (a comma-separated list).
[[maybe_unused]] bool Hostile(const char* mode)
{
#if defined(VELK_TEST_HOSTILE)
    // Read afresh each time (tests change it between loads), without allocating.
    const char* how = std::getenv("VELK_TEST_HOSTILE");
    const size_t length = std::strlen(mode);
    for (const char* p = how; p && *p;) {
        const char* end = std::strchr(p, ',');
        const size_t size = end ? size_t(end - p) : std::strlen(p);
        if (size == length && std::strncmp(p, mode, length) == 0)
            return true;
        p = end ? end + 1 : p + size;
    }
    return false;
#else
    (void)mode;
    return false;
#endif
}

// What a debug build of a plug-in does: a line on standard output, through
// the C library and straight to the descriptor.
[[maybe_unused]] void Say(const char* where)
{
    std::printf("Velk Test Hostile says: %s\n", where);
    std::fflush(stdout);
    const std::string line = std::string("Velk Test Hostile writes: ") + where + "\n";
    if (::write(STDOUT_FILENO, line.data(), line.size()) < 0)
        return;
}

#if defined(VELK_TEST_HOSTILE)
__attribute__((constructor)) void SayLoaded()
{
    if (Hostile("print"))
        Say("loaded");
}
#endif

// VELK_TEST_HOSTILE=clamp: values are processed as set but read back clamped.
bool Clamps()
{
    return Hostile("clamp");
}

void SetParameter(AEffect* e, int index, float value)
{
    if (index >= 0 && index < kParamCount)
        Self(e)->params[index] = value;
}

float GetParameter(AEffect* e, int index)
{
    if (index < 0 || index >= kParamCount)
        return 0.0f;
    const float value = Self(e)->params[index];
    return Clamps() ? std::clamp(value, 0.0f, 1.0f) : value;
}

void ProcessReplacing(AEffect* e, float** in, float** out, int frames)
{
    CPlugin* p = Self(e);
    if (g_record.processCalls < 16)
        g_record.blockSizes[g_record.processCalls] = frames;
    ++g_record.processCalls;
#if defined(VELK_TEST_LATE)
    if (e->initialDelay != kLatency) {
        e->initialDelay = kLatency;
        p->host(e, 13, 0, 0, nullptr, 0.0f); // audioMasterIOChanged
    }
#elif defined(VELK_TEST_HOSTILE)
    const char* call = std::getenv("VELK_TEST_HOSTILE_CALL");
    if (g_record.processCalls <= 3 && Hostile("print"))
        Say("processing");
    if (Hostile("slow"))
        ::usleep(10000);
    if (g_record.processCalls == (call ? std::atoi(call) : 3)) {
        if (Hostile("crash"))
            std::raise(SIGSEGV);
        else if (Hostile("abort"))
            std::abort();
        else if (Hostile("exit"))
            ::_exit(0);
        else if (Hostile("exit1") || Hostile("exit2") || Hostile("exit3"))
            std::exit(Hostile("exit1") ? 1 : Hostile("exit2") ? 2 : 3);
        else if (Hostile("hang"))
            for (;;)
                ::usleep(10000);
        // A helper forked without exec that never ends: it holds every
        // descriptor the plug-in's process has. With "setsid" it leaves the
        // plug-in's process group and session first, with "setpgid" its
        // group; with "daemon" it forks again in a session of its own and
        // leaves the grandchild an orphan.
        if ((Hostile("fork") || Hostile("setsid") || Hostile("setpgid") || Hostile("daemon")) && ::fork() == 0) {
            if (Hostile("setsid") || Hostile("daemon"))
                ::setsid();
            if (Hostile("setpgid"))
                ::setpgid(0, 0);
            if (Hostile("daemon") && ::fork() != 0)
                ::_exit(0);
            for (;;)
                ::pause();
        }
        // Bytes written into every descriptor the plug-in does not own, as a
        // use after close might.
        if (Hostile("scribble")) {
            static const char kJunk[] = "Velk Test Hostile scribbles here\n";
            for (int descriptor = 3; descriptor < 1024; ++descriptor)
                if (::write(descriptor, kJunk, sizeof kJunk - 1) < 0)
                    continue;
        }
    }
#endif
    if (auto* time = reinterpret_cast<VstTimeInfo*>(p->host(e, 7, 0, 0, nullptr, 0.0f))) {
        g_record.tempo = time->tempo;
        g_record.ppqPos = time->ppqPos;
        g_record.timeFlags = time->flags;
        g_record.timeSigNumerator = time->timeSigNumerator;
        g_record.timeSigDenominator = time->timeSigDenominator;
    }
#if defined(VELK_TEST_INSTRUMENT)
    (void)in;
    for (int c = 0; c < e->numOutputs; ++c)
        for (int i = 0; i < frames; ++i)
            out[c][i] = float(p->echoCount);
    // Echo what came in during this block (without allocating).
    alignas(8) static char storage[sizeof(VstEvents) + sizeof(VstEvent*) * 66];
    auto* events = reinterpret_cast<VstEvents*>(storage);
    int count = 0;
    for (int i = 0; i < p->echoCount; ++i)
        events->events[count++] = reinterpret_cast<VstEvent*>(&p->echo[i]);
    if (!p->echoSysExData.empty()) {
        p->echoSysEx.type = kVstSysExType;
        p->echoSysEx.byteSize = sizeof(VstMidiSysexEvent);
        p->echoSysEx.dumpBytes = VstIntPtr(p->echoSysExData.size());
        p->echoSysEx.sysexDump = reinterpret_cast<char*>(p->echoSysExData.data());
        events->events[count++] = reinterpret_cast<VstEvent*>(&p->echoSysEx);
    }
    events->numEvents = count;
    if (count > 0)
        p->host(e, 8, 0, 0, events, 0.0f);
    p->echoCount = 0;
    p->echoSysExData.clear();
#else
    for (int c = 0; c < e->numInputs; ++c)
        g_record.firstInput[c] = frames > 0 ? in[c][0] : 0.0f;
    const float gain = p->params[1] >= 1.0f ? std::nanf("") : p->params[0];
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < e->numOutputs; ++c) {
            const float x = in[std::min(c, e->numInputs - 1)][i];
            float& slot = p->delay[c][size_t(p->delayPos)];
            const float delayed = slot;
            slot = x;
            out[c][i] = delayed * gain;
        }
        p->delayPos = (p->delayPos + 1) % kLatency;
    }
#endif
}

#if defined(VELK_TEST_LEAKY)
// Only a scrambled copy of the address is kept: no reference remains.
volatile uintptr_t g_scrambled = 0;
#endif

AEffect* Create(audioMasterCallback host)
{
    if (!host || host(nullptr, 1, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
#if defined(VELK_TEST_HOSTILE)
    if (Hostile("entry"))
        std::raise(SIGSEGV);
    if (Hostile("print"))
        Say("made");
    if (Hostile("ignore-term"))
        std::signal(SIGTERM, SIG_IGN);
    // The plug-in's process no longer ends when its parent does.
    if (Hostile("no-pdeathsig"))
        ::prctl(PR_SET_PDEATHSIG, 0);
    if (Hostile("block-term")) {
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        sigprocmask(SIG_BLOCK, &term, nullptr);
    }
#endif
    g_record.entrySampleRate = int32_t(host(nullptr, 16, 0, 0, nullptr, 0.0f));
    g_record.entryBlockSize = int32_t(host(nullptr, 17, 0, 0, nullptr, 0.0f));
#if defined(VELK_TEST_LEAKY)
    g_scrambled = reinterpret_cast<uintptr_t>(new char[100]) ^ 0x5A5A5A5A5A5A5A5Au;
#endif
#if defined(VELK_TEST_BAD_MAGIC)
    // The host never closes a record it refuses: nothing is allocated for it.
    static CPlugin refused;
    CPlugin* p = &refused;
#else
    auto* p = new CPlugin;
#endif
    p->echoSysExData.reserve(4096);
    p->host = host;
    AEffect& e = p->effect;
#if defined(VELK_TEST_BAD_MAGIC)
    e.magic = 0x12345678;
#else
    e.magic = kEffectMagic;
#endif
    e.dispatcher = Dispatcher;
    e.setParameter = SetParameter;
    e.getParameter = GetParameter;
    e.processReplacing = ProcessReplacing;
    e.object = p;
    e.numPrograms = 3;
    e.numParams = kParamCount;
    e.version = 1;
#if defined(VELK_TEST_INSTRUMENT)
    e.numInputs = 0;
    e.numOutputs = 2;
    e.flags = effFlagsCanReplacing | effFlagsIsSynth;
    e.uniqueID = 0x566b4931; // 'VkI1'
#elif defined(VELK_TEST_SHELL)
    e.numInputs = 2;
    e.numOutputs = 2;
    const VstIntPtr current = host(nullptr, 2, 0, 0, nullptr, 0.0f);
    for (int i = 0; i < 3; ++i)
        if (current == kShellIds[i])
            p->shellIndex = i;
    e.uniqueID = p->shellIndex >= 0 ? kShellIds[p->shellIndex] : 0x566b5330;
    e.flags = effFlagsCanReplacing | effFlagsProgramChunks;
    if (p->shellIndex >= 0)
        p->params[0] = float(p->shellIndex + 1) * 0.25f;
    e.initialDelay = kLatency;
#elif defined(VELK_TEST_MONO)
    e.numInputs = 1;
    e.numOutputs = 1;
    e.flags = effFlagsCanReplacing;
    e.uniqueID = 0x566b4d31; // 'VkM1'
    e.initialDelay = kLatency;
#elif defined(VELK_TEST_SPLIT)
    e.numInputs = 1;
    e.numOutputs = 2;
    e.flags = effFlagsCanReplacing;
    e.uniqueID = 0x566b5331 + 0x100; // 'VkT1'
    e.initialDelay = kLatency;
#elif defined(VELK_TEST_MANY)
    e.numInputs = 2;
    e.numOutputs = 2;
    e.flags = effFlagsCanReplacing;
    e.uniqueID = 0x566b5031; // 'VkP1'
    e.initialDelay = kLatency;
#else
    e.numInputs = 2;
    e.numOutputs = 2;
    e.flags = effFlagsCanReplacing | effFlagsHasEditor;
    e.uniqueID = 0x566b4731; // 'VkG1'
    e.initialDelay = kLatency;
#endif
#if defined(VELK_TEST_LATE)
    e.uniqueID = 0x566b4c31; // 'VkL1'
    e.initialDelay = 0;      // told once running
#elif defined(VELK_TEST_HOSTILE)
    e.uniqueID = 0x566b4831; // 'VkH1'
    if (Hostile("latency"))
        e.initialDelay = INT_MAX;
    if (Hostile("negative"))
        e.initialDelay = -5;
    if (Hostile("channels"))
        e.numInputs = e.numOutputs = 100000;
#endif
    p->delay[0].assign(kLatency, 0.0f);
    p->delay[1].assign(kLatency, 0.0f);
    return &e;
}

} // namespace

EXPORT CVelkTestRecord* VelkTestRecord()
{
    return &g_record;
}

// The open editor asks for a new size, as a plug-in does from any thread: its
// window is resized on its own thread and the host is told. -1 without an
// open editor, else what the host answered.
EXPORT int32_t VelkTestRequestEditorSize(int32_t width, int32_t height)
{
    CPlugin* p = g_editorPlugin;
    if (!p || !p->editorWindow)
        return -1;
    PostMessageW(p->editorWindow, VelkTestEditor::kResizeMessage, WPARAM(width), LPARAM(height));
    return int32_t(p->host(&p->effect, 15, width, height, nullptr, 0.0f));
}

#if defined(VELK_TEST_INSTRUMENT)
// Older modules export only "main".
EXPORT AEffect* VelkTestMain(audioMasterCallback host) __asm__("main");
EXPORT AEffect* VelkTestMain(audioMasterCallback host)
{
    return Create(host);
}
#else
EXPORT AEffect* VSTPluginMain(audioMasterCallback host)
{
    return Create(host);
}
#endif
