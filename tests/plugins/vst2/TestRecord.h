#pragma once

// What the test plug-ins remember of the host's calls, read by the hosting
// tests through the module's exported "VelkTestRecord".
#include <cstdint>

struct CVelkTestRecord
{
    // The first dispatcher opcodes received, in order.
    int32_t opcodes[64];
    int32_t opcodeCount;
    // processReplacing calls and the size of each of the first 16.
    int32_t processCalls;
    int32_t blockSizes[16];
    // First samples of the inputs in the last call.
    float firstInput[2];
    // Time information seen in the last call (when asked for).
    double tempo;
    double ppqPos;
    int32_t timeFlags;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    // Events received: count of MIDI events, and the last system-exclusive message.
    int32_t midiEvents;
    int32_t sysExCount;
    int32_t sysExLength;
    uint8_t sysEx[64];
    // Speaker arrangement channel counts last offered.
    int32_t arrangementIn;
    int32_t arrangementOut;
    float sampleRate;
    int32_t blockSize;
    void* editorParent;
    int32_t mainsOn;
    int32_t opens;
    int32_t closes;
    int32_t nameQueriesBeforeOpen;
    int32_t sampleRateCalls;
    int32_t lastChunkIndex;
    int32_t setProgramCalls;
    // Editor windows opened and closed, and the one open now.
    int32_t editorOpens;
    int32_t editorCloses;
    void* editorWindow;
    // The sample rate and block size the host answered inside the entry
    // function and inside effOpen.
    int32_t entrySampleRate;
    int32_t entryBlockSize;
    int32_t openSampleRate;
    int32_t openBlockSize;
};

using VelkTestRecordProc = CVelkTestRecord* (*)();
using VelkTestRequestEditorSizeProc = int32_t (*)(int32_t width, int32_t height);
