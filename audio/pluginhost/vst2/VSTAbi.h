#pragma once

// The VST 2.x binary interface. The header marks guessed values with #warning
// and deprecation under GCC; its layouts are what we need, so it is read as a
// plain compiler would, and the opcodes come from our own table below.
#pragma push_macro("__GNUC__")
#undef __GNUC__
#include <pluginterfaces/fst/fst.h>
#pragma pop_macro("__GNUC__")

#include <cstdint>

namespace Velk::Audio::VSTHost {

// Dispatcher opcodes the host sends.
namespace Eff {
inline constexpr int kOpen = 0;
inline constexpr int kClose = 1;
inline constexpr int kSetProgram = 2;
inline constexpr int kGetProgram = 3;
inline constexpr int kSetProgramName = 4;
inline constexpr int kGetProgramName = 5;
inline constexpr int kGetParamLabel = 6;
inline constexpr int kGetParamDisplay = 7;
inline constexpr int kGetParamName = 8;
inline constexpr int kSetSampleRate = 10;
inline constexpr int kSetBlockSize = 11;
inline constexpr int kMainsChanged = 12;
inline constexpr int kEditGetRect = 13;
inline constexpr int kEditOpen = 14;
inline constexpr int kEditClose = 15;
inline constexpr int kEditIdle = 19;
inline constexpr int kGetChunk = 23;
inline constexpr int kSetChunk = 24;
inline constexpr int kProcessEvents = 25;
inline constexpr int kString2Parameter = 27;
inline constexpr int kGetProgramNameIndexed = 29;
inline constexpr int kGetInputProperties = 33;
inline constexpr int kGetOutputProperties = 34;
inline constexpr int kGetPlugCategory = 35;
inline constexpr int kSetSpeakerArrangement = 42;
inline constexpr int kSetBypass = 44;
inline constexpr int kGetEffectName = 45;
inline constexpr int kGetVendorString = 47;
inline constexpr int kGetProductString = 48;
inline constexpr int kVendorSpecific = 50;
inline constexpr int kCanDo = 51;
inline constexpr int kGetTailSize = 52;
inline constexpr int kIdle = 53;
inline constexpr int kShellGetNextPlugin = 70;
} // namespace Eff

// Host callback opcodes the host answers.
namespace Master {
inline constexpr int kAutomate = 0;
inline constexpr int kVersion = 1;
inline constexpr int kCurrentId = 2;
inline constexpr int kGetTime = 7;
inline constexpr int kProcessEvents = 8;
inline constexpr int kIOChanged = 13;
inline constexpr int kSizeWindow = 15;
inline constexpr int kGetSampleRate = 16;
inline constexpr int kGetBlockSize = 17;
inline constexpr int kGetCurrentProcessLevel = 23;
inline constexpr int kGetVendorString = 32;
inline constexpr int kGetProductString = 33;
inline constexpr int kGetVendorVersion = 34;
inline constexpr int kCanDo = 37;
inline constexpr int kGetLanguage = 38;
inline constexpr int kBeginEdit = 43;
inline constexpr int kEndEdit = 44;
} // namespace Master

inline constexpr int32_t kEffectMagic = 0x56737450; // 'VstP'
inline constexpr int32_t kFlagHasEditor = 0x1;
inline constexpr int32_t kFlagProgramChunks = 0x20;
inline constexpr int32_t kFlagIsSynth = 0x100;
inline constexpr int kPlugCategoryShell = 10;

inline constexpr int kMidiEventType = 1;
inline constexpr int kSysExEventType = 6;

using HostCallbackProc = VstIntPtr (*)(AEffect*, int, int, VstIntPtr, void*, float);
using EntryProc = AEffect* (*)(HostCallbackProc);

// The flags field is pointer-wide in the header but 32 bits in plug-ins:
// only the low word is theirs.
inline int32_t EffectFlags(const AEffect* effect)
{
    return effect ? int32_t(uint32_t(uint64_t(effect->flags) & 0xFFFFFFFFu)) : 0;
}

inline VstIntPtr Dispatch(AEffect* effect, int opcode, int index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                          float opt = 0.0f)
{
    return effect && effect->dispatcher ? effect->dispatcher(effect, opcode, index, value, ptr, opt) : 0;
}

// The time record handed to plug-ins: the published layout (88 bytes), with
// the frame rate and offset repeated where the free header reads them.
struct CVSTTimeRecord
{
    double samplePos;
    double sampleRate;
    double nanoSeconds;
    double ppqPos;
    double tempo;
    double barStartPos;
    double cycleStartPos;
    double cycleEndPos;
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    int32_t smpteOffset;
    int32_t smpteFrameRate;
    int32_t samplesToNextClock;
    int32_t flags;
    int32_t smpteFrameRateCopy;
    int32_t smpteOffsetCopy;
};
static_assert(sizeof(CVSTTimeRecord) == sizeof(VstTimeInfo), "time record layout");

namespace TimeFlags {
inline constexpr int32_t kTransportChanged = 1;
inline constexpr int32_t kTransportPlaying = 2;
inline constexpr int32_t kCycleActive = 4;
inline constexpr int32_t kRecording = 8;
inline constexpr int32_t kNanosValid = 0x100;
inline constexpr int32_t kPpqPosValid = 0x200;
inline constexpr int32_t kTempoValid = 0x400;
inline constexpr int32_t kBarsValid = 0x800;
inline constexpr int32_t kCyclePosValid = 0x1000;
inline constexpr int32_t kTimeSigValid = 0x2000;
inline constexpr int32_t kSmpteValid = 0x4000;
} // namespace TimeFlags

} // namespace Velk::Audio::VSTHost
