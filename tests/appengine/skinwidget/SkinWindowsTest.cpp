// Skin windows and sub-skins as a skin author uses them: what the elements
// set, what they publish under their id, and how the published values drive
// the window and the sub-skin.
#include "appengine/factory/ModelLookups.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "appengine/skinui/CWindowController.h"
#include "appengine/skinwidget/CGUISkinWidget.h"
#include "appengine/skinwidget/CGUISubSkinLightWidget.h"
#include "appengine/skinwidget/CSubSkinPersistentData.h"
#include "appengine/state/CModelState.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/runtime/CObjectsFactory.h"
#include "core/serialization/CMemDataObject.h"
#include "datamodel/runtime/ModelTypeInfo.h"
#include "datamodel/objects/CEmptyDynamicPropertyValue.h"
#include "gui/windows/Win32Windows.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinUser.h"
#include "tests/appengine/skinwidget/SkinWidgetFrameTest.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/HostProcess.h"
#include "tests/support/IncrementalView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Velk;
using AppEngine::CGUISkinWidget;
using AppEngine::CGUISubSkinLightWidget;
using AppEngine::CWindowController;
namespace StandIn = Velk::Platform::Test;
using DataModel::ModelFaces::IConstParam;
using DataModel::ModelFaces::IParam;
using DataModel::ModelFaces::IString;

namespace {

struct CCount : Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

class SkinWindowsTest : public ::SkinWidgetTest::CSkinWidgetFrameTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        Open();
    }

    std::string Write(const char* name, const std::string& text)
    {
        const std::string path = folder / name;
        std::ofstream(path) << text;
        return path;
    }
    // Loads the skin with the identifiers as if the skin itself used them.
    bool Load(const std::string& text, const std::vector<std::string>& ids = {})
    {
        const std::string path = Write("skin.xml", text);
        widget->GetSkinHost().SetShowMessages(false);
        const AppEngine::ISkinModelExposure* used = widget->PreParseSkin(path.c_str());
        if (!used)
            return false;
        for (const std::string& id : ids)
            widget->GetSkinData().GetModel().GetRequiredIdSet().AddIdentifier(id.c_str());
        const bool loaded = widget->LoadSkin(path.c_str(), 1.0);
        Core::C2DSize size;
        widget->GetSize(size);
        GUI::Win32::SetSize(frame.GetHandle(), size);
        StandIn::PumpMessages();
        return loaded;
    }
    const AppEngine::IAppObjectsDictionary& Objects() { return widget->GetSkinData().GetModel().GetObjectsDictionary(); }
    IParam* Param(const char* id) { return AppEngine::FindTypedObject<IParam>(Objects(), id, false); }
    IConstParam* ConstParam(const char* id) { return AppEngine::FindTypedObject<IConstParam>(Objects(), id, false); }
    IString* String(const char* id) { return AppEngine::FindTypedObject<IString>(Objects(), id, false); }
    std::string Text(const char* id)
    {
        IString* string = String(id);
        return string && string->GetValue() ? string->GetValue() : "<none>";
    }
    CWindowController* Controller(const char* id)
    {
        return CWindowController::Find(&widget->GetSkinData().GetModel(), id);
    }
    static CGUISubSkinLightWidget* FindSubSkin(GUI::ILightWidget* root)
    {
        if (auto* found = dynamic_cast<CGUISubSkinLightWidget*>(root))
            return found;
        std::unique_ptr<GUI::LightWidgetIterator> children(root->CreateChildrenIterator());
        for (children->First(); !children->IsDone(); children->Next())
            if (CGUISubSkinLightWidget* found = FindSubSkin(children->GetValue()))
                return found;
        return nullptr;
    }
    CGUISubSkinLightWidget* SubSkin() { return FindSubSkin(&widget->GetHeld()); }

    VelkTest::CTemporaryFolder folder;
};

const char* const kWindowSkin =
    "<SKIN width=\"200\" height=\"100\" background_color=\"#000000\">"
    "<WINDOW id=\"tools\" title=\"Tools\" visible=\"false\" enable_close=\"0\" opacity=\"30%\" "
    "reset_position_on_close=\"true\">"
    "<WIDGET width=\"120\" height=\"60\" background_color=\"#20C040\"/>"
    "</WINDOW></SKIN>";

TEST(SkinWindowStyleTest, FlagsFollowTheAttributes)
{
    struct SCase
    {
        std::vector<std::pair<const char*, const char*>> attributes;
        uint32_t flags;
    } const cases[] = {
        {{}, 0x1 | 0x2 | 0x4 | 0x10 | 0x20},
        {{{"enable_close", "0"}}, 0x2 | 0x4 | 0x10 | 0x20},
        {{{"enable_close", "no"}, {"enable_resize", "1"}}, 0x1 | 0x2 | 0x4 | 0x10 | 0x20 | 0x80},
        {{{"enable_resize", "yes"}, {"enable_titlebar", "false"}}, 0x1 | 0x2 | 0x4 | 0x10},
        {{{"borderless", "true"}, {"floating", "1"}, {"enable_minimize", "false"}, {"enable_maximize", "0"},
          {"enable_sys_menu", "0"}},
         0x1 | 0x8 | 0x20 | 0x40},
    };
    for (const SCase& test : cases) {
        Containers::CNamedAttributes attributes;
        for (const auto& [name, value] : test.attributes)
            attributes.SetValue(name, value);
        uint32_t flags = 0xFFFFFFFF;
        EXPECT_TRUE(AppEngine::CSkinUIElementsHandler::ReadWindowStyle(flags, attributes));
        EXPECT_EQ(flags, test.flags);
    }
}

// A hidden window: its rows read the element's values, a position written
// while hidden is kept and applied when the window is shown, and closing it
// forgets the position again.
TEST_F(SkinWindowsTest, WindowShownThroughItsVisibleRowAtTheStoredPosition)
{
    ASSERT_TRUE(Load(kWindowSkin, {"tools.visible", "tools.h_position", "tools.v_position", "tools.title",
                                   "tools.modal", "tools.opacity"}))
        << Messages();
    CWindowController* controller = Controller("tools");
    ASSERT_NE(controller, nullptr);
    auto* window = dynamic_cast<GUI::CGenericWindow*>(controller->GetWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetCreationFlags() & 0x81u, 0u) << "no resize flag, close removed";
    EXPECT_EQ(window->GetHandle(), nullptr) << "a hidden window opens when first shown";
    EXPECT_FLOAT_EQ(window->GetOpacity(), 0.3f);
    EXPECT_EQ(Text("tools.title"), "Tools");

    IParam* visible = Param("tools.visible");
    IParam* x = Param("tools.h_position");
    IParam* y = Param("tools.v_position");
    ASSERT_TRUE(visible && x && y && Param("tools.modal") && Param("tools.opacity"));
    EXPECT_EQ(visible->GetValue(), 0);
    EXPECT_EQ(x->GetInfo().GetDefault(), 9007199254740992.0);
    EXPECT_EQ(x->GetValue(), 9007199254740992.0);
    EXPECT_STREQ(x->GetInfo().GetName(), "H Position");

    CCount xChanges, yChanges, shown;
    x->GetValueChangedEventProvider().AddListener(&xChanges);
    y->GetValueChangedEventProvider().AddListener(&yChanges);
    visible->GetValueChangedEventProvider().AddListener(&shown);
    x->SetValue(100);
    EXPECT_EQ(x->GetValue(), 100);
    EXPECT_EQ(xChanges.count, 1);

    visible->SetValue(1);
    StandIn::PumpMessages();
    ASSERT_NE(window->GetHandle(), nullptr);
    EXPECT_EQ(IsWindowVisible(window->GetHandle()), TRUE);
    EXPECT_EQ(visible->GetValue(), 1);
    EXPECT_GE(shown.count, 1);
    RECT rect{};
    GetWindowRect(window->GetHandle(), &rect);
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(y->GetValue(), rect.top) << "the centred position is reported";
    const std::string picture = folder / "tools.png";
    ASSERT_TRUE(StandIn::CaptureWindow(window->GetHandle(), picture.c_str()));
    EXPECT_EQ(StandIn::GetWindowPixel(window->GetHandle(), 60, 30) & 0xFFFFFF, 0x20C040u);

    xChanges.count = yChanges.count = 0;
    visible->SetValue(0);
    StandIn::PumpMessages();
    EXPECT_NE(IsWindowVisible(window->GetHandle()), TRUE);
    EXPECT_EQ(x->GetValue(), 9007199254740992.0);
    EXPECT_EQ(y->GetValue(), 9007199254740992.0);
    EXPECT_EQ(xChanges.count, 1);
    EXPECT_EQ(yChanges.count, 1);
    x->GetValueChangedEventProvider().RemoveListener(&xChanges);
    y->GetValueChangedEventProvider().RemoveListener(&yChanges);
    visible->GetValueChangedEventProvider().RemoveListener(&shown);
}

// "modal" written while hidden waits for the window to show; the window is
// modal (its owner disabled) only while it is shown.
TEST_F(SkinWindowsTest, ModalWrittenWhileHiddenWaitsForShow)
{
    ASSERT_TRUE(Load(kWindowSkin, {"tools.visible", "tools.modal"})) << Messages();
    IParam* modal = Param("tools.modal");
    IParam* visible = Param("tools.visible");
    ASSERT_TRUE(modal && visible);
    modal->SetValue(1);
    EXPECT_EQ(modal->GetValue(), 1);
    EXPECT_EQ(IsWindowEnabled(frame.GetHandle()), TRUE);
    visible->SetValue(1);
    StandIn::PumpMessages();
    EXPECT_EQ(IsWindowEnabled(frame.GetHandle()), FALSE);
    visible->SetValue(0);
    StandIn::PumpMessages();
    EXPECT_EQ(IsWindowEnabled(frame.GetHandle()), TRUE);
}

// A position from a saved state may come from a larger screen: the window
// stays on this one.
TEST_F(SkinWindowsTest, StoredPositionsAreBroughtOntoTheScreen)
{
    ASSERT_TRUE(Load(kWindowSkin, {"tools.visible", "tools.h_position", "tools.v_position"})) << Messages();
    Param("tools.visible")->SetValue(1);
    StandIn::PumpMessages();
    Param("tools.h_position")->SetValue(1e9);
    Param("tools.v_position")->SetValue(-5000);
    StandIn::PumpMessages();
    HWND window = Controller("tools")->GetWindow()->GetHandle();
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.right, GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(rect.top, GetSystemMetrics(SM_YVIRTUALSCREEN));
}

// ------------------------------------------------------------------ sub-skins

const char* const kPart = "<SKIN width=\"50\" height=\"40\" background_color=\"#C02020\">"
                          "<PARAM id=\"level\" persistent=\"true\" max=\"1\" default=\"0.5\"/></SKIN>";
const char* const kBlue = "<SKIN width=\"50\" height=\"40\" background_color=\"#2040C0\"/>";
const char* const kBlueEscaped = "&lt;SKIN width=&quot;50&quot; height=&quot;40&quot; "
                                 "background_color=&quot;#2040C0&quot;/&gt;";

std::string SubSkinSkin(const std::string& attributes)
{
    return "<SKIN id=\"main\" width=\"200\" height=\"100\" background_color=\"#000000\">"
           "<VUIML_WIDGET id=\"sub\" width=\"50\" height=\"40\" " +
           attributes + "/></SKIN>";
}

uint32_t Rgb(HWND window, int x, int y)
{
    return StandIn::GetWindowPixel(window, x, y) & 0xFFFFFF;
}

TEST_F(SkinWindowsTest, SubSkinFileBeatsInlineTextAndWritingTextSwitchesToInline)
{
    Write("part.xml", kPart);
    ASSERT_TRUE(Load(SubSkinSkin(std::string("src=\"part.xml\" innerVUIML=\"") + kBlueEscaped + "\""),
                     {"sub.src", "sub.innerVUIML", "sub.loaded"}))
        << Messages();
    EXPECT_EQ(Text("sub.src"), "part.xml");
    EXPECT_EQ(Text("sub.innerVUIML"), "");
    ASSERT_TRUE(ConstParam("sub.loaded"));
    EXPECT_EQ(ConstParam("sub.loaded")->GetValue(), 1);
    EXPECT_EQ(Rgb(widget->GetHandle(), 100, 50), 0xC02020u);

    String("sub.innerVUIML")->SetValue(kBlue);
    StandIn::PumpMessages();
    EXPECT_EQ(Text("sub.src"), "");
    EXPECT_EQ(Text("sub.innerVUIML"), kBlue);
    EXPECT_EQ(ConstParam("sub.loaded")->GetValue(), 1);
    EXPECT_EQ(Rgb(widget->GetHandle(), 100, 50), 0x2040C0u);
    const std::string picture = folder / "sub.png";
    EXPECT_TRUE(StandIn::CaptureWindow(widget->GetHandle(), picture.c_str()));
}

TEST_F(SkinWindowsTest, SubSkinWaitsForLoadEnabled)
{
    Write("part.xml", kPart);
    ASSERT_TRUE(Load(SubSkinSkin("src=\"part.xml\" load_enabled=\"false\""), {"sub.load_enabled", "sub.loaded"}))
        << Messages();
    IParam* enabled = Param("sub.load_enabled");
    ASSERT_TRUE(enabled && ConstParam("sub.loaded"));
    EXPECT_EQ(enabled->GetInfo().GetDefault(), 0);
    EXPECT_EQ(enabled->GetValue(), 0);
    EXPECT_EQ(ConstParam("sub.loaded")->GetValue(), 0);
    enabled->SetValue(1);
    StandIn::PumpMessages();
    EXPECT_EQ(ConstParam("sub.loaded")->GetValue(), 1);
    EXPECT_EQ(Rgb(widget->GetHandle(), 100, 50), 0xC02020u);
}

TEST_F(SkinWindowsTest, SubSkinWithoutSourceLoadsWhenItsSourceIsWritten)
{
    Write("part.xml", kPart);
    ASSERT_TRUE(Load(SubSkinSkin(""), {"sub.src", "sub.loaded"})) << Messages();
    EXPECT_EQ(ConstParam("sub.loaded")->GetValue(), 0);
    String("sub.src")->SetValue("part.xml");
    StandIn::PumpMessages();
    EXPECT_EQ(ConstParam("sub.loaded")->GetValue(), 1);
    EXPECT_EQ(Rgb(widget->GetHandle(), 100, 50), 0xC02020u);
}

// The same file written another way keeps the running sub-skin; a file that
// fails brings back the element's own file; failing text does so only when
// the element asks for it.
TEST_F(SkinWindowsTest, SubSkinReloadsOnlyForAnotherSourceAndFallsBackToItsFile)
{
    Write("part.xml", kPart);
    Write("broken.xml", "<SKIN><PARAM id=\"x\"</SKIN>");
    std::filesystem::create_directory(folder / "x");
    ASSERT_TRUE(Load(SubSkinSkin("src=\"part.xml\""), {"sub.src", "sub.innerVUIML"})) << Messages();
    CGUISubSkinLightWidget* sub = SubSkin();
    ASSERT_TRUE(sub && sub->IsLoaded());
    Runtime::IDynamicObject* level = sub->GetSkinData().GetModel().GetObjectsDictionary().GetObject("level");
    ASSERT_NE(level, nullptr);
    for (const char* same : {"./part.xml", "x/../part.xml", "x\\..\\part.xml"}) {
        String("sub.src")->SetValue(same);
        StandIn::PumpMessages();
        EXPECT_EQ(sub->GetSkinData().GetModel().GetObjectsDictionary().GetObject("level"), level) << same;
    }

    String("sub.src")->SetValue("broken.xml");
    StandIn::PumpMessages();
    EXPECT_TRUE(sub->IsLoaded()) << "back to part.xml";
    EXPECT_EQ(Rgb(widget->GetHandle(), 100, 50), 0xC02020u);

    String("sub.innerVUIML")->SetValue("<SKIN><broken");
    StandIn::PumpMessages();
    EXPECT_FALSE(sub->IsLoaded()) << "text falls back only when asked to";

    widget->UnloadSkin();
    ASSERT_TRUE(Load(SubSkinSkin("src=\"part.xml\" fallback_to_default=\"true\""), {"sub.innerVUIML"}))
        << Messages();
    String("sub.innerVUIML")->SetValue("<SKIN><broken");
    StandIn::PumpMessages();
    EXPECT_TRUE(SubSkin()->IsLoaded());
}

// The enclosing skin's objects reach the sub-skin by their identifier, also
// behind the enclosing model's name; its "alive" never does.
TEST_F(SkinWindowsTest, SubSkinImportsWhatItUsesButNotAlive)
{
    Write("uses.xml", "<SKIN width=\"50\" height=\"40\"><PARAM_TEXT param_id=\"main.gain\" width=\"40\" height=\"20\"/>"
                      "<PARAM_TEXT param_id=\"alive\" width=\"40\" height=\"20\"/></SKIN>");
    ASSERT_TRUE(Load("<SKIN id=\"main\" width=\"200\" height=\"100\"><PARAM id=\"gain\" max=\"1\"/>"
                     "<VUIML_WIDGET id=\"sub\" src=\"uses.xml\" width=\"50\" height=\"40\"/></SKIN>",
                     {"alive"}))
        << Messages();
    EXPECT_TRUE(widget->GetSkinData().GetModel().GetRequiredIdSet().IsExposed("gain"));
    CGUISubSkinLightWidget* sub = SubSkin();
    ASSERT_TRUE(sub && sub->IsLoaded());
    const auto& theirs = Objects();
    const auto& own = sub->GetSkinData().GetModel().GetObjectsDictionary();
    EXPECT_EQ(own.GetObject("main.gain"), theirs.GetObject("gain"));
    ASSERT_NE(theirs.GetObject("alive"), nullptr);
    EXPECT_NE(own.GetObject("alive"), theirs.GetObject("alive"));
}

// The enclosing skin's load and liveness objects and their dotted children
// stay its own (a sub-skin using one that it does not have fails); a name
// that only starts alike is imported.
TEST_F(SkinWindowsTest, SubSkinNeverImportsTheLoadAndLivenessObjects)
{
    const struct
    {
        const char* id;
        bool imported;
    } cases[] = {{"alive", false},           {"alive.x", false},        {"window.loaded", false},
                 {"window.loaded.x", false}, {"window.loadedx", true}, {"alivex", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const std::string id = c.id;
        Write("uses.xml", "<SKIN width=\"50\" height=\"40\"><PARAM_TEXT param_id=\"" + id +
                              "\" width=\"40\" height=\"20\"/></SKIN>");
        const std::string declared =
            id == "alive" || id == "window.loaded" ? std::string() : "<PARAM id=\"" + id + "\" max=\"1\"/>";
        const bool loaded = Load("<SKIN width=\"200\" height=\"100\">" + declared +
                                     "<VUIML_WIDGET id=\"sub\" src=\"uses.xml\" width=\"50\" height=\"40\"/></SKIN>",
                                 {id});
        CGUISubSkinLightWidget* sub = SubSkin();
        const bool shared = loaded && sub && sub->IsLoaded() && Objects().GetObject(c.id) &&
                            sub->GetSkinData().GetModel().GetObjectsDictionary().GetObject(c.id) ==
                                Objects().GetObject(c.id);
        EXPECT_EQ(shared, c.imported) << Messages();
        widget->UnloadSkin();
    }
}

// The persistent value: its data, its format, a read right after a change
// in the sub-skin, and a value of another kind.
TEST_F(SkinWindowsTest, SubSkinPersistentDataFollowsTheSubSkin)
{
    Write("part.xml", kPart);
    ASSERT_TRUE(Load("<SKIN width=\"200\" height=\"100\">"
                     "<VUIML_WIDGET id=\"sub\" src=\"part.xml\" persistent=\"true\" width=\"50\" height=\"40\"/>"
                     "<VUIML_WIDGET id=\"plain\" src=\"part.xml\" width=\"50\" height=\"40\"/></SKIN>",
                     {"sub.persistent_data", "plain.persistent_data"}))
        << Messages();
    EXPECT_EQ(Objects().GetObject("plain.persistent_data"), nullptr);
    auto* data = AppEngine::FindTypedObject<DataModel::ModelFaces::ICustom>(Objects(), "sub.persistent_data", false);
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data->GetValue().GetTypeId(), "{C01F507E-1AD7-494C-819F-CD269B04257B}");

    CGUISubSkinLightWidget* sub = SubSkin();
    IParam* level = AppEngine::FindTypedObject<IParam>(sub->GetSkinData().GetModel().GetObjectsDictionary(), "level",
                                                       false);
    ASSERT_NE(level, nullptr);
    level->SetValue(0.75);
    const auto& value = static_cast<const AppEngine::CSubSkinPersistentData&>(data->GetValue());
    EXPECT_EQ(value.GetSourceType(), 0);
    EXPECT_STREQ(value.GetSource(), "part.xml");
    ASSERT_EQ(value.GetState().GetParams().size(), 1u);
    EXPECT_EQ(value.GetState().GetParams().front().GetValue(), 0.75);

    Serialization::CMemDataObject stream;
    ASSERT_TRUE(value.SerializeTo(stream));
    char* type = nullptr;
    ASSERT_TRUE(stream.ReadString("srcType", &type));
    EXPECT_STREQ(type, "file");
    delete[] type;
    AppEngine::CSubSkinPersistentData copy;
    EXPECT_TRUE(copy.DeSerializeFrom(stream));
    EXPECT_TRUE(copy.IsEqual(&value));

    DataModel::Objects::CEmptyDynamicPropertyValue other;
    data->SetValue(other);
    StandIn::PumpMessages();
    EXPECT_TRUE(sub->IsLoaded());
    level = AppEngine::FindTypedObject<IParam>(sub->GetSkinData().GetModel().GetObjectsDictionary(), "level", false);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetValue(), 0.5) << "the requested file, from scratch";

    auto* made = static_cast<DataModel::Objects::IDynamicPropertyValue*>(Runtime::CObjectsFactory::Instance().Create(
        "{C01F507E-1AD7-494C-819F-CD269B04257B}", "{DED55871-A4C3-4ccf-856E-9EBFB0637FD9}"));
    EXPECT_NE(made, nullptr);
    delete made;
    EXPECT_EQ(Runtime::CObjectsFactory::Instance().Create("{C01F507E-1AD7-494C-819F-CD269B04257B}",
                                                         Runtime::ModelInterfaceIds::kCaptureParam),
              nullptr);
}

// Writes whatever a function writes.
class CStreamWriter : public Serialization::ISerialize
{
public:
    explicit CStreamWriter(std::function<bool(Serialization::IWriteDataStream&)> write) : m_write(std::move(write)) {}
    bool SerializeTo(Serialization::IWriteDataStream& stream) const override { return m_write(stream); }

private:
    std::function<bool(Serialization::IWriteDataStream&)> m_write;
};

// A model state holding the param "name"; "short" announces two entries and
// holds one.
void WriteSubSkinState(Serialization::IWriteDataStream& stream, const char* name, bool whole)
{
    stream.WriteObject("state", CStreamWriter([=](Serialization::IWriteDataStream& state) {
                           return state.WriteInt("version", 5) &&
                                  state.WriteObject("params", CStreamWriter([=](Serialization::IWriteDataStream& list) {
                                                        return list.WriteInt("pCount", whole ? 1 : 2) &&
                                                               list.WriteObject("p0", CStreamWriter([=](auto& entry) {
                                                                                    return entry.WriteString("name", name) &&
                                                                                           entry.WriteDouble("value", 0.5);
                                                                                }));
                                                    }));
                       }));
}

TEST(SubSkinPersistentDataTest, ReadsWhatItWritesAndNeedsItsState)
{
    Serialization::CMemDataObject first;
    first.WriteString("srcType", "string");
    first.WriteString("src", "<SKIN/>");
    WriteSubSkinState(first, "a", true);
    AppEngine::CSubSkinPersistentData text;
    ASSERT_TRUE(text.DeSerializeFrom(first));
    Serialization::CMemDataObject written;
    ASSERT_TRUE(text.SerializeTo(written));
    char* type = nullptr;
    ASSERT_TRUE(written.ReadString("srcType", &type));
    EXPECT_STREQ(type, "string");
    delete[] type;
    AppEngine::CSubSkinPersistentData read;
    EXPECT_TRUE(read.DeSerializeFrom(written));
    EXPECT_EQ(read.GetSourceType(), 1);
    EXPECT_STREQ(read.GetSource(), "<SKIN/>");
    ASSERT_EQ(read.GetState().GetParams().size(), 1u);
    EXPECT_STREQ(read.GetState().GetParams().front().GetName(), "a");

    // A damaged state is read whole or not at all: the data keeps its
    // source and state. An incremental stream changes only what it holds; a
    // missing or unknown source type keeps the current one.
    struct SCase
    {
        const char* type; // null: none written
        const char* state; // "" none, "good", "short"
        bool incremental;
        bool reads;
        bool applied;
        int sourceType; // after the read
    } const cases[] = {{"file", "good", false, true, true, 0},      {"file", "", false, false, false, 1},
                       {"file", "short", false, false, false, 1},   {"file", "", true, true, true, 0},
                       {"elsewhere", "good", false, true, true, 1}, {nullptr, "good", false, true, true, 1}};
    for (const SCase& test : cases) {
        const std::string state = test.state;
        const std::string what = std::string(test.type ? test.type : "(none)") + "/" + state;
        Serialization::CMemDataObject stream;
        if (test.type)
            stream.WriteString("srcType", test.type);
        stream.WriteString("src", "part.xml");
        if (!state.empty())
            WriteSubSkinState(stream, "b", state == "good");
        AppEngine::CSubSkinPersistentData data(text);
        VelkTestSupport::CIncrementalView view(stream);
        EXPECT_EQ(test.incremental ? data.DeSerializeFrom(view) : data.DeSerializeFrom(stream), test.reads) << what;
        EXPECT_EQ(data.GetSourceType(), test.sourceType) << what;
        EXPECT_STREQ(data.GetSource(), test.applied ? "part.xml" : "<SKIN/>") << what;
        ASSERT_EQ(data.GetState().GetParams().size(), 1u) << what;
        EXPECT_STREQ(data.GetState().GetParams().front().GetName(), test.applied && !state.empty() ? "b" : "a")
            << what;
    }
    AppEngine::CSubSkinPersistentData unknown;
    unknown.SetSourceType(7);
    Serialization::CMemDataObject refused;
    EXPECT_FALSE(unknown.SerializeTo(refused));
}

// Sources that arrive at run time: files only under the skin's folders; skin
// text without actions unless it is the element's own.
TEST_F(SkinWindowsTest, RunTimeSourcesAreHeldToTheSkinsFoldersAndToSafeText)
{
    Write("part.xml", kPart);
    const std::string outside = folder.Path() + "-outside.xml";
    std::ofstream(outside) << kPart;
    const std::string acting = "<SKIN><SCRIPT script=\"int x;\"/></SKIN>";
    ASSERT_TRUE(Load(SubSkinSkin("src=\"part.xml\""), {"sub.src", "sub.innerVUIML"})) << Messages();
    CGUISubSkinLightWidget* sub = SubSkin();
    for (const std::string& path : {outside, std::string("../") + std::filesystem::path(outside).filename().string()}) {
        String("sub.src")->SetValue(path.c_str());
        StandIn::PumpMessages();
        EXPECT_EQ(Text("sub.src"), "part.xml") << path;
        EXPECT_TRUE(sub->IsLoaded());
    }
    String("sub.innerVUIML")->SetValue(acting.c_str());
    StandIn::PumpMessages();
    EXPECT_FALSE(sub->IsLoaded());
    const auto refused = [](CGUISubSkinLightWidget& subSkin) {
        for (const auto& [type, text] : subSkin.GetLastMessages())
            if (text.find("SCRIPT: not allowed") != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(refused(*sub));
    std::filesystem::remove(outside);

    // The element's own text is the author's: written back, it is not held.
    widget->UnloadSkin();
    ASSERT_TRUE(Load(SubSkinSkin("innerVUIML=\"&lt;SKIN&gt;&lt;SCRIPT script=&quot;int x;&quot;/&gt;&lt;/SKIN&gt;\" show_messages=\"false\" load_enabled=\"false\""),
                     {"sub.innerVUIML", "sub.load_enabled"}))
        << Messages();
    String("sub.innerVUIML")->SetValue(kBlue);
    String("sub.innerVUIML")->SetValue(acting.c_str());
    Param("sub.load_enabled")->SetValue(1);
    StandIn::PumpMessages();
    ASSERT_NE(SubSkin(), nullptr);
    EXPECT_FALSE(refused(*SubSkin()));

    // A skin that opts in takes any text.
    widget->UnloadSkin();
    ASSERT_TRUE(Load(SubSkinSkin("src=\"part.xml\" allow_runtime_scripts=\"true\" show_messages=\"false\""),
                     {"sub.innerVUIML"}))
        << Messages();
    String("sub.innerVUIML")->SetValue(acting.c_str());
    StandIn::PumpMessages();
    ASSERT_NE(SubSkin(), nullptr);
    EXPECT_FALSE(refused(*SubSkin()));
}

TEST_F(SkinWindowsTest, VuimlWindowShowsItsSubSkinInAWindow)
{
    Write("part.xml", kPart);
    ASSERT_TRUE(Load("<SKIN width=\"100\" height=\"60\"><VUIML_WINDOW id=\"w\" src=\"part.xml\" title=\"Part\" "
                     "width=\"50\" height=\"40\"/></SKIN>",
                     {"w.content.loaded", "w.visible"}))
        << Messages();
    CWindowController* controller = Controller("w");
    ASSERT_TRUE(controller && controller->GetWindow()->GetHandle());
    EXPECT_EQ(Param("w.visible")->GetValue(), 1);
    EXPECT_EQ(ConstParam("w.content.loaded")->GetValue(), 1);
    EXPECT_EQ(Rgb(controller->GetWindow()->GetHandle(), 25, 20), 0xC02020u);
}

// A skin that holds itself as a sub-skin fails with a message instead of
// recursing without end.
TEST_F(SkinWindowsTest, SelfNestedSubSkinsStopAtABound)
{
    Write("self.xml", "<SKIN width=\"50\" height=\"40\"><VUIML_WIDGET src=\"self.xml\" width=\"50\" "
                      "height=\"40\" show_messages=\"false\"/></SKIN>");
    EXPECT_FALSE(Load(SubSkinSkin("src=\"self.xml\" show_messages=\"false\"")));
    EXPECT_NE(Messages().find("nested too deep"), std::string::npos) << Messages();
}

// A reload posted to a sub-skin that is unloaded before it runs does nothing.
TEST_F(SkinWindowsTest, ReloadPostedToAGoneSubSkinDoesNothing)
{
    Write("part.xml", kPart);
    ASSERT_TRUE(Load(SubSkinSkin("src=\"part.xml\""), {"sub.innerVUIML"})) << Messages();
    String("sub.innerVUIML")->SetValue(kBlue);
    EXPECT_EQ(SubSkin()->GetPendingRequestCount(), 1);
    ASSERT_TRUE(widget->UnloadSkin());
    StandIn::PumpMessages();
    EXPECT_EQ(SubSkin(), nullptr);
}

} // namespace
