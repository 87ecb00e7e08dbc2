#include "AppEngineTestSupport.h"

#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/factory/ModelLookups.h"
#include "appengine/objects/TParametrizedCaptureObject.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "core/attributes/CNamedAttributes.h"
#include "datamodel/objects/CParamValueToText.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace AppEngineTest;
using Velk::DataModel::ModelFaces::IParam;

namespace {

const std::vector<std::string> kPhases = {
    "Pre-Linking objects (managing dynamic collections)...",
    "Pre-Compiling Collections...",
    "Storing objects information...",
    "Setting up collections count...",
    "Linking objects...",
    "Executing Post Build Commands",
    "Cleaning...",
};

// A post-build command that counts its runs.
class CCountingCommand : public Velk::Core::TIReturnCommand<bool>
{
public:
    explicit CCountingCommand(int& runs, bool result = true)
        : m_runs(runs)
        , m_result(result)
    {
    }
    bool Execute() override
    {
        ++m_runs;
        return m_result;
    }
    void Take(IParam*) {}

private:
    int& m_runs;
    bool m_result;
};

class ModelBuildTest : public ::testing::Test
{
protected:
    ModelBuildTest()
        : model(nullptr, nullptr, nullptr, &log)
        , parser(&log)
        , factory(&log, &parser, &model)
    {
    }

    bool Load(const std::string& body, bool preParse = false)
    {
        const std::string text = "<MODEL id=\"m\">" + body + "</MODEL>";
        return factory.ParseModelString(text.c_str(), preParse);
    }
    IParam* Param(const char* id)
    {
        return FindTypedObject<IParam>(model.GetObjectsDictionary(), id, false);
    }
    std::vector<std::string> PhaseLog() const
    {
        std::vector<std::string> phases;
        for (const auto& [type, text] : log.messages)
            if (type == 2 && text != "Parsing the model..." && text != "Pre-Parsing the model...")
                phases.push_back(text);
        return phases;
    }
    std::string Text(IParam* param)
    {
        char* text = param->GetValueAsText();
        std::string result = text ? text : "";
        delete[] text;
        return result;
    }

    CRecordingLog log;
    CSkinModel model;
    CSkinParser parser;
    CSkinModelFactory factory;
};

TEST_F(ModelBuildTest, EmptyModelRunsEveryPhaseInOrderAndEnablesTheModel)
{
    model.Enable(false);
    EXPECT_TRUE(Load(""));
    EXPECT_EQ(PhaseLog(), kPhases);
    EXPECT_TRUE(model.IsEnabled());
    EXPECT_EQ(log.Count(0), 0);
    // Without a pre-parse pass every identifier is in use.
    EXPECT_TRUE(model.GetRequiredIdSet().IsExposed("anything"));
}

TEST_F(ModelBuildTest, FailedLinkStillRunsPostBuildAndEnablesButFails)
{
    model.Enable(false);
    int runs = 0;
    EXPECT_TRUE(Load("<PARAM id=\"a\"/>"));
    log.messages.clear();
    model.Enable(false);
    // A link to an object that does not exist, then one that runs.
    factory.Connect<CCountingCommand, IParam>(nullptr, &CCountingCommand::Take, "missing");
    factory.AddLinkCommand(new CCountingCommand(runs));
    factory.AddPostBuildCommand(new CCountingCommand(runs));
    EXPECT_FALSE(factory.BuildModel());
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(model.IsEnabled());
    EXPECT_TRUE(log.Has(0, "missing: Unknown identifier (object does not exist)."));
    std::vector<std::string> phases = PhaseLog();
    EXPECT_EQ(phases, kPhases);
}

TEST_F(ModelBuildTest, CollectionCountsAreSkippedAfterAFailureButDestroyed)
{
    int counts = 0;
    struct CCount : Velk::Core::ICommand
    {
        explicit CCount(int& n)
            : runs(n)
        {
        }
        void Execute() override { ++runs; }
        int& runs;
    };
    factory.AddPreLinkCommand(new CCountingCommand(counts, false));
    factory.AddCollectionCountCommand(new CCount(counts));
    EXPECT_FALSE(factory.BuildModel());
    EXPECT_EQ(counts, 1);
    factory.AddCollectionCountCommand(new CCount(counts));
    EXPECT_TRUE(factory.BuildModel());
    EXPECT_EQ(counts, 2);
}

TEST_F(ModelBuildTest, PrototypeBuildSkipsStorageAndIsNotEnabled)
{
    model.Enable(false);
    factory.SetPrototypeBuild(true);
    EXPECT_TRUE(factory.BuildModel());
    std::vector<std::string> expected = kPhases;
    expected.erase(expected.begin() + 2);
    EXPECT_EQ(PhaseLog(), expected);
    EXPECT_FALSE(model.IsEnabled());
}

TEST_F(ModelBuildTest, PreParseCreatesOnlyTheParametersInUse)
{
    // x and y do not exist: the links to them fail the load.
    EXPECT_FALSE(Load("<PARAM id=\"used\"/><PARAM id=\"unused\"/><PARAM id=\"kept\" persistent=\"true\"/>"
                     "<PARAM_MULTI_LINK from=\"used\" to=\"x;y\"/>"
                     "<PARAM_LINK from=\"used\"/>",
                     true));
    EXPECT_STREQ(model.GetName(), "m");
    EXPECT_NE(Param("used"), nullptr);
    EXPECT_NE(Param("kept"), nullptr);
    EXPECT_EQ(Param("unused"), nullptr);
    EXPECT_TRUE(model.GetRequiredIdSet().IsExposed("y"));
    EXPECT_FALSE(model.GetRequiredIdSet().IsExposed("*"));
    EXPECT_TRUE(log.Has(0, "PARAM_LINK: invalid link, missing to attribute."));
    EXPECT_FALSE(factory.IsPreParsed());
    EXPECT_TRUE(model.GetPersistentObjects().GetObject("kept"));
}

TEST_F(ModelBuildTest, ReadImportFlags)
{
    struct SCase
    {
        std::vector<std::pair<const char*, const char*>> attributes;
        int flags;
    };
    const SCase cases[] = {
        {{}, 3},
        {{{"import_variables", "0"}}, 1},
        {{{"import_variables", "no"}}, 3},
        {{{"import_defines", "true"}}, 11},
        {{{"import_templates", "1"}, {"import_variables", "false"}}, 5},
    };
    for (const SCase& c : cases) {
        Velk::Containers::CNamedAttributes attributes;
        for (const auto& [name, value] : c.attributes)
            attributes.SetValue(name, value);
        EXPECT_EQ(CSkinModelFactory::ReadImportFlags(attributes), c.flags);
    }
}

TEST_F(ModelBuildTest, ParamRangesEnumerationsAndFormats)
{
    // Both forms: with the pre-parse the plain converters, without it the
    // dynamic form (every sub-object identifier is in use).
    for (const bool preParse : {true, false}) {
        SCOPED_TRACE(preParse);
        model.RemoveObject("b");
        for (const char* id : {"b", "i", "e", "e5", "abc", "f", "v"})
            model.RemoveObject(id);
        log.messages.clear();
        const std::string uses = preParse ? "<REQUIRED_OBJECTS object_ids=\"b;i;e;e5;abc;f\"/>" : "";
        Load(uses + "<PARAM id=\"b\" type=\"boolean\"/>"
                    "<PARAM id=\"i\" type=\"integer\" min=\"1\"/>"
                    "<PARAM id=\"e\" type=\"enumeration\" enum_values=\"Off;On;Auto\"/>"
                    "<PARAM id=\"e5\" type=\"enumeration\" enum_values=\"Off;On;Auto\" max=\"5\"/>"
                    "<PARAM id=\"abc\" type=\"enumeration\" enum_values=\"A;B;C\" default=\"B\"/>"
                    "<PARAM id=\"f\" max=\"10\" default=\"2.25\" value_format=\"abc\"/>",
             preParse);
        IParam* b = Param("b");
        IParam* i = Param("i");
        IParam* e = Param("e");
        IParam* e5 = Param("e5");
        IParam* abc = Param("abc");
        IParam* f = Param("f");
        ASSERT_TRUE(b && i && e && e5 && abc && f);
        EXPECT_EQ(b->GetInfo().GetMin(), 0);
        EXPECT_EQ(b->GetInfo().GetMax(), 1);
        EXPECT_EQ(b->GetInfo().GetType(), 0);
        EXPECT_EQ(i->GetInfo().GetMin(), 1);
        EXPECT_EQ(i->GetInfo().GetMax(), 0);
        EXPECT_EQ(e->GetInfo().GetMax(), 2);
        EXPECT_EQ(e5->GetInfo().GetMax(), 2);
        EXPECT_EQ(abc->GetInfo().GetDefault(), 1);
        EXPECT_EQ(abc->GetValue(), 1);
        EXPECT_EQ(Text(abc), "B");
        EXPECT_EQ(Text(e), "Off");
        EXPECT_EQ(Text(f), "2.2");
        int sizeWarnings = 0;
        for (const auto& [type, text] : log.messages)
            sizeWarnings +=
                type == 1 && text == "the number of values in the enumeration list is different from specified min/max range";
        EXPECT_EQ(sizeWarnings, 1);
        EXPECT_TRUE(log.Has(1, "PARAM, 'abc' : Invalid value format. Using default."));
        EXPECT_EQ(log.Count(0), 0);
    }
}

TEST_F(ModelBuildTest, ParamWithoutIdFailsAndFormatSubObjectChangesTheTexts)
{
    EXPECT_FALSE(Load("<PARAM name=\"x\"/>"
                      "<PARAM id=\"g\" max=\"1\" default=\"0.5\" value_format=\".2\"/>"));
    EXPECT_TRUE(log.Has(0, "Cannot create parameter, id field is empty."));
    IParam* g = Param("g");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Text(g), "0.50");
    auto* format = FindTypedObject<Velk::DataModel::ModelFaces::IString>(model.GetObjectsDictionary(),
                                                                           "g.value_format", false);
    ASSERT_NE(format, nullptr);
    EXPECT_STREQ(format->GetValue(), ".2");
    format->SetValue(".3");
    EXPECT_EQ(Text(g), "0.500");
}

TEST_F(ModelBuildTest, MetadataAttributes)
{
    EXPECT_FALSE(Load("<PARAM id=\"n\" locked=\"never\"/>"
                      "<PARAM id=\"y\" locked=\"yes\" name=\"Why\" comment=\"c\"/>"
                      "<PARAM id=\"w\" load_file_types=\"*.wav;*.*\" wav_file_loader=\"{nope}\"/>"));
    EXPECT_EQ(Param("n")->GetInfo().GetMetaDataFactory(), nullptr);
    EXPECT_NE(Param("y")->GetInfo().GetMetaDataFactory(), nullptr);
    EXPECT_STREQ(Param("y")->GetInfo().GetName(), "Why");
    EXPECT_TRUE(log.Has(0, "{nope}: invalid file loader type"));
    EXPECT_TRUE(log.Has(0, "missing ANY_file_loader attribute"));
}

} // namespace

namespace {

using Velk::DataModel::ModelFaces::IConstParam;

TEST_F(ModelBuildTest, FormulaParamFollowsItsVariables)
{
    EXPECT_TRUE(Load("<FORMULA_PARAM id=\"twice\" formula=\"gain*2\" max=\"10\"/>"
                     "<FORMULA_PARAM id=\"unused\" formula=\"gain*3\"/>"
                     "<FORMULA_CURVE id=\"wave\" variable=\"t\" formula=\"sin(t)*depth\"/>"
                     "<PARAM id=\"gain\" max=\"1\"/><PARAM id=\"depth\" max=\"1\" default=\"0.5\"/>"
                     "<REQUIRED_OBJECTS object_ids=\"twice;wave\"/>",
                     true));
    auto* twice = FindTypedObject<IConstParam>(model.GetObjectsDictionary(), "twice", false);
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(FindTypedObject<IConstParam>(model.GetObjectsDictionary(), "unused", false), nullptr);
    Param("gain")->SetValue(0.3);
    EXPECT_EQ(twice->GetValue(), 0.6);
    auto* wave = dynamic_cast<Velk::DataModel::Objects::CFormulaCurve*>(
        FindTypedObject<Velk::DataModel::ModelFaces::IConstCurve>(model.GetObjectsDictionary(), "wave", false));
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->GetConnectionCount(), 1);
    EXPECT_EQ(log.Count(0), 0);
}

TEST_F(ModelBuildTest, FormulaErrors)
{
    EXPECT_FALSE(Load("<FORMULA_PARAM formula=\"((\"/>"
                      "<FORMULA_PARAM id=\"bad\" formula=\"((\"/>"
                      "<FORMULA_CURVE id=\"c\" formula=\"x*missing\"/>"));
    EXPECT_TRUE(log.Has(0, "Cannot create param, id field is empty."));
    EXPECT_TRUE(log.Has(0, "Cannot create param, invalid formula."));
    EXPECT_TRUE(log.Has(0, "missing: Unknown identifier (object does not exist)."));
    // A failed element fails the pass, which says so last.
    EXPECT_EQ(log.messages.back(), std::make_pair(0, std::string("Fatal error: model parsing failed")));
    EXPECT_EQ(log.Count(0), 4);
}

} // namespace

namespace {

TEST_F(ModelBuildTest, LinksPropagateAndPublishTheirSwitches)
{
    EXPECT_FALSE(Load("<PARAM id=\"a\" max=\"1\" default=\"0.25\"/><PARAM id=\"b\" max=\"1\"/>"
                     "<PARAM id=\"c\" max=\"1\"/><PARAM id=\"d\" max=\"1\"/>"
                     "<PARAM_LINK from=\"a\" to=\"b\"/>"
                     "<PARAM_LINK id=\"off\" from=\"a\" to=\"c\" enabled=\"0\"/>"
                     "<PARAM_MULTI_LINK from=\"a;b\" to=\"d\" mux_function=\"MAX\"/>"
                     "<PARAM id=\"one\" max=\"1\"/><PARAM id=\"lt\" max=\"1\"/>"
                     "<PARAM_MULTI_LINK from=\"one\" to=\"lt\" mux_function=\"&lt;\"/>"
                     "<PARAM id=\"p\" max=\"1\"/><PARAM id=\"q\" max=\"1\"/>"
                     "<PARAM_CONNECTION id1=\"p\" id2=\"q\"/><PARAM_CONNECTION id1=\"p\"/>"));
    EXPECT_EQ(Param("b")->GetValue(), 0.25);
    EXPECT_EQ(Param("c")->GetValue(), 0);
    Param("a")->SetValue(0.5);
    EXPECT_EQ(Param("b")->GetValue(), 0.5);
    EXPECT_EQ(Param("c")->GetValue(), 0);
    // "MAX" is not a function name (the comparison is exact): the mean.
    Param("b")->SetValue(1);
    EXPECT_EQ(Param("d")->GetValue(), 0.75);
    EXPECT_EQ(Param("lt")->GetValue(), 1);
    // Without a pre-parse pass every switch is published.
    IParam* enabled = Param("off.enabled");
    ASSERT_NE(enabled, nullptr);
    EXPECT_EQ(enabled->GetValue(), 0);
    EXPECT_EQ(Text(enabled), "disabled");
    enabled->SetValue(1);
    Param("a")->SetValue(0.125);
    EXPECT_EQ(Param("c")->GetValue(), 0.125);
    ASSERT_NE(Param("off.mode"), nullptr);
    EXPECT_EQ(Text(Param("off.mode")), "normal");
    EXPECT_NE(Param("off.reverse"), nullptr);
    Param("p")->SetValue(0.5);
    EXPECT_EQ(Param("q")->GetValue(), 0.5);
    Param("q")->SetValue(0.25);
    EXPECT_EQ(Param("p")->GetValue(), 0.25);
    EXPECT_TRUE(log.Has(0, "PARAM_CONNECTION: invalid connection, missing id2 attribute."));
    EXPECT_EQ(log.Count(0), 2);
}

TEST_F(ModelBuildTest, LinkLookUpErrors)
{
    EXPECT_FALSE(Load("<PARAM id=\"a\"/><STRING_HOLDER/>"
                      "<PARAM_LINK from=\"nothing\" to=\"a\"/>"
                      "<PARAM_LINK from=\"a\" formula=\"((\" to=\"a\"/>"
                      "<PARAM_MULTI_LINK to=\"a\"/>"
                      "<STRING_LINK from=\"a\" to=\"a\"/>"
                      "<FORMULA_CURVE id=\"f\" formula=\"x\"/><CURVE_LINK from=\"f\" to=\"f\"/>"));
    EXPECT_TRUE(log.Has(0, "nothing: Unknown identifier (object does not exist)."));
    EXPECT_TRUE(log.Has(0, "Cannot create curve for link, invalid formula."));
    EXPECT_TRUE(log.Has(0, "PARAM_MULTI_LINK: invalid link, missing from attribute."));
    EXPECT_TRUE(log.Has(0, "a: Unknown read only string identifier (wrong object type)."));
    EXPECT_TRUE(log.Has(0, "a: Unknown string identifier (wrong object type)."));
    // A formula curve can be read, not written.
    EXPECT_TRUE(log.Has(0, "f: Unknown curve identifier (wrong object type)."));
    // The model is still built and enabled.
    EXPECT_TRUE(model.IsEnabled());
}

} // namespace
