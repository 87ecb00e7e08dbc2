#pragma once

#include <cstdint>

namespace Velk::Core {
class IEventProvider;
}

namespace Velk::Audio::Plugin {

// Transport of the plug-in's engine. The position has no event.
class ITransportControl
{
public:
    virtual bool IsPlaying() const = 0;
    virtual void SetPlaying(bool playing) = 0;
    virtual Velk::Core::IEventProvider& GetPlayingEvent() = 0;
    virtual bool IsRecording() const = 0;
    virtual void SetRecording(bool recording) = 0;
    virtual Velk::Core::IEventProvider& GetRecordingEvent() = 0;
    virtual int64_t GetPosition() const = 0;
    virtual void SetPosition(int64_t samples) = 0;
    virtual double GetTempo() const = 0;
    virtual void SetTempo(double bpm) = 0;
    virtual Velk::Core::IEventProvider& GetTempoEvent() = 0;
    virtual int GetTimeSignatureNumerator() const = 0;
    virtual void SetTimeSignatureNumerator(int value) = 0;
    virtual int GetTimeSignatureDenominator() const = 0;
    virtual void SetTimeSignatureDenominator(int value) = 0;
    virtual Velk::Core::IEventProvider& GetTimeSignatureEvent() = 0;
    virtual bool IsRecordOnPlay() const = 0;
    virtual void SetRecordOnPlay(bool enabled) = 0;
    virtual Velk::Core::IEventProvider& GetRecordOnPlayEvent() = 0;
    virtual ~ITransportControl() = default;
};

// Running state, clock settings and transport of a plug-in's engine.
class IAudioEngineControl
{
public:
    virtual void SetRunning(bool running) = 0;
    virtual bool IsRunning() const = 0;
    virtual Velk::Core::IEventProvider& GetRunningEvent() = 0;
    // Null when the engine has no transport.
    virtual ITransportControl* GetTransportControl() = 0;
    virtual void SetMTCSync(bool enabled) = 0;
    virtual bool IsMTCSync() const = 0;
    virtual void SetMIDIClockSync(bool enabled) = 0;
    virtual bool IsMIDIClockSync() const = 0;
    virtual void SetMTCOutput(bool enabled) = 0;
    virtual bool IsMTCOutput() const = 0;
    virtual void SetMIDIClockOutput(bool enabled) = 0;
    virtual bool IsMIDIClockOutput() const = 0;
    virtual Velk::Core::IEventProvider& GetClockSettingsEvent() = 0;
    virtual ~IAudioEngineControl() = default;
};

// DSP load as measured by the core.
class ICpuMeter
{
public:
    virtual double GetLoad() const = 0;
    virtual double GetMaxLoad() const = 0;
    virtual ~ICpuMeter() = default;
};

// Told whether a GUI window exists.
class IConnectNotify
{
public:
    virtual void SetConnected(bool connected) = 0;
    virtual ~IConnectNotify() = default;
};

} // namespace Velk::Audio::Plugin
