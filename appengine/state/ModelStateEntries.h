#pragma once

#include "core/containers/CCharString.h"
#include "core/events/TIArgCommand.h"
#include "core/ownership/OwnedPtr.h"
#include "core/ownership/RefCountItem.h"
#include "core/ownership/RefCountItemPtr.h"
#include "core/serialization/CTypeSerializer.h"
#include "core/serialization/TSerializableNamedValue.h"

#include <memory>
#include <string>
#include <type_traits>

namespace Velk::AppEngine {
class CModelState;
}

namespace Velk::Serialization {

// Reads "name" into the entry's name; a missing name keeps the current one.
inline bool ReadEntryName(const IReadDataStream& stream, Velk::Core::CCharString& name)
{
    char* text = nullptr;
    if (!stream.ReadString("name", &text))
        return false;
    name = Velk::Core::CCharString(text, true);
    return true;
}

// A name and a text value kept once: the text is an immutable buffer that
// copies share, and a long text equal to one some other entry holds (another
// context's capture, a snapshot, a published copy, a restore) shares that
// one's buffer. Written and read as "name" and "value".
class CSharedStringEntry : public virtual ISerializable
{
public:
    CSharedStringEntry() = default;
    CSharedStringEntry(const char* name, const char* value) : m_name(name) { SetValue(value); }

    const char* GetName() const { return m_name.GetString(); }
    void SetName(const char* name) { m_name = name; }
    // Null when none.
    const char* GetValue() const { return m_value ? m_value->c_str() : nullptr; }
    size_t GetLength() const { return m_value ? m_value->size() : 0; }
    void SetValue(const char* value);

    bool SerializeTo(IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const IReadDataStream& stream) override;

    // Texts at least this long are shared by content.
    static constexpr size_t kSharedFrom = 4096;

private:
    Velk::Core::CCharString m_name;
    std::shared_ptr<const std::string> m_value;
};

// A name and a number: "name" (string) and "value" (double or int). A read
// succeeds when both were read; a missing name keeps the current one.
template <class T>
class TSerializableNamedNumber : public virtual ISerializable
{
public:
    TSerializableNamedNumber(const char* name = nullptr, T value = T())
        : m_name(name)
        , m_value(value)
    {
    }

    const char* GetName() const { return m_name.GetString(); }
    void SetName(const char* name) { m_name = name; }
    T GetValue() const { return m_value; }
    void SetValue(T value) { m_value = value; }

    bool SerializeTo(IWriteDataStream& stream) const override
    {
        const bool nameOk = stream.WriteString("name", m_name.GetString());
        bool valueOk = false;
        if constexpr (std::is_same_v<T, double>)
            valueOk = stream.WriteDouble("value", m_value);
        else
            valueOk = stream.WriteInt("value", m_value);
        return nameOk && valueOk;
    }
    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        const bool nameOk = ReadEntryName(stream, m_name);
        bool valueOk = false;
        if constexpr (std::is_same_v<T, double>)
            valueOk = stream.ReadDouble("value", m_value);
        else
            valueOk = stream.ReadInt("value", m_value);
        return nameOk && valueOk;
    }

private:
    Velk::Core::CCharString m_name;
    T m_value;
};

template <>
class TSerializableNamedValue<double> : public TSerializableNamedNumber<double>
{
public:
    using TSerializableNamedNumber::TSerializableNamedNumber;
};

template <>
class TSerializableNamedValue<int> : public TSerializableNamedNumber<int>
{
public:
    using TSerializableNamedNumber::TSerializableNamedNumber;
};

// A name and a nested model state, held by value (copies copy it whole).
template <>
class TSerializableNamedValue<Velk::AppEngine::CModelState> : public virtual ISerializable
{
public:
    TSerializableNamedValue();
    explicit TSerializableNamedValue(const char* name);
    TSerializableNamedValue(const TSerializableNamedValue& other);
    TSerializableNamedValue& operator=(const TSerializableNamedValue& other);
    ~TSerializableNamedValue() override;

    const char* GetName() const { return m_name.GetString(); }
    void SetName(const char* name) { m_name = name; }
    Velk::AppEngine::CModelState& GetValue() { return *m_value; }
    const Velk::AppEngine::CModelState& GetValue() const { return *m_value; }

    bool SerializeTo(IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const IReadDataStream& stream) override;

private:
    Velk::Core::CCharString m_name;
    std::unique_ptr<Velk::AppEngine::CModelState> m_value;
};

// A name and a shared typed object (a function, a surface function, a custom
// property value), with the command run on every object that a read creates
// for the entry. Copies share the object and the command; the last holder
// destroys them.
template <class T>
class TSerializableNamedTypedPointer : public virtual ISerializable
{
public:
    using ValueHolder = Velk::Core::RefCountItem<T*, Velk::Core::OwnedPtr<T>>;
    using InitCommand = Velk::Core::TIArgCommand<T*>;
    using InitHolder = Velk::Core::RefCountItem<InitCommand*, Velk::Core::OwnedPtr<InitCommand>>;

    explicit TSerializableNamedTypedPointer(const char* name = nullptr)
        : m_name(name)
    {
    }

    const char* GetName() const { return m_name.GetString(); }
    void SetName(const char* name) { m_name = name; }

    T* GetValue() const { return m_value ? m_value->GetItem() : nullptr; }
    // Takes the object; the one already held changes nothing.
    void SetValue(T* value) { Replace(m_value, value); }
    InitCommand* GetInitCommand() const { return m_init ? m_init->GetItem() : nullptr; }
    // Takes the command; the one already held changes nothing.
    void SetInitCommand(InitCommand* command) { Replace(m_init, command); }

    bool SerializeTo(IWriteDataStream& stream) const override
    {
        const bool nameOk = stream.WriteString("name", m_name.GetString());
        CTypeSerializer value(GetValue());
        const bool valueOk = stream.WriteObject("value", value);
        return nameOk && valueOk;
    }

    bool DeSerializeFrom(const IReadDataStream& stream) override
    {
        const bool nameOk = ReadEntryName(stream, m_name);
        T* current = GetValue();
        T* slot = current;
        CInitListener listener(GetInitCommand());
        TRuntimeDeSerializer<T> reader(slot, &listener);
        const bool valueOk = stream.ReadObject("value", reader);
        if (valueOk) {
            if (slot != current)
                SetValue(slot);
        } else if (!stream.IsIncremental()) {
            SetValue(nullptr);
        }
        return (nameOk && valueOk) || stream.IsIncremental();
    }

private:
    class CInitListener : public TICreatedObjectListener<T>
    {
    public:
        explicit CInitListener(InitCommand* command)
            : m_command(command)
        {
        }
        void OnObjectCreated(T* object) override
        {
            if (m_command)
                m_command->Execute(object);
        }

    private:
        InitCommand* m_command;
    };

    template <class X>
    static void Replace(Velk::Core::RefCountItemPtr<X*>& holder, X* object)
    {
        if ((holder ? holder->GetItem() : nullptr) == object)
            return;
        if (object)
            holder.Attach(new Velk::Core::RefCountItem<X*, Velk::Core::OwnedPtr<X>>(object));
        else
            holder.Reset();
    }

    Velk::Core::CCharString m_name;
    Velk::Core::RefCountItemPtr<T*> m_value;
    Velk::Core::RefCountItemPtr<InitCommand*> m_init;
};

} // namespace Velk::Serialization
