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
    Velk::AppEngine::CSkinParser parser(&log);
    Velk::AppEngine::CSkinModel model(nullptr, nullptr, nullptr, &log);
    {
        Velk::AppEngine::CSkinModelFactory factory(&log, &parser, &model);
        model.GetRequiredIdSet().AddIdentifier("run");
        ASSERT_TRUE(factory.ParseModelFile(file.string().c_str(), true)) << log.All();
    }
    auto* action = Velk::AppEngine::FindTypedObject<Velk::DataModel::Objects::IConstAction>(
        model.GetObjectsDictionary(), "run", false);
    ASSERT_NE(action, nullptr) << log.All();
    action->Execute();
    EXPECT_FALSE(fs::exists(ran));
    EXPECT_TRUE(log.Contains("Running shell commands is disabled for scripts")) << log.All();
}

} // namespace
