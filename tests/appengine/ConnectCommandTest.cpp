#include "AppEngineTestSupport.h"

#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/helpers/COpenUrlFunctionWrapperCommand.h"
#include "appengine/objects/TParametrizedCaptureObject.h"
#include "datamodel/links/CCaptureParamLink.h"
#include "math/formula/FormulaBuilders.h"

using namespace AppEngineTest;

namespace {

class ConnectCommandTest : public ::testing::Test
{
protected:
    ConnectCommandTest()
        : model(nullptr, nullptr, nullptr, &log)
        , parser(&log)
        , factory(&log, &parser, &model)
    {
    }
    CCaptureParam* Param(const char* id, double value)
    {
        CCaptureParam* param = MakeParam(id, 0, 10, 0);
        param->SetValue(value);
        model.AddParam(id, param, nullptr, true);
        return param;
    }
    CRecordingLog log;
    CSkinModel model;
    CSkinParser parser;
    CSkinModelFactory factory;
};

TEST_F(ConnectCommandTest, LinkConnectsToObjectsDeclaredAfterIt)
{
    CCaptureParamLink link;
    factory.Connect<CCaptureParamLink, IConstParam>(&link, &CCaptureParamLink::SetSource, "src");
    factory.Connect<CCaptureParamLink, IParam>(&link, &CCaptureParamLink::SetTarget, "dst");
    Param("src", 4.0);
    CCaptureParam* destination = Param("dst", 0.0);
    EXPECT_TRUE(factory.LinkObjects());
    link.SetEnabled(true);
    EXPECT_EQ(destination->GetValue(), 4.0);
}

TEST_F(ConnectCommandTest, OptionalReferencesNeitherReportNorFail)
{
    Param("a", 1.0);
    Param("b", 2.0);
    model.AddString("s", MakeString("text"), nullptr, true);
    for (bool weak : {true, false}) {
        CConstParamSelector selector;
        for (const char* id : {"a", "missing", "b"})
            factory.Connect<CConstParamSelector, IConstParam>(&selector, &CConstParamSelector::AddObject, id, !weak);
        log.messages.clear();
        EXPECT_EQ(factory.LinkObjects(), weak);
        EXPECT_EQ(log.Has(0, "missing: Unknown identifier (object does not exist)."), !weak);
        // In queue order, skipping what was not found.
        ASSERT_EQ(selector.GetObjectCount(), 2);
        selector.SetSelectedIndex(1);
        EXPECT_EQ(selector.GetValue(), 2.0);
        selector.Disconnect();
    }
}

TEST_F(ConnectCommandTest, ObjectOfTheWrongKindIsReportedAndNotConnected)
{
    model.AddString("s", MakeString("text"), nullptr, true);
    CCaptureParamLink link;
    factory.Connect<CCaptureParamLink, IConstParam>(&link, &CCaptureParamLink::SetSource, "s");
    EXPECT_FALSE(factory.LinkObjects());
    EXPECT_TRUE(log.Has(0, "s: Unknown read only parameter identifier (wrong object type)."));
    EXPECT_EQ(link.GetSource(), nullptr);
}

TEST_F(ConnectCommandTest, GroupMembersTakeTheirAliasOrTheirIdentifier)
{
    Param("gain", 1.0);
    Param("pan", 2.0);
    CObjectsGroup group;
    factory.ConnectByRefWithId<CObjectsGroup, Velk::Runtime::IDynamicObject>(&group, &CObjectsGroup::AddObject, "gain");
    factory.ConnectByRefWithId<CObjectsGroup, Velk::Runtime::IDynamicObject>(&group, &CObjectsGroup::AddObject, "pan", "p");
    factory.ConnectByRefWithId<CObjectsGroup, Velk::Runtime::IDynamicObject>(&group, &CObjectsGroup::AddObject, "none", "n");
    EXPECT_FALSE(factory.LinkObjects());
    EXPECT_NE(group.GetConstObjects().GetObject("gain"), nullptr);
    EXPECT_NE(group.GetConstObjects().GetObject("p"), nullptr);
    EXPECT_EQ(group.GetConstObjects().GetObject("n"), nullptr);
}

TEST_F(ConnectCommandTest, ByReferenceCommandsAreAlwaysRequired)
{
    model.AddString("url", MakeString("https://example.org"), nullptr, true);
    COpenUrlFunctionWrapperCommand found;
    COpenUrlFunctionWrapperCommand lost;
    factory.ConnectByRef<COpenUrlFunctionWrapperCommand, IConstString>(&found, &COpenUrlFunctionWrapperCommand::ConnectString, "url");
    factory.ConnectByRef<COpenUrlFunctionWrapperCommand, IConstString>(&lost, &COpenUrlFunctionWrapperCommand::ConnectString, nullptr);
    EXPECT_FALSE(factory.LinkObjects());
    EXPECT_TRUE(log.Has(0, ": Unknown identifier (object does not exist)."));
}

TEST_F(ConnectCommandTest, FormulaVariablesBindByName)
{
    Param("gain", 3.0);
    CFormulaParam formula(BuildParametrizedConstantFormula("gain+1"));
    factory.ConnectByRefWithId<CFormulaParam, IConstParam>(&formula, &CFormulaParam::ConnectParameter, "gain");
    EXPECT_TRUE(factory.LinkObjects());
    EXPECT_EQ(formula.GetValue(), 4.0);
    formula.Disconnect();
}

} // namespace
