#pragma once

#include "core/serialization/IMessageLog.h"
#include "script/engine/CASEngine.h"
#include "tests/support/CScopedEnv.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ScriptTest {

// Keeps every message it is given.
class CRecordingLog : public Velk::Core::IMessageLog
{
public:
    struct CMessage
    {
        int type;
        std::string text;
    };

    void Log(int type, const char* text, int level) override
    {
        EXPECT_EQ(level, 0);
        messages.push_back({type, text ? text : "<null>"});
    }

    // Every text, one a line.
    std::string All() const
    {
        std::string all;
        for (const CMessage& m : messages)
            all += m.text + "\n";
        return all;
    }
    bool Contains(const std::string& part) const { return All().find(part) != std::string::npos; }
    void Clear() { messages.clear(); }

    std::vector<CMessage> messages;
};

using TestSupport::CScopedEnv;

// A temporary folder, removed with everything in it.
class CTempFolder
{
public:
    CTempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velk-script-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path = pattern;
    }
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;
    ~CTempFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    std::filesystem::path path;
};

// A temporary home: the user's data folders are "data" and "documents" in a
// temporary folder, each with the product's own sub-folder (where scripts
// may write), and "outside" is a folder beside them.
class CTempUserFolders
{
public:
    CTempUserFolders()
        : data(root.path / "data")
        , documents(root.path / "documents")
        , outside(root.path / "outside")
        , productData(data / "Corvanel Audio")
        , productDocuments(documents / "Corvanel Audio")
        , m_data("XDG_DATA_HOME", data.string())
        , m_documents("XDG_DOCUMENTS_DIR", documents.string())
    {
        std::filesystem::create_directories(productData);
        std::filesystem::create_directories(productDocuments);
        std::filesystem::create_directories(outside);
    }

    CTempFolder root;
    std::filesystem::path data;
    std::filesystem::path documents;
    std::filesystem::path outside;
    std::filesystem::path productData;
    std::filesystem::path productDocuments;

private:
    CScopedEnv m_data;
    CScopedEnv m_documents;
};

// An engine wrapper set up with a recording log.
class CEngineFixture : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(engine.Init(&log, true, false)); }

    AngelScript::asIScriptEngine* Engine() const { return engine.GetEngine(); }

    // Runs statements; true when they finished.
    bool Exec(const std::string& code) { return engine.ExecuteScript(code.c_str(), &log); }

    // Runs a function body that returns T (int, double, bool or string).
    template <class T>
    T Eval(const std::string& body)
    {
        T value {};
        EXPECT_TRUE(engine.EvaluateScript(body.c_str(), &value, TypeId<T>(), &log)) << body << "\n" << log.All();
        return value;
    }

    template <class T>
    int TypeId() const
    {
        if constexpr (std::is_same_v<T, int>)
            return AngelScript::asTYPEID_INT32;
        else if constexpr (std::is_same_v<T, double>)
            return AngelScript::asTYPEID_DOUBLE;
        else if constexpr (std::is_same_v<T, bool>)
            return AngelScript::asTYPEID_BOOL;
        else
            return engine.GetStringTypeId();
    }

    CRecordingLog log;
    Velk::AngelScriptEngine::CASEngine engine {&log};
};

} // namespace ScriptTest
