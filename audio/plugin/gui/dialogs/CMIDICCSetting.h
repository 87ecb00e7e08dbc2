#pragma once

#include "audio/plugin/gui/dialogs/IMIDICCSetting.h"
#include "core/serialization/ISerializable.h"
#include "core/system/CMTEventProvider.h"

#include <atomic>
#include <vector>

namespace Velk::Containers {
template <class T>
class IConstVector;
template <class T>
class IVector;
} // namespace Velk::Containers

namespace Velk::Audio::Plugin {

// One parameter's MIDI control setting. Fields are atomics: the GUI, a
// skin's parameters and the core's snapshot builder use it from several
// threads; the audio thread reads only the core's snapshot.
class CMIDICCSetting : public virtual IMIDICCSetting, public virtual Velk::Serialization::ISerializable
{
public:
    explicit CMIDICCSetting(bool automationDefault = false);
    CMIDICCSetting(const CMIDICCSetting& other);
    // Every field readable through the interface; the automation default is false.
    explicit CMIDICCSetting(const IMIDICCSetting& other);
    ~CMIDICCSetting() override = default;

    // The nine fields, without notifying.
    CMIDICCSetting& operator=(const CMIDICCSetting& other);
    // Every field but the automation default.
    bool operator==(const CMIDICCSetting& other) const;
    bool operator!=(const CMIDICCSetting& other) const { return !(*this == other); }

    void SetMIDIEnabled(bool enabled) override;
    bool IsMIDIEnabled() const override { return m_midiEnabled; }
    int GetType() const override { return m_type; }
    void SetType(int type) override;
    int GetChannel() const override { return m_channel; }
    void SetChannel(int channel) override;
    int GetNumber() const override { return m_number; }
    void SetNumber(int number) override;
    void SetAutomationEnabled(bool enabled) override;
    bool IsAutomationEnabled() const override { return m_automationEnabled; }
    int GetCurve() const override { return m_curve; }
    void SetCurve(int curve) override;
    double GetMin() const override { return m_min; }
    void SetMin(double value) override;
    double GetMax() const override { return m_max; }
    void SetMax(double value) override;
    Velk::Core::IEventProvider& GetChangeEventProvider() const override { return m_changeEvents; }

    bool GetAutomationDefault() const { return m_automationDefault; }

    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

    static constexpr int kVersion = 3;

private:
    template <class T, class A>
    void Store(A& field, T value);

    std::atomic<int> m_channel {0};
    std::atomic<int> m_number {0};
    std::atomic<bool> m_midiEnabled {false};
    std::atomic<bool> m_automationEnabled;
    bool m_automationDefault;
    std::atomic<double> m_min {0.0};
    std::atomic<double> m_max {0.0};
    std::atomic<int> m_curve {6};
    std::atomic<int> m_type {0};
    mutable Velk::System::CMTEventProvider m_changeEvents;
};

// Settings dialog helpers over lists of settings.
// Resizes `target` to the source's length and assigns every element from it.
void FillMIDICCSettings(std::vector<CMIDICCSetting>& target,
                        const Velk::Containers::IConstVector<IMIDICCSetting>& source);
// Pushes element i into element i of `target` through its setters (type,
// channel, midiEnabled, automationEnabled, number, curve, max, min), for i
// below the smaller length; only changed values notify.
void WriteBackMIDICCSettings(const std::vector<CMIDICCSetting>& source,
                             Velk::Containers::IVector<IMIDICCSetting>& target);
// Reads an int that `accepts`; anything else (absent, out of range) leaves
// `field` and fails.
bool ReadInRange(const Velk::Serialization::IReadDataStream& stream, const char* key, bool (*accepts)(int), int& field);
void CopyMIDICCSettings(const CMIDICCSetting* source, CMIDICCSetting* target, int count);

} // namespace Velk::Audio::Plugin
