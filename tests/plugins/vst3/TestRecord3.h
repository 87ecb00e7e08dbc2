#pragma once

// What the test VST3 plug-ins remember, read by the hosting tests through the
// module's exported "VelkTestVST3Record".
#include <cstdint>

struct CVelkTestVST3Record
{
    int32_t moduleEntries;
    int32_t moduleExits;
    int32_t componentInitializes;
    int32_t controllerInitializes;
    int32_t terminates;
    int32_t connects;
    int32_t disconnects;
    int32_t processCalls;
    int32_t flushCalls;
    int32_t blockSizes[16];
    int32_t setupMaxBlock;
    double setupSampleRate;
    int32_t setupMode;
    int32_t processing;
    int32_t active;
    int32_t inputChannels;
    int32_t outputChannels;
    double tempo;
    int64_t projectSamples[4];
    uint32_t contextState;
    // Parameter points received: id, offset and value of the last ones.
    int32_t pointCount;
    uint32_t pointIds[16];
    int32_t pointOffsets[16];
    double pointValues[16];
    // Events received.
    int32_t noteOns;
    int32_t lastNoteOffset;
    int32_t sysExCount;
    int32_t sysExLength;
    uint8_t sysEx[32];
    void* editorParent;
    int32_t editorAttached;
    // Views attached and removed, the editor window open now, and the thread's
    // DPI awareness context during the last onSize.
    int32_t attaches;
    int32_t removes;
    void* editorWindow;
    int32_t onSizeCalls;
    void* onSizeDpiContext;
    // Values the host set on the effect's controller.
    int32_t controllerValueSets;
};

using VelkTestVST3RecordProc = CVelkTestVST3Record* (*)();
using VelkTestVST3ResizeProc = int32_t (*)(int32_t width, int32_t height, int32_t foreign);

// The effect's X11 mode: its view takes only "X11EmbedWindowID", draws into
// a child X window of its own, and runs a 20 ms timer and a pipe's handler
// through the frame's run loop.
struct CVelkTestVST3X11
{
    uint32_t parent;       // the X window attached() got
    uint32_t window;       // the view's own child of it
    int32_t runLoop;       // whether the frame offered IRunLoop
    int32_t timerTicks;
    int32_t descriptorCalls;
    int32_t offThreadCalls; // handlers called on another thread than attached()
    int32_t exposures;      // Expose events its timer read (mode 2)
};
// on: 0 off, 1 the X11 view, 2 an X11 view that doubles its own window while
// it attaches and from then on paints (all of it, blue) only on Expose.
using VelkTestVST3UseX11Proc = CVelkTestVST3X11* (*)(int32_t on);
// Mode 2: forgets the Expose events the server sent it until now.
using VelkTestVST3DrainProc = void (*)();
// Writes a byte into the pipe the handler watches.
using VelkTestVST3PokeProc = void (*)();
