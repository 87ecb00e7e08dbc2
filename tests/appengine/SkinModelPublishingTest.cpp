#include "AppEngineTestSupport.h"
#include "StreamTestSupport.h"

#include "appengine/factory/ModelLookups.h"
#include "core/events/TCommand.h"
#include "core/ownership/TDestroyAdapter.h"
#include "datamodel/actions/CAction.h"
#include "datamodel/metadata/CMTSharedMetadata.h"
#include "datamodel/runtime/CollectNames.h"
#include "datamodel/templates/CCaptureParamToStringLink.h"

#include <cfloat>
#include <set>

using namespace AppEngineTest;

namespace {

struct CCounter : Velk::Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

std::set<std::string> NamesOf(const CSkinModel& model)
{
    std::set<std::string> names;
    for (const std::string& name : Velk::Runtime::CollectNames(model.GetObjectsDictionary().GetNames()))
        names.insert(name);
    return names;
}

IConstParam* ConstParamOf(CSkinModel& model, const char* id)
{
    return Query<IConstParam>(model.GetObjectsDictionary().GetObject(id));
}

IConstString* ConstStringOf(CSkinModel& model, const char* id)
{
    return Query<IConstString>(model.GetObjectsDictionary().GetObject(id));
}

Velk::Core::ICommand* ActionOf(CSkinModel& model, const char* id)
{
    return FindTypedObject<IConstAction>(model.GetObjectsDictionary(), id, false);
}

// The text the parameter's own converter gives its value.
std::string ConverterText(const IConstParam& param)
{
    char* text = nullptr;
    param.GetInfo().GetValueToText()->ValueToText(param.GetValue(), &text);
    std::string result = text ? text : "";
    delete[] text;
    return result;
}

// A parameter that counts its destructions.
class CCountedParam : public CCaptureParam
{
public:
    explicit CCountedParam(int& destroyed)
        : m_destroyed(destroyed)
    {
    }
    ~CCountedParam() override { ++m_destroyed; }

private:
    int& m_destroyed;
};

const std::set<std::string> kGainList = {
    "gain", "gain.info", "gain.default", "gain.default.value_changed", "gain.min", "gain.min.value_changed",
    "gain.max", "gain.max.value_changed", "gain.unit", "gain.unit.value_changed", "gain.name",
    "gain.name.value_changed", "gain.text_value", "gain.text_value.value_changed", "gain.text_value.length",
    "gain.text_value.length.value_changed", "gain.text_value.default", "gain.text_value.default.value_changed",
    "gain.text_value.capturing", "gain.text_value.capturing.value_changed", "gain.capturing",
    "gain.capturing.value_changed", "gain.BeginCapture", "gain.EndCapture", "gain.ResetValue", "gain.value_changed"};

TEST(SkinModelPublishingTest, GainWithoutFilterPublishesExactlyItsSubObjects)
{
    CSkinModel model(nullptr, nullptr);
    EXPECT_TRUE(model.AddCaptureParam("gain", MakeParam("Gain", -60, 6, 0), nullptr, true));
    EXPECT_EQ(NamesOf(model), kGainList);

    // The same through the plain parameter and the read-only forms; only the
    // writable one has capture and reset actions.
    CSkinModel plain(nullptr, nullptr);
    EXPECT_TRUE(plain.AddParam("gain", MakeParam("Gain", -60, 6, 0), nullptr, true));
    EXPECT_EQ(NamesOf(plain), kGainList);
    CSkinModel readOnly(nullptr, nullptr);
    EXPECT_TRUE(readOnly.AddConstParam("gain", MakeParam("Gain", -60, 6, 0), nullptr, true));
    std::set<std::string> expected = kGainList;
    for (const char* action : {"gain.BeginCapture", "gain.EndCapture", "gain.ResetValue"})
        expected.erase(action);
    EXPECT_EQ(NamesOf(readOnly), expected);

    // Metadata items are full objects under ".meta.", with their own
    // sub-objects.
    auto* metadata = new CMTSharedMetadata();
    metadata->CreateParamItem("locked", CParamInfo(kParamTypeBoolean, 0, 1, 0, "Locked"));
    CCaptureParam* level = MakeParam("Level", 0, 1, 0);
    level->GetWritableInfo().SetMetaDataFactory(metadata, true);
    EXPECT_TRUE(model.AddCaptureParam("level", level, nullptr, true));
    for (const char* id : {"level.meta.locked", "level.meta.locked.text_value", "level.meta.locked.ResetValue"})
        EXPECT_NE(model.GetObjectsDictionary().GetObject(id), nullptr) << id;
}

TEST(SkinModelPublishingTest, FilterDecidesEverySubObjectAlone)
{
    CSkinModel model(nullptr, nullptr);
    CSkinModelExposure filter(true);
    filter.AddIdentifier("gain.text_value");
    filter.AddIdentifier("gain.max");
    CCaptureParam* gain = MakeParam("Gain", -60, 6, 0);
    EXPECT_TRUE(model.AddCaptureParam("gain", gain, &filter, true));
    EXPECT_EQ(NamesOf(model), (std::set<std::string> {"gain", "gain.max", "gain.text_value"}));

    // The text follows the value while the model is enabled.
    model.SetEnabled(true);
    gain->SetValue(-12.5);
    IConstString* text = ConstStringOf(model, "gain.text_value");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text->GetValue()), ConverterText(*gain));
    EXPECT_STREQ(text->GetInfo().GetName(), "Gain Value");
    // Published read-only: nobody writes it through the model.
    EXPECT_EQ(StringOf(model, "gain.text_value"), nullptr);

    // A filter that takes only the event publishes it alone.
    CSkinModelExposure onlyEvent(false);
    onlyEvent.AddIdentifier("pan.value_changed");
    EXPECT_TRUE(model.AddCaptureParam("pan", MakeParam("Pan", -1, 1, 0), &onlyEvent, true));
    EXPECT_NE(model.GetObjectsDictionary().GetObject("pan.value_changed"), nullptr);
    EXPECT_EQ(NamesOf(model).size(), 4u);
}

TEST(SkinModelPublishingTest, DescriptionFieldsReadAndWriteTheDescription)
{
    CSkinModel model(nullptr, nullptr);
    CCaptureParam* source = MakeParam("Gain", -60, 6, 0);
    source->GetWritableInfo().SetUnit("dB");
    model.AddConstParam("ro", source, nullptr, true);
    struct SRange
    {
        const char* id;
        double value;
        const char* name;
    };
    for (const SRange& c : {SRange {"ro.min", -60, "Gain Min"}, SRange {"ro.max", 6, "Gain Max"},
                            SRange {"ro.default", 0, "Gain Default"}}) {
        IConstParam* field = ConstParamOf(model, c.id);
        ASSERT_NE(field, nullptr) << c.id;
        EXPECT_EQ(field->GetValue(), c.value) << c.id;
        EXPECT_STREQ(field->GetInfo().GetName(), c.name);
        EXPECT_EQ(ParamOf(model, c.id), nullptr) << "read-only " << c.id;
    }
    // ".min" and ".max" are their one value.
    const IConstParamInfo& minInfo = ConstParamOf(model, "ro.min")->GetInfo();
    EXPECT_EQ(minInfo.GetMin(), -60);
    EXPECT_EQ(minInfo.GetMax(), -60);
    EXPECT_EQ(minInfo.GetDefault(), -60);
    EXPECT_STREQ(ConstStringOf(model, "ro.unit")->GetValue(), "dB");
    EXPECT_STREQ(ConstStringOf(model, "ro.unit")->GetInfo().GetName(), "Gain Unit");
    EXPECT_STREQ(ConstStringOf(model, "ro.name")->GetValue(), "Gain");

    // A PARAM's fields write its description; the read-only views follow.
    CCaptureParam* gain = MakeParam("Gain", -60, 6, 0);
    model.AddCaptureParam("gain", gain, nullptr, true);
    IParam* max = ParamOf(model, "gain.max");
    ASSERT_NE(max, nullptr);
    EXPECT_EQ(max->GetInfo().GetMax(), DBL_MAX);
    EXPECT_EQ(max->GetInfo().GetMin(), -DBL_MAX);
    EXPECT_EQ(max->GetInfo().GetDefault(), 6);
    CCounter changes;
    max->GetValueChangedEventProvider().AddListener(&changes);
    max->SetValue(12);
    EXPECT_EQ(gain->GetInfo().GetMax(), 12);
    EXPECT_EQ(max->GetValue(), 12);
    EXPECT_EQ(changes.count, 1);
    max->GetValueChangedEventProvider().RemoveListener(&changes);
    StringOf(model, "gain.name")->SetValue("Level");
    StringOf(model, "gain.unit")->SetValue("dB");
    EXPECT_STREQ(gain->GetInfo().GetName(), "Level");
    EXPECT_STREQ(gain->GetInfo().GetUnit(), "dB");

    // String lengths count UTF-8 bytes.
    auto* title = MakeString("abc", "untitled");
    model.AddString("title", title, nullptr, true);
    IConstParam* length = ConstParamOf(model, "title.length");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length->GetValue(), 3);
    EXPECT_STREQ(length->GetInfo().GetName(), " Length");
    title->SetValue("\xC3\xA9");
    EXPECT_EQ(length->GetValue(), 2);
    title->SetValue(nullptr);
    EXPECT_EQ(length->GetValue(), 0);
    EXPECT_STREQ(ConstStringOf(model, "title.default")->GetValue(), "untitled");
    for (const char* id : {"title.BeginCapture", "title.EndCapture", "title.ResetValue", "title.capturing"})
        EXPECT_NE(model.GetObjectsDictionary().GetObject(id), nullptr) << id;
}

TEST(SkinModelPublishingTest, ActionsShowTheirRunningStateAndName)
{
    CSkinModel model(nullptr, nullptr);
    double seen = -1;
    std::string seenText;
    auto* action = new CAction();
    action->GetWritableInfo().SetName("Go");
    model.AddAction("go", action, nullptr, true);
    IConstParam* running = ConstParamOf(model, "go.running");
    ASSERT_NE(running, nullptr);
    struct CProbe : Velk::Core::ICommand
    {
        IConstParam* running;
        double& seen;
        std::string& text;
        CProbe(IConstParam* r, double& s, std::string& t)
            : running(r)
            , seen(s)
            , text(t)
        {
        }
        void Execute() override
        {
            seen = running->GetValue();
            std::unique_ptr<char[]> shown(running->GetValueAsText());
            text = shown.get();
        }
    };
    action->SetCommand(new CProbe(running, seen, seenText), true);
    action->Execute();
    EXPECT_EQ(seen, 1.0);
    EXPECT_EQ(seenText, "running");
    EXPECT_EQ(running->GetValue(), 0.0);
    std::unique_ptr<char[]> stopped(running->GetValueAsText());
    EXPECT_STREQ(stopped.get(), "stopped");
    EXPECT_STREQ(ConstStringOf(model, "go.name")->GetValue(), "Go");
    EXPECT_STREQ(running->GetInfo().GetName(), "Go Running");
    EXPECT_EQ(model.GetObjectsDictionary().GetObject("go.value_changed"), nullptr);
}

TEST(SkinModelPublishingTest, CaptureAndResetActionsWorkOnTheirObject)
{
    CSkinModel model(nullptr, nullptr);
    CCaptureParam* gain = MakeParam("Gain", 0, 10, 4);
    model.AddCaptureParam("gain", gain, nullptr, true);
    gain->SetValue(9);
    ActionOf(model, "gain.ResetValue")->Execute();
    EXPECT_EQ(gain->GetValue(), 4);
    ActionOf(model, "gain.BeginCapture")->Execute();
    EXPECT_TRUE(gain->IsCaptured());
    EXPECT_EQ(ConstParamOf(model, "gain.capturing")->GetValue(), 1.0);
    ActionOf(model, "gain.EndCapture")->Execute();
    EXPECT_FALSE(gain->IsCaptured());

    // A group resets its members, nested groups too, and survives holding
    // itself.
    auto* outer = new CObjectsGroup();
    auto* inner = new CObjectsGroup();
    CCaptureParam* a = MakeParam("a", 0, 10, 1);
    CCaptureParam* b = MakeParam("b", 0, 10, 2);
    model.AddParam("a", a, nullptr, true);
    model.AddParam("b", b, nullptr, true);
    model.AddGroupWithDisconnect("outer", outer, nullptr, true);
    model.AddGroupWithDisconnect("inner", inner, nullptr, true);
    auto& objects = model.GetObjectsDictionary();
    outer->AddObject("a", objects.GetObject("a"));
    outer->AddObject("inner", objects.GetObject("inner"));
    outer->AddObject("self", objects.GetObject("outer"));
    inner->AddObject("b", objects.GetObject("b"));
    a->SetValue(7);
    b->SetValue(8);
    ActionOf(model, "outer.ResetValue")->Execute();
    EXPECT_EQ(a->GetValue(), 1);
    EXPECT_EQ(b->GetValue(), 2);
    CSkinModel constGroups(nullptr, nullptr);
    constGroups.AddConstGroupWithDisconnect("g", new CObjectsGroup(), nullptr, true);
    EXPECT_EQ(constGroups.GetObjectsDictionary().GetObject("g.ResetValue"), nullptr);
    EXPECT_NE(constGroups.GetObjectsDictionary().GetObject("g.capturing"), nullptr);
}

TEST(SkinModelPublishingTest, DuplicatesAreReportedOnceAndOtherSubObjectsStay)
{
    CRecordingLog log;
    CSkinModel model(nullptr, nullptr, nullptr, &log);
    model.AddString("gain.min", MakeString("taken"), nullptr, true);
    EXPECT_FALSE(model.AddCaptureParam("gain", MakeParam("Gain", 0, 1, 0), nullptr, true));
    EXPECT_EQ(log.Count(0), 1);
    EXPECT_TRUE(log.Has(0, "'gain.min' : this object identifier already exists, use another identifier."));
    EXPECT_NE(ParamOf(model, "gain.max"), nullptr);
    EXPECT_STREQ(StringOf(model, "gain.min")->GetValue(), "taken");

    EXPECT_FALSE(model.AddParam("gain", MakeParam("Gain", 0, 1, 0), nullptr, true));
    EXPECT_EQ(log.Count(0), 2);
    EXPECT_TRUE(log.Has(0, "'gain' : this object identifier already exists, use another identifier."));
}

TEST(SkinModelPublishingTest, ObjectHandedOverOwnedTwiceIsReportedAndDestroyedOnce)
{
    CRecordingLog log;
    int destroyed = 0;
    {
        CSkinModel model(nullptr, nullptr, nullptr, &log);
        auto* param = new CCountedParam(destroyed);
        EXPECT_TRUE(model.AddParam("a", param, nullptr, true));
        EXPECT_TRUE(model.AddConstParam("b", param, nullptr, true));
        EXPECT_TRUE(log.Has(0, "'b' : this object is already owned by the model, it is not handed over again."));
        auto* link = new CCaptureParamToStringLink();
        model.AddDisconnectAndPause(link, true);
        model.AddDisconnect(link, true);
        EXPECT_EQ(log.Count(0), 2);
        // Adopted through an adapter of another face of the same object.
        model.AddDestroy(new Velk::CoreUtilities::TDestroyAdapter<IConstParam>(param));
        EXPECT_TRUE(log.Has(0, "Skin model : this object is already owned by the model, it is not handed over again."));
        model.AddDestroy(nullptr);
        model.AddDestroy(new Velk::CoreUtilities::TDestroyAdapter<IConstParam>(nullptr));
        EXPECT_EQ(log.Count(0), 3);
        model.Clear();
        EXPECT_EQ(destroyed, 1);
        // After a clear the model may own it anew.
        param = new CCountedParam(destroyed);
        EXPECT_TRUE(model.AddParam("a", param, nullptr, true));
        EXPECT_EQ(log.Count(0), 3);
    }
    EXPECT_EQ(destroyed, 2);
}

// The model as a skin uses it: published with and without filter, enabled,
// disabled, its state saved and partly restored.
TEST(SkinModelPublishingTest, ModelLivesThroughEnableDisableAndPartialState)
{
    CSkinModel model(nullptr, nullptr);
    CSkinModelExposure filter(true);
    filter.AddIdentifier("pan.text_value");
    CCaptureParam* gain = MakeParam("Gain", -60, 6, 0);
    CCaptureParam* pan = MakeParam("Pan", -1, 1, 0);
    ASSERT_TRUE(model.AddCaptureParam("gain", gain, nullptr, true));
    ASSERT_TRUE(model.AddCaptureParam("pan", pan, &filter, true));
    ASSERT_TRUE(model.AddPersistentObject("gain", nullptr, false));
    ASSERT_TRUE(model.AddPersistentObject("pan", nullptr, false));
    CCounter enabled;
    model.GetEnabledEventProvider()->AddListener(&enabled);

    // Disabled: the text links wait.
    IConstString* text = ConstStringOf(model, "gain.text_value");
    const std::string first = text->GetValue();
    EXPECT_EQ(first, ConverterText(*gain));
    gain->SetValue(-6);
    EXPECT_EQ(text->GetValue(), first);
    model.SetEnabled(true);
    model.SetEnabled(true);
    EXPECT_EQ(enabled.count, 1);
    EXPECT_EQ(std::string(text->GetValue()), ConverterText(*gain));
    model.SetEnabled(false);
    EXPECT_EQ(enabled.count, 2);
    gain->SetValue(-3);
    EXPECT_NE(std::string(text->GetValue()), ConverterText(*gain));
    model.SetEnabled(true);
    EXPECT_EQ(std::string(text->GetValue()), ConverterText(*gain));
    EXPECT_EQ(std::string(ConstStringOf(model, "pan.text_value")->GetValue()), ConverterText(*pan));

    // Save "gain" alone, restore it partly: "pan" keeps its value.
    CSkinModel other(nullptr, nullptr);
    other.AddCaptureParam("gain", MakeParam("Gain", -60, 6, 0), nullptr, true);
    other.AddPersistentObject("gain", nullptr, false);
    ParamOf(other, "gain")->SetValue(-20);
    CMemDataObject stream;
    ASSERT_TRUE(other.SerializeTo(stream));
    pan->SetValue(0.5);
    CIncrementalView partial(stream);
    EXPECT_TRUE(model.DeSerializeFrom(partial));
    EXPECT_EQ(gain->GetValue(), -20);
    EXPECT_EQ(pan->GetValue(), 0.5);
    EXPECT_TRUE(model.IsEnabled());
    EXPECT_EQ(std::string(text->GetValue()), ConverterText(*gain));
    model.GetEnabledEventProvider()->RemoveListener(&enabled);
}

} // namespace
