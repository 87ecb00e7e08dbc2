// Scripts that a model file brings (SCRIPT files, script actions) run in the
// model's engine with system access off.

#include "ScriptTestSupport.h"

#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/factory/ModelLookups.h"
#include "appengine/model/CSkinModel.h"
#include "appengine/parser/CSkinParser.h"
#include "datamodel/actions/IAction.h"

#include <fstream>

using namespace ScriptTest;
namespace fs = std::filesystem;

namespace {

// Builds the model file of the folder and runs its "run" action; true when
// the script's shell command left its mark.
bool RunModelScript(const fs::path& file, const fs::path& mark, CRecordingLog& log)
{
    Velk::AppEngine::CSkinParser parser(&log);
    Velk::AppEngine::CSkinModel model(nullptr, nullptr, nullptr, &log);
    {
        Velk::AppEngine::CSkinModelFactory factory(&log, &parser, &model);
        model.GetRequiredIdSet().AddIdentifier("run");
        if (!factory.ParseModelFile(file.string().c_str(), true))
            return false;
    }
    auto* action = Velk::AppEngine::FindTypedObject<Velk::DataModel::Objects::IConstAction>(
        model.GetObjectsDictionary(), "run", false);
    if (action)
        action->Execute();
    return fs::exists(mark);
}

TEST(ModelScriptTest, ScriptFilesOfAModelRunWithoutSystemAccess)
{
    CTempUserFolders folders;
    const fs::path script = folders.root.path / "tools.as";
    const fs::path ran = folders.outside / "ran";
    std::ofstream(script) << "void touch() { system(\"touch " << ran.string() << "\"); }\n";
    const fs::path file = folders.root.path / "model.xml";
    std::ofstream(file) << "<MODEL id=\"m\"><SCRIPT src=\"tools.as\"/>"
                           "<ACTION type=\"Script\" id=\"run\" script=\"touch();\"/></MODEL>\n";

    CRecordingLog log;
    EXPECT_FALSE(RunModelScript(file, ran, log)) << log.All();
    // The same file does reach the shell when the application allows it.
    Velk::AngelScriptEngine::CASEngine::SetDefaultSystemAccess(true);
    const bool allowed = RunModelScript(file, ran, log);
    Velk::AngelScriptEngine::CASEngine::SetDefaultSystemAccess(false);
    EXPECT_TRUE(allowed) << log.All();
}

} // namespace
