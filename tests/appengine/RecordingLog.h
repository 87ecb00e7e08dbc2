#pragma once

#include "core/serialization/IMessageLog.h"

#include <string>
#include <utility>
#include <vector>

namespace AppEngineTest {

// Keeps every message; texts by type.
class CRecordingLog : public Velk::Core::IMessageLog
{
public:
    void Log(int type, const char* text, int) override { messages.emplace_back(type, text ? text : ""); }
    bool Has(int type, const std::string& text) const
    {
        for (const auto& m : messages)
            if (m.first == type && m.second == text)
                return true;
        return false;
    }
    int Count(int type) const
    {
        int n = 0;
        for (const auto& m : messages)
            n += m.first == type ? 1 : 0;
        return n;
    }
    // Messages of a type whose text contains part.
    int CountContaining(int type, const std::string& part) const
    {
        int n = 0;
        for (const auto& m : messages)
            n += m.first == type && m.second.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    // Every message as "type: text", a line each (for failure output).
    std::string Text() const
    {
        std::string all;
        for (const auto& [type, text] : messages)
            all += std::to_string(type) + ": " + text + "\n";
        return all;
    }
    std::vector<std::pair<int, std::string>> messages;
};

} // namespace AppEngineTest
