#pragma once

namespace Velk::Containers {
template <class T>
class IVector;
}

namespace Velk::Audio::Plugin {

class IMIDICCSetting;
class IMIDIActionTriggerSetting;
class IConstMIDICCMessage;

// MIDI learn and control-change settings of the plug-in.
class IMIDIController
{
public:
    virtual bool IsMIDIFeedbackEnabled() const = 0;
    virtual void SetMIDIFeedbackEnabled(bool enabled) = 0;
    virtual bool IsSendProgramChangeEnabled() const = 0;
    virtual void SetSendProgramChangeEnabled(bool enabled) = 0;
    virtual bool IsSendBankSelectEnabled() const = 0;
    virtual void SetSendBankSelectEnabled(bool enabled) = 0;
    virtual Velk::Containers::IVector<IMIDICCSetting>& GetInputCCSettings() = 0;
    virtual Velk::Containers::IVector<IMIDICCSetting>& GetOutputCCSettings() = 0;
    virtual IMIDIActionTriggerSetting& GetNextPresetTrigger() = 0;
    virtual IMIDIActionTriggerSetting& GetPreviousPresetTrigger() = 0;
    virtual IMIDIActionTriggerSetting& GetNextBankTrigger() = 0;
    virtual IMIDIActionTriggerSetting& GetPreviousBankTrigger() = 0;
    virtual const IConstMIDICCMessage& GetLastMessage() const = 0;
    virtual ~IMIDIController() = default;
};

} // namespace Velk::Audio::Plugin
