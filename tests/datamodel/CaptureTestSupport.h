#pragma once

#include "core/events/ICommand.h"
#include "datamodel/objects/IDynamicPropertyValue.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace VelkCaptureTest {

// Counts its runs and optionally does something on each.
class CCountingCommand : public Velk::Core::ICommand
{
public:
    explicit CCountingCommand(std::function<void()> action = nullptr)
        : m_action(std::move(action))
    {
    }
    void Execute() override
    {
        ++count;
        if (m_action)
            m_action();
    }
    std::atomic<int> count {0};

private:
    std::function<void()> m_action;
};

// Appends a tag to a shared log on each run.
class CLoggingCommand : public Velk::Core::ICommand
{
public:
    CLoggingCommand(std::vector<std::string>& log, const char* tag)
        : m_log(log)
        , m_tag(tag)
    {
    }
    void Execute() override { m_log.push_back(m_tag); }

private:
    std::vector<std::string>& m_log;
    std::string m_tag;
};

// A custom property value holding one number.
class CNumberPropertyValue : public Velk::DataModel::Objects::IDynamicPropertyValue
{
public:
    static constexpr const char* ClassId = "{5B1E2C34-0F7A-4C1B-9A55-0D3C6E7F8A91}";

    explicit CNumberPropertyValue(int value = 0)
        : number(value)
    {
    }

    void* GetInterface(const char* id) override
    {
        return id && std::strcmp(id, ClassId) == 0 ? static_cast<IDynamicPropertyValue*>(this) : nullptr;
    }
    const void* GetConstInterface(const char* id) const override
    {
        return id && std::strcmp(id, ClassId) == 0 ? static_cast<const IDynamicPropertyValue*>(this) : nullptr;
    }
    bool SerializeTo(Velk::Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream&) override { return true; }
    const char* GetTypeId() const override { return ClassId; }

    IDynamicPropertyValue* Clone() const override { return new CNumberPropertyValue(number); }
    bool IsEqual(const IDynamicPropertyValue* other) const override
    {
        auto* same = other ? static_cast<const IDynamicPropertyValue*>(other->GetConstInterface(ClassId)) : nullptr;
        return same && static_cast<const CNumberPropertyValue*>(same)->number == number;
    }

    int number;
};

} // namespace VelkCaptureTest
