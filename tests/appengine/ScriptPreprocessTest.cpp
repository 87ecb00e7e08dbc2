// A pre-processed SCRIPT file is expanded as its own file ("_FILE_" and
// "_DIR_" name it), read like every file a skin names, and reports a file it
// cannot read with the reader's texts.
#include "AppEngineTestSupport.h"
#include "../support/QueuedInvoker.h"

#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/model/IAppScriptEngine.h"
#include "tests/appengine/SkinParserTestSupport.h"

#include <filesystem>
#include <map>
#include <string>

using namespace AppEngineTest;

namespace {

class CCodeEngine : public IAppScriptEngine
{
public:
    explicit CCodeEngine(std::map<std::string, std::string>& code) : m_code(code) {}
    void Disconnect() override {}
    bool AddScriptFile(const char* path, Velk::Core::IMessageLog*) override
    {
        m_code[std::string("file:") + path] = "";
        return true;
    }
    bool AddScriptCode(const char* name, const char* text, Velk::Core::IMessageLog*, int) override
    {
        m_code[name] = text ? text : "";
        return true;
    }
    bool RequireLibrary(const char*, Velk::Core::IMessageLog*) override { return true; }
    Velk::Core::ICommand* CreateScriptCommand(const char*, const char*, const char*, int) override { return nullptr; }
    bool BuildScripts(Velk::Core::IMessageLog*) override { return true; }
    bool SetScriptObjectClass(const char*, const char*) override { return true; }
    bool PreCompileScriptModel(const IConstAppObjectsDictionary&, Velk::Core::IMessageLog*) override { return true; }
    bool BuildScriptModel(const IConstAppObjectsDictionary&, Velk::Core::IMessageLog*) override { return true; }

private:
    std::map<std::string, std::string>& m_code;
};

class CCodeEngineFactory : public IAppScriptEngineFactory
{
public:
    IAppScriptEngine* Create(const uint8_t*) override { return new CCodeEngine(code); }
    std::map<std::string, std::string> code;
};

class ScriptPreprocessTest : public ::testing::Test
{
protected:
    ScriptPreprocessTest()
        : model(&timers, &invoker, nullptr, &log)
        , parser(&log)
        , factory(&log, &parser, &model)
    {
        model.SetScriptEngineFactory(&scripts);
    }

    VelkSkinTest::CSkinFolder folder;
    CManualTimerProvider timers;
    VelkTestSupport::CQueuedInvoker invoker {true};
    CCodeEngineFactory scripts;
    CRecordingLog log;
    CSkinModel model;
    CSkinParser parser;
    CSkinModelFactory factory;
};

} // namespace

TEST_F(ScriptPreprocessTest, ThePreprocessedFileIsExpandedAsItsOwn)
{
    const std::string script = folder.Write("skin/scripts/pre.as", "// $_FILE_$ in $_DIR_$: $colour$");
    const std::string skin =
        folder.Write("skin/model.xml", "<MODEL><VARIABLE id=\"colour\" value=\"red\"/>"
                                       "<SCRIPT src=\"scripts/pre.as\" preprocess=\"true\"/>"
                                       "<SCRIPT src=\"scripts/missing.as\" preprocess=\"true\"/>"
                                       "<SCRIPT script=\"// $_FILE_$\"/></MODEL>");
    factory.ParseModelFile(skin.c_str(), false);
    const std::string folderOfScript = std::filesystem::path(script).parent_path().string();
    ASSERT_EQ(scripts.code.count(script + "#1"), 1u);
    EXPECT_EQ(scripts.code[script + "#1"], "// " + script + " in " + folderOfScript + "/: red");
    // The skin's own file is current again afterwards.
    ASSERT_EQ(scripts.code.count(skin + "#1"), 1u);
    EXPECT_EQ(scripts.code[skin + "#1"], "// " + skin);
    const std::string missing = folderOfScript + "/missing.as";
    EXPECT_TRUE(log.Has(0, "Failed to open file '" + missing + "': it does not exist"));
    EXPECT_EQ(scripts.code.count(missing + "#1"), 0u);
}
