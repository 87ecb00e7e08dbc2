// Preset maps: the analysis, its stored value, projection and synthesis.
#include "tests/appengine/actions/ModelActionsTestSupport.h"

#include "appengine/actions/CPCADataPropertyValue.h"
#include "core/events/TCommand.h"
#include "core/runtime/CObjectsFactory.h"

#include <cmath>
#include <cstring>

using namespace ModelActionsTest;
using Velk::AppEngine::ModelActions::CPCADataPropertyValue;

namespace {

const char* const kModel =
    "<PARAM id=\"a\" max=\"10\" default=\"5\"/><PARAM id=\"b\" max=\"1\"/><PARAM id=\"c\" max=\"1\"/>"
    "<PARAM id=\"x\" max=\"1\"/><PARAM id=\"y\" max=\"1\"/><PARAM id=\"closest\" min=\"-1\" max=\"1000\"/>"
    "<PARAM id=\"accuracy\" max=\"1\"/>"
    "<PROPERTY id=\"pca\"/><STRING id=\"results\"/><STRING id=\"current\"/>"
    "<COLLECTION id=\"map\" count=\"0\"><STRING id=\"$item_id$.name\"/><PARAM id=\"$item_id$.x\" max=\"1\"/>"
    "<PARAM id=\"$item_id$.y\" max=\"1\"/></COLLECTION>"
    "<COLLECTION id=\"io\" count=\"0\"><STRING id=\"$item_id$.path\"/></COLLECTION>";

class PCATest : public CModelFixture
{
protected:
    // Loads the model with the three actions; extra attributes go to the
    // analysis, synthesis and the model.
    void LoadActions(const std::string& analyze, const std::string& synthesize = "", const std::string& extra = "")
    {
        // The test's folder stands for the skin's own.
        parser.SetSkinDirectory(temp.Path().c_str());
        ASSERT_TRUE(Load(std::string(kModel) + extra +
                         "<ACTION type=\"PCAnalyze\" id=\"analyze\" property_id=\"pca\" param_ids=\"a;b;c\" "
                         "results_string_id=\"results\" results_collection_id=\"map\" accuracy_param_id=\"accuracy\" "
                         "current_file_path_string_id=\"current\" root_path=\"" +
                         temp.Path() + "\" " + analyze +
                         "/><ACTION type=\"PCProject\" id=\"project\" property_id=\"pca\" param_ids=\"a;b;c\" "
                         "x_param_id=\"x\" y_param_id=\"y\"/>"
                         "<ACTION type=\"PCSynthesize\" id=\"synth\" property_id=\"pca\" x_param_id=\"x\" "
                         "y_param_id=\"y\" closest_item_param_id=\"closest\" " +
                         (synthesize.empty() ? "param_ids=\"a;b;c\"" : synthesize) + "/>",
                         false))
            << Messages();
    }
    std::string Messages()
    {
        std::string text;
        for (const auto& m : log.messages)
            text += m.second + "\n";
        return text;
    }
    void Run(const char* id)
    {
        ASSERT_NE(Action(id), nullptr) << id;
        Action(id)->Execute();
    }
    ICustom* Property() { return Query<ICustom>(model.GetObjectsDictionary().GetObject("pca")); }
    const CPCADataPropertyValue* Analysis()
    {
        return Property() ? CPCADataPropertyValue::FromObject(Property()->GetValue()) : nullptr;
    }
    void Set(const char* id, double value) { ParamOf(model, id)->SetValue(value); }
    void Preset(const std::string& name, double gain, double cutoff, double q)
    {
        Touch(name, "<Preset gain=\"" + std::to_string(gain) + "\"><Filter cutoff=\"" + std::to_string(cutoff) +
                        "\" q=\"" + std::to_string(q) + "\"/></Preset>");
    }
};

TEST_F(PCATest, AnalysisPublishesEveryFileAndProjectionAndSynthesisGoBackAndForth)
{
    const double presets[][3] = {{2, 0.1, 0.9}, {8, 0.7, 0.2}, {5, 0.9, 0.6}, {3, 0.4, 0.4}};
    const char* const names[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i)
        Preset(std::string(names[i]) + ".preset", presets[i][0], presets[i][1], presets[i][2]);
    Touch("broken.preset", "<Preset gain=");
    Touch("notes.txt", "<Preset gain=\"1\"/>");
    LoadActions("param_paths=\"gain;Filter/cutoff;Filter/q\" wildcards=\"*.PRESET\"");
    Run("analyze");

    const std::string results = Text("results");
    // Lines "name;x;y" with 20 digits after the point.
    int row = 0;
    for (size_t start = 0, end; (end = results.find('\n', start)) != std::string::npos; start = end + 1, ++row) {
        const std::string line = results.substr(start, end - start);
        const size_t first = line.find(';'), second = line.find(';', first + 1);
        ASSERT_NE(second, std::string::npos) << line;
        const std::string x = line.substr(first + 1, second - first - 1), y = line.substr(second + 1);
        EXPECT_EQ(x.size(), 22u) << line;
        EXPECT_EQ(y.size(), 22u) << line;
        const std::string index = "map[" + std::to_string(row) + "]";
        EXPECT_EQ(line.substr(0, first), names[row]);
        EXPECT_EQ(Text(index + ".name"), names[row]);
        EXPECT_NEAR(Value(index + ".x"), std::stod(x), 1e-15);
        EXPECT_NEAR(Value(index + ".y"), std::stod(y), 1e-15);
    }
    EXPECT_EQ(row, 4) << results;
    EXPECT_EQ(Value("map.count"), 4.0);
    EXPECT_EQ(Text("current"), temp.Path() + "/d.preset");
    EXPECT_GT(Value("accuracy"), 0.5);
    EXPECT_LE(Value("accuracy"), 1.0);
    ASSERT_NE(Analysis(), nullptr);
    EXPECT_FALSE(Analysis()->GetMap().GetTriangles().empty());

    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(names[i]);
        const std::string index = "map[" + std::to_string(i) + "]";
        Set("a", presets[i][0]), Set("b", presets[i][1]), Set("c", presets[i][2]);
        Run("project");
        EXPECT_NEAR(Value("x"), Value(index + ".x"), 1e-9);
        EXPECT_NEAR(Value("y"), Value(index + ".y"), 1e-9);

        Set("a", 0), Set("b", 0), Set("c", 0);
        Set("x", Value(index + ".x")), Set("y", Value(index + ".y"));
        Run("synth");
        EXPECT_NEAR(Value("a"), presets[i][0], 1e-6);
        EXPECT_NEAR(Value("b"), presets[i][1], 1e-6);
        EXPECT_NEAR(Value("c"), presets[i][2], 1e-6);
        EXPECT_EQ(Value("closest"), i);
    }
}

// The map reads only what a folder scan may list: a root outside the skin's
// folders, through a link, or a file named outside them is refused, reads
// nothing and publishes nothing; links inside are neither read nor walked.
TEST_F(PCATest, OnlyTheSkinsFoldersAreReadAndARefusalPublishesNothing)
{
    VelkTest::CTemporaryFolder outside;
    std::ofstream(outside / "secret.preset") << "<Preset gain=\"7\"><Filter cutoff=\"0.3\" q=\"0.3\"/></Preset>";
    Preset("a.preset", 2, 0.1, 0.9);
    Preset("b.preset", 8, 0.7, 0.2);
    Preset("c.preset", 5, 0.9, 0.6);
    std::filesystem::create_directory_symlink(outside.Path(), temp / "away");
    std::filesystem::create_symlink(outside / "secret.preset", temp / "linked.preset");
    const std::string paths = "param_paths=\"gain;Filter/cutoff;Filter/q\" ";
    const auto evil = [&](const char* id, const std::string& attributes) {
        return "<ACTION type=\"PCAnalyze\" id=\"" + std::string(id) + "\" property_id=\"pca\" param_ids=\"a;b;c\" " +
               paths +
               "results_string_id=\"results\" results_collection_id=\"map\" " + attributes + "/>";
    };
    LoadActions(paths, "",
                evil("etc", "root_path=\"/etc\"") + evil("away", "root_path=\"" + temp / "away" + "\"") +
                    evil("named", "io_files_collection_id=\"io\""));
    Run("analyze");
    const std::string results = Text("results");
    EXPECT_EQ(Value("map.count"), 3.0) << results;
    EXPECT_EQ(results.find("linked"), std::string::npos) << results;

    ParamOf(model, "io.count")->SetValue(2);
    StringOf(model, "io[0].path")->SetValue((temp / "a.preset").c_str());
    StringOf(model, "io[1].path")->SetValue((outside / "secret.preset").c_str());
    for (const char* id : {"etc", "away", "named"})
        Run(id);
    EXPECT_EQ(Text("results"), results);
    EXPECT_EQ(Value("map.count"), 3.0);
    EXPECT_EQ(Value("io.count"), 2.0) << "the files named stay as they were";
    EXPECT_EQ(log.CountContaining(0, "PCAnalyze: '/etc' is not analysed: it is outside the folders a skin may read."),
              1)
        << Messages();
    EXPECT_EQ(log.CountContaining(0, "away' is not analysed: it is reached through a link or is no folder."), 1);
    EXPECT_EQ(log.CountContaining(0, "secret.preset' is not analysed: it is outside the folders a skin may read."),
              1);
}

TEST_F(PCATest, ParameterPathsDefaultsAndFileSelection)
{
    Touch("one.xml", "<Root gain=\"4\" mode=\"loud\"><Filter q=\"0.25\"/><Filter q=\"0.75\"/></Root>");
    Touch("two.xml", "<Other gain=\"6\"><Filter q=\"0.5\"/></Other>");
    Touch("bad.xml", "not xml");
    LoadActions("param_paths=\"gain;;Filter/q\" io_files_collection_id=\"io\"");
    IParam* count = ParamOf(model, "io.count");
    count->SetValue(3);
    const char* const paths[] = {"one.xml", "bad.xml", "two.xml"};
    for (int i = 0; i < 3; ++i)
        StringOf(model, ("io[" + std::to_string(i) + "].path").c_str())->SetValue(paths[i]);
    Run("analyze");
    ASSERT_NE(Analysis(), nullptr);
    const Eigen::MatrixXd& data = Analysis()->GetModel().GetData();
    ASSERT_EQ(data.rows(), 2);
    ASSERT_EQ(data.cols(), 3);
    // The empty middle item takes the next item's value; the first child
    // element of a name counts; "gain" is a position of 0..10.
    EXPECT_EQ(data(0, 0), 0.4);
    EXPECT_EQ(data(0, 1), 0.25);
    EXPECT_EQ(data(0, 2), 0.25);
    EXPECT_EQ(data(1, 0), 0.6);
    EXPECT_EQ(data(1, 2), 0.5);
    // The files collection keeps only the accepted files.
    EXPECT_EQ(Value("io.count"), 2.0);
    EXPECT_EQ(Text("io[1].path"), "two.xml");

    // A text that is not a number gives 0, a missing attribute the default;
    // a trailing empty item leaves a value missing, so nothing is accepted.
    struct SCase
    {
        const char* paths;
        int rows;
        double first;
    } cases[] = {{"mode;gain;Filter/q", 2, 0.0}, {"nothing;gain;Filter/q", 2, 0.5}, {"gain;Filter/q;", 0, 0.0}};
    for (const SCase& c : cases) {
        model.DisconnectAll();
        model.Clear();
        LoadActions(std::string("param_paths=\"") + c.paths + "\" wildcards=\"*.xml\"");
        Run("analyze");
        ASSERT_NE(Analysis(), nullptr);
        const Eigen::MatrixXd& d = Analysis()->GetModel().GetData();
        EXPECT_EQ(d.rows(), c.rows) << c.paths;
        if (c.rows > 0) {
            EXPECT_EQ(d(0, 0), c.first) << c.paths;
        }
    }
}

TEST_F(PCATest, TooFewDistinctFilesGiveAnEmptyMap)
{
    Preset("only.preset", 2, 0.1, 0.9);
    Preset("same.preset", 2, 0.1, 0.9);
    LoadActions("param_paths=\"gain;Filter/cutoff;Filter/q\"");
    Run("analyze");
    ASSERT_NE(Analysis(), nullptr);
    EXPECT_EQ(Analysis()->GetModel().GetData().rows(), 2);
    EXPECT_TRUE(Analysis()->GetMap().GetTriangles().empty());
    EXPECT_EQ(Value("map.count"), 2.0);
    Set("x", 0.5), Set("y", 0.5), Set("a", 7);
    Run("synth");
    Run("project");
    EXPECT_EQ(Value("a"), 7.0);
    EXPECT_EQ(Value("x"), 0.0);

    // No file: an empty analysis, the accuracy of position 0.
    std::filesystem::remove(std::filesystem::path(temp.Path()) / "only.preset");
    std::filesystem::remove(std::filesystem::path(temp.Path()) / "same.preset");
    Set("accuracy", 1);
    Run("analyze");
    EXPECT_EQ(Analysis()->GetModel().GetData().size(), 0);
    EXPECT_EQ(Value("accuracy"), 0.0);
    EXPECT_EQ(Text("results"), "");
}

// A stored analysis over three observations, written to the property.
void StoreAnalysis(ICustom& property, const Eigen::MatrixXd& data)
{
    CPCADataPropertyValue value;
    value.GetModel().GetWritableData() = data;
    value.GetModel().SetVariableCount(int(data.cols()));
    value.GetModel().Decompose();
    property.SetValue(value);
}

TEST_F(PCATest, SynthesisSnapsLockedParametersAndCaptures)
{
    LoadActions("", "param_ids=\"a;b;c;extra\" ignore_locked_params=\"true\"",
                "<PARAM id=\"extra\" max=\"1\" default=\"0.25\"/>");
    Eigen::MatrixXd data(3, 3);
    data << 0.5 + 5e-11, 0.99999999995, 5e-11, 0.1, 0.2, 0.9, 0.9, 0.1, 0.5;
    StoreAnalysis(*Property(), data);
    Set("a", 10 * data(0, 0)), Set("b", data(0, 1)), Set("c", data(0, 2));
    Run("project");
    Set("a", 1), Set("b", 0.5), Set("c", 0.5), Set("extra", 1);
    Run("synth");
    EXPECT_EQ(Value("a"), 5.0) << "the default's position";
    EXPECT_EQ(Value("b"), 1.0);
    EXPECT_EQ(Value("c"), 0.0);
    EXPECT_EQ(Value("extra"), 0.25);
    EXPECT_EQ(Value("closest"), 0.0);

    // One gesture on the driven parameters, however x and y overlap.
    int begins = 0, ends = 0;
    struct SCounter
    {
        int* count;
        void Count() { ++*count; }
    } beginCounter {&begins}, endCounter {&ends};
    Velk::Core::TCommand<SCounter> onBegin(&beginCounter, &SCounter::Count), onEnd(&endCounter, &SCounter::Count);
    IParam* a = ParamOf(model, "a");
    a->GetBeginCaptureEventProvider().AddListener(&onBegin);
    a->GetEndCaptureEventProvider().AddListener(&onEnd);
    IParam *x = ParamOf(model, "x"), *y = ParamOf(model, "y");
    x->BeginCapture();
    y->BeginCapture();
    Run("synth");
    x->EndCapture();
    Run("synth");
    y->EndCapture();
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    Run("synth");
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(ends, 2);
    a->GetBeginCaptureEventProvider().RemoveListener(&onBegin);
    a->GetEndCaptureEventProvider().RemoveListener(&onEnd);
}

TEST_F(PCATest, OnlyTrueProtectsLockedParameters)
{
    for (const char* flag : {"true", "True"}) {
        model.DisconnectAll();
        model.Clear();
        LoadActions("", std::string("param_ids=\"a;lockedb;c\" ignore_locked_params=\"") + flag + "\"",
                    "<PARAM id=\"lockedb\" max=\"1\" locked=\"always\"/>");
        Eigen::MatrixXd data(3, 3);
        data << 0.2, 0.3, 0.4, 0.1, 0.2, 0.9, 0.9, 0.1, 0.5;
        StoreAnalysis(*Property(), data);
        Set("a", 2), Set("b", 0.3), Set("c", 0.4);
        Run("project");
        Set("lockedb", 0.75);
        Run("synth");
        EXPECT_NEAR(Value("lockedb"), std::strcmp(flag, "true") == 0 ? 0.75 : 0.3, 1e-9) << flag;
    }
}

// A point halfway along an edge weighs its two ends the same: the closest
// item goes to the one first in the order a, c, b of the containing
// triangle.
TEST(PCAMapTest, ClosestItemTiesGoToAThenCThenB)
{
    CPCADataPropertyValue value;
    Eigen::MatrixXd data(5, 2);
    // A rectangle and its centre: the scatter is diagonal, so the map's
    // coordinates (and the halfway points) are exact.
    data << 0, 0, 4, 0, 0, 2, 4, 2, 2, 1;
    value.GetModel().GetWritableData() = data;
    value.GetModel().SetVariableCount(2);
    value.GetModel().Decompose();
    value.BuildMap();
    const Velk::AppEngine::ModelActions::CPCAMap& map = value.GetMap();
    const Eigen::MatrixXd& points = map.GetPoints();
    const std::vector<int>& triangles = map.GetTriangles();
    ASSERT_FALSE(triangles.empty());
    const int edges[][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
    for (const auto& edge : edges) {
        // The rectangle's sides are on the hull: one triangle holds each.
        int expected = -1;
        for (size_t t = 0; t < triangles.size(); t += 3) {
            const int a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
            auto has = [&](int v) { return v == edge[0] || v == edge[1]; };
            if (int(has(a)) + int(has(b)) + int(has(c)) == 2)
                expected = has(a) ? a : c;
        }
        ASSERT_GE(expected, 0);
        const double x = (points(edge[0], 1) + points(edge[1], 1)) / 2;
        const double y = (points(edge[0], 0) + points(edge[1], 0)) / 2;
        Eigen::RowVectorXd values = Eigen::RowVectorXd::Zero(2);
        EXPECT_EQ(map.Synthesize((x - map.GetXMin()) / (map.GetXMax() - map.GetXMin()),
                                 (y - map.GetYMin()) / (map.GetYMax() - map.GetYMin()), values),
                  expected)
            << edge[0] << "-" << edge[1];
        EXPECT_NEAR(values[0], (data(edge[0], 0) + data(edge[1], 0)) / 2, 1e-12);
    }
}

TEST(PCADataPropertyValueTest, StoredFormEqualityAndHostileValues)
{
    CPCADataPropertyValue value;
    Eigen::MatrixXd data(3, 2);
    data << 1, 4, 2, 5, 3.5, 6;
    value.GetModel().GetWritableData() = data;
    value.GetModel().SetVariableCount(2);
    CMemDataObject stored;
    ASSERT_TRUE(value.SerializeTo(stored));
    int64_t count = 0;
    EXPECT_TRUE(stored.ReadInt64("variables_count", count));
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(stored.ReadInt64("values_count", count));
    EXPECT_EQ(count, 3);
    double bytes[6] = {};
    unsigned size = sizeof(bytes);
    ASSERT_TRUE(stored.ReadBytesInto("binary_data", bytes, &size));
    EXPECT_EQ(size, 48u);
    const double columnMajor[6] = {1, 2, 3.5, 4, 5, 6};
    EXPECT_EQ(std::memcmp(bytes, columnMajor, sizeof(bytes)), 0);

    std::unique_ptr<IDynamicPropertyValue> created(static_cast<IDynamicPropertyValue*>(
        Velk::Runtime::CreateObject(CPCADataPropertyValue::ClassId, IDynamicPropertyValue::InterfaceId)));
    ASSERT_NE(created, nullptr);
    ASSERT_TRUE(created->DeSerializeFrom(stored));
    EXPECT_TRUE(created->IsEqual(&value));
    const auto* read = CPCADataPropertyValue::FromObject(*created);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetModel().GetEigenvalues().size(), 2) << "decomposed when read";
    // Equality looks at the data only.
    CPCADataPropertyValue undecomposed;
    undecomposed.GetModel().GetWritableData() = data;
    EXPECT_TRUE(undecomposed.IsEqual(read));
    undecomposed.GetModel().GetWritableData()(2, 1) = 6.5;
    EXPECT_FALSE(undecomposed.IsEqual(read));

    const double nan = std::nan("");
    struct SCase
    {
        int64_t variables;
        int64_t values;
        std::vector<double> data;
        bool ok;
    } cases[] = {
        {2, 0, {}, true}, // an empty model
        {3, 2, {1, 2, 3, 4, 5, 6}, true},
        {3, 2, {1, 2, 3, 4, 5}, false},              // less data than announced
        {2, 2, {1, nan, 3, 4}, false},               // not finite
        {-1, 2, {}, false},
        {2, int64_t(1) << 40, {1, 2, 3, 4}, false},  // no allocation of what is not there
        {100000, 1, {1}, false},
    };
    for (const SCase& c : cases) {
        CMemDataObject stream;
        stream.WriteInt64("variables_count", c.variables);
        stream.WriteInt64("values_count", c.values);
        if (!c.data.empty())
            stream.WriteBytes("binary_data", c.data.data(), unsigned(c.data.size() * sizeof(double)));
        CPCADataPropertyValue target;
        EXPECT_EQ(target.DeSerializeFrom(stream), c.ok) << c.variables << "x" << c.values;
        EXPECT_EQ(target.GetModel().GetData().size(), c.ok ? Eigen::Index(c.data.size()) : 0);
    }
}

} // namespace
