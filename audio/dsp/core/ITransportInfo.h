#pragma once

#include <cstdint>

namespace Velk::Audio::DSP {

// The host's transport and timing for one block.
class ITransportInfo
{
public:
    // Beats per minute.
    virtual double GetTempo() const = 0;
    virtual int32_t GetTimeSignatureNumerator() const = 0;
    virtual int32_t GetTimeSignatureDenominator() const = 0;
    virtual bool IsPlaying() const = 0;
    virtual bool IsLooping() const = 0;
    virtual bool IsRecording() const = 0;
    virtual int64_t GetPositionInSamples() const = 0;
    virtual double GetPositionInSeconds() const = 0;
    // Quarter notes.
    virtual double GetMusicalPosition() const = 0;
    virtual double GetBarStartPosition() const = 0;
    virtual double GetLoopStart() const = 0;
    virtual double GetLoopEnd() const = 0;
    // 0: none.
    virtual int32_t GetSMPTEFrameRate() const = 0;
    // Frames.
    virtual double GetSMPTEOffset() const = 0;
    virtual ~ITransportInfo() {}
};

// A transport held as plain values (hosts that drive a file, tests).
class CTransportInfo : public ITransportInfo
{
public:
    double tempo = 120.0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    bool playing = false;
    bool looping = false;
    bool recording = false;
    int64_t positionInSamples = 0;
    double positionInSeconds = 0.0;
    double musicalPosition = 0.0;
    double barStart = 0.0;
    double loopStart = 0.0;
    double loopEnd = 0.0;
    int32_t smpteFrameRate = 0;
    double smpteOffset = 0.0;

    double GetTempo() const override { return tempo; }
    int32_t GetTimeSignatureNumerator() const override { return numerator; }
    int32_t GetTimeSignatureDenominator() const override { return denominator; }
    bool IsPlaying() const override { return playing; }
    bool IsLooping() const override { return looping; }
    bool IsRecording() const override { return recording; }
    int64_t GetPositionInSamples() const override { return positionInSamples; }
    double GetPositionInSeconds() const override { return positionInSeconds; }
    double GetMusicalPosition() const override { return musicalPosition; }
    double GetBarStartPosition() const override { return barStart; }
    double GetLoopStart() const override { return loopStart; }
    double GetLoopEnd() const override { return loopEnd; }
    int32_t GetSMPTEFrameRate() const override { return smpteFrameRate; }
    double GetSMPTEOffset() const override { return smpteOffset; }
};

} // namespace Velk::Audio::DSP
