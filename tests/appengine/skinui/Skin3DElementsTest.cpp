// VIEW_3D and the 3D objects of a skin on the off-screen renderer: the
// nesting errors, the published view and object rows, what the viewer
// draws, and GL_OBJECT_3D scripts kept from the system.
#include "appengine/factory/ModelLookups.h"
#include "appengine/model/ScriptModule.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "appengine/skinwidget/CGUISkinWidget.h"
#include "core/attributes/CNamedAttributes.h"
#include "datamodel/actions/IAction.h"
#include "datamodel/objects/IParamInfo.h"
#include "gui/opengl/I3DObject.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInTest.h"
#include "script/engine/CASEngine.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/HostProcess.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace AE = Velk::AppEngine;
namespace StandIn = Velk::Platform::Test;
using Velk::DataModel::ModelFaces::IConstString;
using Velk::DataModel::ModelFaces::IParam;

namespace {

// The suite does not link the script module: the first skin with a script opens
// it, as in the product, and the engines' default access is set in the module
// then loaded. A module not loaded yet has its default (false).
void SetDefaultScriptSystemAccess(bool allowed)
{
    if (allowed) {
        ASSERT_TRUE(AE::LoadScriptModule());
    }
    void* module = dlopen(AE::kScriptModuleFileName, RTLD_NOW | RTLD_NOLOAD);
    if (!module) {
        ASSERT_FALSE(allowed);
        return;
    }
    using TSetter = decltype(&Velk::AngelScriptEngine::CASEngine::SetDefaultSystemAccess);
    auto set = reinterpret_cast<TSetter>(dlsym(module, "_ZN4Velk17AngelScriptEngine9CASEngine22SetDefaultSystemAccessEb"));
    dlclose(module);
    ASSERT_NE(set, nullptr);
    set(allowed);
}

bool Near(uint32_t a, uint32_t b, int tolerance = 8)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// A quad of one colour, a unit wide, around the object's position.
std::string Quad(const char* red, const char* green, const char* blue)
{
    return std::string("glColor3f(") + red + "," + green + "," + blue +
           "); glBegin(GL_QUADS); glVertex3f(-0.5,-0.5,0); glVertex3f(0.5,-0.5,0); glVertex3f(0.5,0.5,0); "
           "glVertex3f(-0.5,0.5,0); glEnd();";
}

class Skin3DElementsTest : public Velk::Test::GuiTest
{
protected:
    void SetUp() override
    {
        WarmUp();
        GuiTest::SetUp();
        frame.SetSize(Velk::Core::C2DSize(300, 300));
        ASSERT_TRUE(frame.Create(nullptr));
        widget = std::make_unique<AE::CGUISkinWidget>();
        widget->GetSkinHost().SetShowMessages(false);
        ASSERT_TRUE(widget->Create(frame.GetHandle()));
    }
    void TearDown() override
    {
        widget.reset();
        frame.DestroySystemObject();
        SetDefaultScriptSystemAccess(false);
        GuiTest::TearDown();
    }
    // What the first GL view and skin of the process make for good (the
    // renderer, shared fonts) is there before the leak check counts.
    void WarmUp()
    {
        static bool warm = false;
        if (warm)
            return;
        warm = true;
        Velk::GUI::CFrameWindow window;
        ASSERT_TRUE(window.Create(nullptr));
        {
            AE::CGUISkinWidget skin;
            skin.GetSkinHost().SetShowMessages(false);
            ASSERT_TRUE(skin.Create(window.GetHandle()));
            const std::string path = Write("<SKIN><VIEW_3D width=\"10\" height=\"10\"/></SKIN>");
            skin.LoadSkin(path.c_str(), 1.0);
            StandIn::PumpMessages();
        }
        window.DestroySystemObject();
        StandIn::PumpMessages();
    }
    std::string Write(const std::string& text)
    {
        const std::string path = folder / "Skin.xml";
        std::ofstream(path) << text;
        return path;
    }
    // Every identifier in use when all is set, as a skin whose other
    // elements refer to them.
    bool Load(const std::string& content, bool all = true)
    {
        const std::string path = Write("<SKIN background_color=\"#202020\">" + content + "</SKIN>");
        if (all) {
            if (!widget->PreParseSkin(path.c_str()))
                return false;
            widget->GetSkinData().GetModel().GetRequiredIdSet().AddIdentifier("*");
        }
        const bool loaded = widget->LoadSkin(path.c_str(), 1.0);
        StandIn::PumpMessages();
        return loaded;
    }
    bool Logged(const std::string& text) const
    {
        for (const auto& [type, message] : widget->GetLastLoadMessages())
            if (type == 0 && message == text)
                return true;
        return false;
    }
    std::string Messages() const
    {
        std::string all;
        for (const auto& [type, text] : widget->GetLastLoadMessages())
            all += std::to_string(type) + " " + text + "\n";
        return all;
    }
    const AE::IAppObjectsDictionary& Objects() { return widget->GetSkinData().GetModel().GetObjectsDictionary(); }
    IParam* Param(const char* id) { return AE::FindTypedObject<IParam>(Objects(), id, false); }
    std::string Text(IParam* param)
    {
        char* text = param->GetValueAsText();
        std::string result = text ? text : "";
        delete[] text;
        return result;
    }
    uint32_t Pixel(int x, int y) { return StandIn::GetWindowPixel(frame.GetHandle(), x, y) & 0xFFFFFF; }

    VelkTest::CTemporaryFolder folder;
    Velk::GUI::CFrameWindow frame;
    std::unique_ptr<AE::CGUISkinWidget> widget;
};

TEST_F(Skin3DElementsTest, NestingAndScriptErrorsAreReportedExactly)
{
    const struct
    {
        const char* content;
        const char* message;
    } cases[] = {
        {"<VIEW_3D width=\"20\" height=\"20\"><VIEW_3D width=\"20\" height=\"20\"/></VIEW_3D>",
         "Cannot instantiate a 3D viewer within another"},
        {"<COLOR_SURFACE_3D/>", "Cannot create 3D Object outside of a 3D Viewer"},
        {"<ROW><GRID_3D/></ROW>", "Cannot create 3D Object outside of a 3D Viewer"},
        {"<XY_CURVES_3D/>", "Cannot create 3D Object outside of a 3D Viewer"},
        {"<GL_OBJECT_3D render_script=\"int a;\"/>", "Cannot create 3D Object outside of a 3D Viewer"},
        {"<VIEW_3D width=\"20\" height=\"20\"><GL_OBJECT_3D render_script=\"int a;\"/></VIEW_3D>",
         "no script engine available, cannot use script."},
        {"<SCRIPT script=\"int b;\"/><VIEW_3D width=\"20\" height=\"20\"><GL_OBJECT_3D/></VIEW_3D>",
         "render_script attribute is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_FALSE(Load(c.content, false));
        EXPECT_TRUE(Logged(c.message)) << Messages();
        widget->UnloadSkin();
    }
    // Without a script engine the object is skipped and the rest is built:
    // the surface after it is still in the view.
    EXPECT_FALSE(Load("<VIEW_3D width=\"20\" height=\"20\"><GL_OBJECT_3D render_script=\"int a;\"/>"
                      "<COLOR_SURFACE_3D id=\"after\"/></VIEW_3D>"));
    EXPECT_EQ(Messages().find("Cannot create"), std::string::npos) << Messages();
}

TEST_F(Skin3DElementsTest, TheViewPublishesItsViewpointInDegreesWithinItsRanges)
{
    ASSERT_TRUE(Load("<VIEW_3D id=\"view\" width=\"120\" height=\"90\" transform.rx=\"90\" z_ratio=\"0.5\"/>"))
        << Messages();
    const struct
    {
        const char* id;
        double min, max, value;
    } rows[] = {
        {"view.x_ratio", 0, 1, 1},          {"view.z_ratio", 0, 1, 0.5},
        {"view.transform.rx", -180, 180, 90}, {"view.transform.ry", -180, 180, 0},
        {"view.transform.tx", -10, 10, 0},  {"view.transform.ty", -10, 10, 0},
        {"view.transform.tz", -20, 0, -2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        IParam* param = Param(row.id);
        ASSERT_NE(param, nullptr);
        EXPECT_NEAR(param->GetValue(), row.value, 1e-4);
        EXPECT_EQ(param->GetInfo().GetMin(), row.min);
        EXPECT_EQ(param->GetInfo().GetMax(), row.max);
        EXPECT_NEAR(param->GetInfo().GetDefault(), row.value, 1e-4);
    }
    // A new rotation is heard by whoever follows the parameter.
    IParam* rx = Param("view.transform.rx");
    int heard = 0;
    struct CCount : Velk::Core::ICommand
    {
        int* n;
        explicit CCount(int* n) : n(n) {}
        void Execute() override { ++*n; }
    } count(&heard);
    rx->GetValueChangedEventProvider().AddListener(&count);
    rx->SetValue(45);
    EXPECT_NEAR(rx->GetValue(), 45, 1e-4);
    EXPECT_GE(heard, 1);
    rx->GetValueChangedEventProvider().RemoveListener(&count);

    // A drag on the view is a capture of the viewpoint rows for its length.
    IParam* ry = Param("view.transform.ry");
    const double before = ry->GetValue();
    StandIn::MouseMoveTo(frame.GetHandle(), 40, 40);
    StandIn::MouseDown();
    StandIn::PumpMessages();
    StandIn::MouseMoveTo(frame.GetHandle(), 80, 45);
    StandIn::PumpMessages();
    EXPECT_TRUE(ry->IsCaptured());
    EXPECT_TRUE(Param("view.transform.tz")->IsCaptured());
    EXPECT_FALSE(Param("view.x_ratio")->IsCaptured());
    StandIn::MouseUp();
    StandIn::PumpMessages();
    EXPECT_FALSE(ry->IsCaptured());
    EXPECT_NE(ry->GetValue(), before) << "the drag turned the view";

    // The renderer's own texts, once the view has its context.
    for (const char* id : {"view.vendor", "view.renderer", "view.version"}) {
        auto* text = AE::FindTypedObject<IConstString>(Objects(), id, false);
        ASSERT_NE(text, nullptr) << id;
        EXPECT_STRNE(text->GetValue(), "") << id;
    }
    EXPECT_NE(std::string(AE::FindTypedObject<IConstString>(Objects(), "view.version", false)->GetValue()).find("Mesa"),
              std::string::npos);
}

TEST_F(Skin3DElementsTest, APersistentViewpointIsRequiredAndKeptWithoutBeingReferred)
{
    const char* transforms[] = {"view.transform.tx", "view.transform.ty", "view.transform.tz",
                                "view.transform.rx", "view.transform.ry", "view.transform.rz"};
    for (const bool persistent : {true, false}) {
        SCOPED_TRACE(persistent);
        ASSERT_TRUE(Load(std::string("<VIEW_3D id=\"view\" width=\"50\" height=\"50\" persistent_viewpoint=\"") +
                             (persistent ? "true" : "false") + "\"/>",
                         false))
            << Messages();
        const auto& kept = widget->GetSkinData().GetModel().GetPersistentObjects();
        for (const char* id : transforms) {
            EXPECT_EQ(Param(id) != nullptr, persistent) << id;
            EXPECT_EQ(kept.GetObject(id) != nullptr, persistent) << id;
        }
        EXPECT_EQ(kept.GetObject("view.x_ratio"), nullptr);
        widget->UnloadSkin();
    }
}

TEST_F(Skin3DElementsTest, ObjectsPublishOpacityVisibilityAndTheSurfaceItsDrawStyle)
{
    ASSERT_TRUE(Load("<FORMULA_SURFACE id=\"hill\" formula=\"x*y\"/><CURVE id=\"c\"/><VIEW_3D width=\"50\" height=\"50\">"
                     "<COLOR_SURFACE_3D id=\"solid\" surface_id=\"hill\" opacity=\"0.25\" visible=\"0\"/>"
                     "<COLOR_SURFACE_3D id=\"wire\" surface_id=\"hill\" draw_style=\"wireframe\"/>"
                     "<COLOR_SURFACE_3D id=\"dots\" surface_id=\"hill\" draw_style=\"points\"/>"
                     "<XY_CURVES_3D id=\"curves\" x_curve_id=\"c\" y_curve_id=\"c\"/>"
                     "<XY_CURVES_3D id=\"few\" x_curve_id=\"c\" y_curve_id=\"c\" positions_count=\"64\"/></VIEW_3D>"))
        << Messages();
    EXPECT_NEAR(Param("solid.opacity")->GetValue(), 0.25, 1e-6);
    EXPECT_EQ(Param("solid.visible")->GetValue(), 0);
    EXPECT_EQ(Text(Param("solid.visible")), "false");
    EXPECT_EQ(Param("wire.visible")->GetValue(), 1);
    const struct
    {
        const char* id;
        double value;
        const char* text;
    } styles[] = {{"solid.draw_style", 2, "solid"}, {"wire.draw_style", 1, "wireframe"}, {"dots.draw_style", 0, ""}};
    for (const auto& style : styles) {
        IParam* param = Param(style.id);
        ASSERT_NE(param, nullptr) << style.id;
        EXPECT_EQ(param->GetValue(), style.value) << style.id;
        EXPECT_EQ(param->GetInfo().GetMin(), 1);
        EXPECT_EQ(param->GetInfo().GetMax(), 2);
        if (*style.text) {
            EXPECT_EQ(Text(param), style.text);
        }
    }
    Param("dots.draw_style")->SetValue(1);
    EXPECT_EQ(Param("dots.draw_style")->GetValue(), 1);

    for (const auto& [id, count] : {std::pair{"curves.positions_count", 1024.0}, {"few.positions_count", 64.0}}) {
        IParam* param = Param(id);
        ASSERT_NE(param, nullptr) << id;
        EXPECT_EQ(param->GetValue(), count);
        EXPECT_EQ(param->GetInfo().GetMax(), 2147483647.0);
    }
    EXPECT_NE(Param("curves.opacity"), nullptr);
}

// The builder hands the opacity on as the skin wrote it; limiting it is the
// object's business.
TEST_F(Skin3DElementsTest, TheOpacityIsPassedOnUnlimited)
{
    struct CRecorder : Velk::GUI::OpenGL::I3DObject
    {
        void SetVisible(bool v) override { visible = v; }
        bool IsVisible() const override { return visible; }
        void SetAlpha(float a) override { alpha = a; }
        float GetAlpha() const override { return alpha; }
        void SetPosition(const Velk::GUI::OpenGL::C3DPoint& p) override { position = p; }
        void Draw() override {}
        bool AddChild(I3DObject*, I3DObject*) override { return false; }
        Velk::Core::IEventProvider* GetChangedEvent() override { return nullptr; }
        bool visible = false;
        float alpha = -1;
        Velk::GUI::OpenGL::C3DPoint position;
    };
    const struct
    {
        const char* opacity;
        const char* visible;
        float alpha;
        bool shown;
    } cases[] = {{"1.5", "true", 1.5f, true}, {nullptr, "false", 1.0f, false}, {"-3", nullptr, -3.0f, true},
                 {"1e300", "0", 3.4028235e38f, false}};
    for (const auto& c : cases) {
        CRecorder object;
        Velk::Containers::CNamedAttributes attributes;
        if (c.opacity)
            attributes.SetValue("opacity", c.opacity);
        if (c.visible)
            attributes.SetValue("visible", c.visible);
        attributes.SetValue("y_position", "0.5");
        EXPECT_TRUE(widget->GetLoader().GetElementsHandler().Apply3DObjectAttributes(object, attributes));
        EXPECT_EQ(object.alpha, c.alpha);
        EXPECT_EQ(object.visible, c.shown);
        EXPECT_EQ(object.position.y, 0.5f);
        EXPECT_EQ(object.position.z, 0.0f);
    }
}

TEST_F(Skin3DElementsTest, TheViewDrawsItsSurfaceAndScriptedObjectsWhereTheyAre)
{
    ASSERT_TRUE(Load("<SCRIPT script=\"int unused;\"/><FORMULA_SURFACE id=\"flat\" formula=\"0*x*y\"/>"
                     "<VIEW_3D id=\"view\" width=\"200\" height=\"200\">"
                     "<GL_OBJECT_3D id=\"left\" x_position=\"-0.6\" render_script=\"" +
                     Quad("0", "0", "1") +
                     "\"><GL_OBJECT_3D id=\"nested\" y_position=\"0.55\" render_script=\"" + Quad("1", "1", "0") +
                     "\"/></GL_OBJECT_3D>"
                     "<COLOR_SURFACE_3D surface_id=\"flat\" low_color=\"#FF0000\" high_color=\"#FF0000\" "
                     "x_position=\"0.1\" y_position=\"-0.5\"/></VIEW_3D>"))
        << Messages();
    if (const char* out = std::getenv("VELK_TEST_PNG"))
        StandIn::CaptureWindow(frame.GetHandle(), out);
    EXPECT_TRUE(Near(Pixel(60, 110), 0x0000FF)) << std::hex << Pixel(60, 110);
    EXPECT_TRUE(Near(Pixel(60, 40), 0xFFFF00)) << std::hex << Pixel(60, 40) << ": the nested object moves with its parent";
    EXPECT_FALSE(Near(Pixel(150, 100), 0x000000, 30)) << std::hex << Pixel(150, 100) << ": the surface";
    EXPECT_TRUE(Near(Pixel(100, 190), 0x000000)) << std::hex << Pixel(100, 190);

    // Hidden through its published row, the object and what it holds go.
    Param("left.visible")->SetValue(0);
    StandIn::PumpMessages();
    EXPECT_TRUE(Near(Pixel(60, 110), 0x000000)) << std::hex << Pixel(60, 110);
    EXPECT_TRUE(Near(Pixel(60, 40), 0x000000)) << std::hex << Pixel(60, 40);
    auto* invalidate =
        AE::FindTypedObject<Velk::DataModel::Objects::IConstAction>(Objects(), "nested.Invalidate", false);
    ASSERT_NE(invalidate, nullptr);
    invalidate->Execute();
}

// Siblings in one place draw in document order: the last one is seen.
TEST_F(Skin3DElementsTest, SiblingsDrawInDocumentOrder)
{
    ASSERT_TRUE(Load("<SCRIPT script=\"int unused;\"/><VIEW_3D width=\"100\" height=\"100\">"
                     "<GL_OBJECT_3D render_script=\"" + Quad("1", "0", "0") + "\"/>"
                     "<GL_OBJECT_3D render_script=\"" + Quad("0", "1", "0") + "\"/>"
                     "<GL_OBJECT_3D render_script=\"" + Quad("0", "0", "1") + "\"/></VIEW_3D>"))
        << Messages();
    EXPECT_TRUE(Near(Pixel(50, 50), 0x0000FF)) << std::hex << Pixel(50, 50);
}

TEST_F(Skin3DElementsTest, RenderScriptsRunWithoutSystemAccessEvenWhenTheApplicationAllowsIt)
{
    SetDefaultScriptSystemAccess(true);
    const std::string drawn = folder / "drawn";
    const std::string acted = folder / "acted";
    ASSERT_TRUE(Load("<SCRIPT script=\"int unused;\"/><ACTION id=\"shell\" type=\"Script\" script=\"system(&quot;touch " +
                     acted + "&quot;);\"/><VIEW_3D width=\"100\" height=\"100\"><GL_OBJECT_3D render_script=\"" +
                     Quad("0", "1", "0") + " system(&quot;touch " + drawn + "&quot;);\"/></VIEW_3D>"))
        << Messages();
    EXPECT_TRUE(Near(Pixel(50, 50), 0x00FF00)) << std::hex << Pixel(50, 50) << ": the script ran";
    EXPECT_FALSE(std::filesystem::exists(drawn));
    // The engine's other scripts keep what the application allowed.
    auto* shell = AE::FindTypedObject<Velk::DataModel::Objects::IConstAction>(Objects(), "shell", false);
    ASSERT_NE(shell, nullptr);
    shell->Execute();
    EXPECT_TRUE(std::filesystem::exists(acted));
}

} // namespace
