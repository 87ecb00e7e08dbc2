#pragma once

#include "appengine/parser/CSkinParser.h"
#include "core/containers/IConstValueIterator.h"
#include "core/serialization/IMessageLog.h"
#include "tests/appengine/RecordingLog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VelkSkinTest {

// Every message, by type and text.
using CLog = AppEngineTest::CRecordingLog;

inline std::string Describe(const char* name, const Velk::Containers::IConstNamedAttributes& attributes)
{
    std::map<std::string, std::string> sorted;
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> names(attributes.GetNames());
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> values(attributes.GetValues());
    for (names->Start(), values->Start(); !names->IsDone(); names->Next(), values->Next())
        sorted[names->GetValue()] = values->GetValue() ? values->GetValue() : "(null)";
    std::string text = std::string("+") + name;
    for (const auto& [k, v] : sorted)
        text += " " + k + "=" + v;
    return text;
}

// A parser whose elements without a registered command are recorded: "+NAME
// a=1 b=2" for a start (attributes sorted by name), "-NAME" for an end.
class CRecordingParser : public Velk::AppEngine::CSkinParser
{
public:
    using CSkinParser::CSkinParser;
    bool HandleElementStart(const char* name, const Velk::Containers::IConstNamedAttributes& attributes,
                            bool& handled) override
    {
        const bool result = CSkinParser::HandleElementStart(name, attributes, handled);
        if (!handled)
            events.push_back(Describe(name, attributes));
        return result;
    }
    bool HandleElementEnd(const char* name, bool& handled) override
    {
        const bool result = CSkinParser::HandleElementEnd(name, handled);
        if (!handled && !HasElementStartHandler(name))
            events.push_back(std::string("-") + name);
        return result;
    }
    std::vector<std::string> events;
};

// A temporary folder for skin files; the known folders point into it too, so
// that no test touches the real home.
class CSkinFolder
{
public:
    CSkinFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velk-skin-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
        setenv("XDG_DOCUMENTS_DIR", (m_path + "/Documents").c_str(), 1);
        setenv("VELK_PROGRAM_FILES_DIR", (m_path + "/Programs").c_str(), 1);
    }
    ~CSkinFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    CSkinFolder(const CSkinFolder&) = delete;
    CSkinFolder& operator=(const CSkinFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // Writes a file below the folder (folders made as needed); its full path.
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path path = std::filesystem::path(m_path) / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

private:
    std::string m_path;
};

} // namespace VelkSkinTest
