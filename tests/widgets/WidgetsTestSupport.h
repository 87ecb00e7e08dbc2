#pragma once

// Parameters with a described range and a recorder of events, for the
// binding objects' tests.
#include "core/events/CEventProvider.h"
#include "core/events/ICommand.h"
#include "datamodel/capture/CCaptureParam.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace VelkWidgetsTest {

using Velk::DataModel::Objects::CCaptureParam;

// A parameter of a type and range holding a value (clipped to the range
// unless clip is off).
inline std::unique_ptr<CCaptureParam> MakeParam(int type, double min, double max, double defaultValue = 0.0,
                                                double value = 0.0, bool clip = true)
{
    auto param = std::make_unique<CCaptureParam>();
    param->SetClip(clip);
    Velk::DataModel::Objects::CParamInfo& info = param->GetWritableInfo();
    info.SetType(type);
    info.SetMin(min);
    info.SetMax(max);
    info.SetDefault(defaultValue);
    param->SetValue(value);
    return param;
}

// Records, in order, the tags of the watched events that were raised. Must
// end before the watched providers do.
class CEventRecorder
{
public:
    CEventRecorder() = default;
    CEventRecorder(const CEventRecorder&) = delete;
    CEventRecorder& operator=(const CEventRecorder&) = delete;
    ~CEventRecorder()
    {
        for (auto& [provider, command] : m_watches)
            provider->RemoveListener(command.get());
    }

    void Watch(Velk::Core::IEventProvider& provider, std::string tag)
    {
        m_watches.emplace_back(&provider, std::make_unique<CTagCommand>(events, std::move(tag)));
        provider.AddListener(m_watches.back().second.get());
    }

    int Count(const std::string& tag) const
    {
        int n = 0;
        for (const std::string& e : events)
            n += e == tag ? 1 : 0;
        return n;
    }

    // The events so far, then forgotten.
    std::vector<std::string> Take() { return std::exchange(events, {}); }

    std::vector<std::string> events;

private:
    class CTagCommand : public Velk::Core::ICommand
    {
    public:
        CTagCommand(std::vector<std::string>& log, std::string tag) : m_log(log), m_tag(std::move(tag)) {}
        void Execute() override { m_log.push_back(m_tag); }

    private:
        std::vector<std::string>& m_log;
        std::string m_tag;
    };

    std::vector<std::pair<Velk::Core::IEventProvider*, std::unique_ptr<CTagCommand>>> m_watches;
};

using Events = std::vector<std::string>;

} // namespace VelkWidgetsTest
