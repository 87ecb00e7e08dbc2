#include "audio/dsp/midi/MIDIMessages.h"

#include <algorithm>

namespace Velk::Audio::MIDI {
namespace {

// The size clamped to the four bytes an event can hold.
int ValidSize(const IConstMIDIEvent& event)
{
    return std::clamp(event.GetSize(), 0, 4);
}

const uint8_t kChannelStatus[] = {0x80, 0x90, 0xB0, 0xC0, 0xE0, 0xA0, 0xD0};
const uint8_t kSystemStatus[] = {0xF0, 0xF7, 0xF8, 0xFA, 0xF2, 0xFB, 0xFC, 0xF1};

} // namespace

int GetMessageType(const IConstMIDIEvent& event)
{
    const uint8_t* data = event.GetData();
    const int size = ValidSize(event);
    if (!data || size <= 0)
        return kUnknownMessage;
    const uint8_t status = data[0];
    if (status >= 0x80 && status < 0xF0) {
        const uint8_t high = status & 0xF0;
        for (int k = 0; k < 7; ++k)
            if (kChannelStatus[k] == high)
                return k;
    }
    for (int k = 0; k < 8; ++k)
        if (kSystemStatus[k] == status)
            return 7 + k;
    // The last piece of a split system exclusive message.
    for (int i = 1; i < size; ++i)
        if (data[i] == 0xF7)
            return kSysExEnd;
    return kUnknownMessage;
}

void SetMessageType(IMIDIEvent& event, int kind)
{
    uint8_t* data = event.GetData();
    if (!data || kind < 0 || kind > 14)
        return;
    if (kind < 7)
        data[0] = uint8_t(kChannelStatus[kind] | (data[0] & 0x0F));
    else
        data[0] = kSystemStatus[kind - 7];
}

int GetChannel(const IConstMIDIEvent& event)
{
    const uint8_t* data = event.GetData();
    if (!data)
        return 0;
    if (IsSysExMessage(event))
        return 0;
    if (ValidSize(event) > 0 && (data[0] == 0xF8 || data[0] >= 0xFA))
        return 0;
    return (data[0] & 0x0F) + 1;
}

void SetChannel(IMIDIEvent& event, int channel)
{
    uint8_t* data = event.GetData();
    if (data && channel > 0)
        data[0] = uint8_t((data[0] & 0xF0) | ((channel - 1) & 0x0F));
}

int GetData1(const IConstMIDIEvent& event)
{
    const uint8_t* data = event.GetData();
    return data && ValidSize(event) > 1 ? data[1] & 0x7F : -1;
}

int GetData2(const IConstMIDIEvent& event)
{
    const uint8_t* data = event.GetData();
    return data && ValidSize(event) > 2 ? data[2] & 0x7F : -1;
}

void SetData1(IMIDIEvent& event, int value)
{
    uint8_t* data = event.GetData();
    if (data && ValidSize(event) > 1)
        data[1] = uint8_t(value & 0x7F);
}

void SetData2(IMIDIEvent& event, int value)
{
    uint8_t* data = event.GetData();
    if (data && ValidSize(event) > 2)
        data[2] = uint8_t(value & 0x7F);
}

int GetPitchBend(const IConstMIDIEvent& event)
{
    const uint8_t* data = event.GetData();
    if (!data || ValidSize(event) <= 2)
        return 0;
    return (data[1] & 0x7F) + ((data[2] & 0x7F) - 64) * 128;
}

void SetValue14(IMIDIEvent& event, int value)
{
    uint8_t* data = event.GetData();
    if (data && ValidSize(event) > 2) {
        data[1] = uint8_t(value & 0x7F);
        data[2] = uint8_t((value >> 7) & 0x7F);
    }
}

bool IsSysExMessage(const IConstMIDIEvent& event)
{
    const uint8_t* data = event.GetData();
    const int size = ValidSize(event);
    if (!data || size <= 0)
        return false;
    for (int i = 0; i < size; ++i)
        if (data[i] >= 0x80 && data[i] != 0xF0 && data[i] != 0xF7)
            return false;
    return true;
}

void ClearData(IMIDIEvent& event)
{
    uint8_t* data = event.GetData();
    const int size = ValidSize(event);
    if (data && size > 0)
        std::fill(data, data + size, uint8_t(0));
}

} // namespace Velk::Audio::MIDI
