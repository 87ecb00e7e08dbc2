// 3D objects and their viewer: alpha, visibility and position with the
// changes they tell, children in order and owned, changes relayed to the
// viewer unless hidden, and a tree of objects rendered through the stand-in's
// OpenGL and found again in a picture of the window.
#include "gui/opengl/C3DCompositeObject.h"
#include "gui/opengl/CGUI3DObjectViewer.h"
#include "tests/gui/GLTestSupport.h"
#include "tests/gui/TestWidgets.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Velk::GUI::OpenGL;
using Velk::Core::C2DSize;
using Velk::Test::NearColor;
namespace StandIn = Velk::Platform::Test;

namespace {

using CCounter = Velk::Test::CCountingCommand;

// A square in the z = 0 plane, in its colour at the object's alpha; it
// writes its name to a log when drawn and counts its destruction.
class CSquare : public C3DObjectBase
{
public:
    CSquare(std::string name, float r, float g, float b, float half, std::vector<std::string>* log = nullptr,
            int* deleted = nullptr)
        : m_name(std::move(name)), m_color{r, g, b}, m_half(half), m_log(log), m_deleted(deleted)
    {
    }
    ~CSquare() override
    {
        if (m_deleted)
            ++*m_deleted;
    }

protected:
    void DrawObject() override
    {
        if (m_log)
            m_log->push_back(m_name);
        glColor4f(m_color[0], m_color[1], m_color[2], GetAlpha());
        glBegin(GL_QUADS);
        glVertex3f(-m_half, -m_half, 0);
        glVertex3f(m_half, -m_half, 0);
        glVertex3f(m_half, m_half, 0);
        glVertex3f(-m_half, m_half, 0);
        glEnd();
    }

private:
    std::string m_name;
    float m_color[3];
    float m_half;
    std::vector<std::string>* m_log;
    int* m_deleted;
};

CSquare* Square(const char* name, std::vector<std::string>* log, int* deleted = nullptr)
{
    return new CSquare(name, 1, 1, 1, 0.5f, log, deleted);
}

TEST(Object3DTest, SettersTellTheirChanges)
{
    CSquare object("o", 1, 0, 0, 1);
    CCounter told;
    object.GetChangedEvent()->AddListener(&told);

    struct Case
    {
        float alpha;
        float stored;
        int told;
    };
    const Case alphas[] = {{1.5f, 1.0f, 0}, {-2.0f, 0.0f, 1}, {0.25f, 0.25f, 1}, {0.25f, 0.25f, 0}};
    for (const Case& c : alphas) {
        const int before = told.runs;
        object.SetAlpha(c.alpha);
        EXPECT_EQ(object.GetAlpha(), c.stored) << c.alpha;
        EXPECT_EQ(told.runs - before, c.told) << c.alpha;
    }

    told.runs = 0;
    object.SetPosition(C3DPoint{1, 2, 3});
    EXPECT_EQ(told.runs, 2) << "a visible object tells twice";
    EXPECT_EQ(object.GetPosition().z, 3.0f);
    object.SetVisible(false);
    object.SetVisible(false);
    EXPECT_EQ(told.runs, 3) << "hiding tells, once";
    object.SetPosition(C3DPoint{0, 0, 0});
    EXPECT_EQ(told.runs, 4) << "a hidden one once";
    object.SetAlpha(0.75f);
    EXPECT_EQ(object.GetAlpha(), 0.75f);
    EXPECT_EQ(told.runs, 4) << "a hidden object's alpha tells nothing";
    object.SetVisible(true);
    EXPECT_EQ(told.runs, 5);
    object.GetChangedEvent()->RemoveListener(&told);
}

TEST(Object3DTest, ChildrenAreDrawnInOrderAndOwned)
{
    std::vector<std::string> log;
    int deleted = 0;
    {
        C3DCompositeObject root;
        CCounter told;
        root.GetChangedEvent()->AddListener(&told);
        CSquare* a = Square("a", &log, &deleted);
        CSquare* b = Square("b", &log, &deleted);
        CSquare* c = Square("c", &log, &deleted);
        CSquare* d = Square("d", &log, &deleted);
        CSquare stranger("x", 0, 0, 0, 1);
        EXPECT_TRUE(root.AddChild(a, nullptr));
        EXPECT_TRUE(root.AddChild(c, nullptr));
        EXPECT_TRUE(root.AddChild(b, c));
        EXPECT_TRUE(root.AddChild(d, &stranger)) << "a before that is no child appends";
        EXPECT_EQ(told.runs, 4);
        EXPECT_FALSE(root.AddChild(nullptr, nullptr));
        EXPECT_FALSE(root.AddChild(&root, nullptr));
        EXPECT_FALSE(root.AddChild(b, nullptr)) << "a child is held once";
        EXPECT_EQ(told.runs, 4);

        CSquare* b1 = Square("b1", &log, &deleted);
        CSquare* b2 = Square("b2", &log, &deleted);
        b->AddChild(b1, nullptr);
        b->AddChild(b2, nullptr);
        root.Draw();
        EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "b1", "b2", "c", "d"}));

        // A hidden object hides its subtree.
        log.clear();
        b->SetVisible(false);
        c->SetVisible(false);
        c->SetVisible(true);
        b1->SetVisible(false);
        root.Draw();
        EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "d"}));
        root.GetChangedEvent()->RemoveListener(&told);
    }
    EXPECT_EQ(deleted, 6) << "the root destroyed the whole tree";
}

TEST(Object3DTest, ChangesClimbTheTreeUnlessHidden)
{
    C3DCompositeObject root;
    auto* group = new C3DCompositeObject;
    auto* leaf = new CSquare("leaf", 1, 1, 1, 1);
    root.AddChild(group, nullptr);
    group->AddChild(leaf, nullptr);
    CCounter told;
    root.GetChangedEvent()->AddListener(&told);

    leaf->SetAlpha(0.5f);
    EXPECT_EQ(told.runs, 1);
    group->SetVisible(false);
    EXPECT_EQ(told.runs, 2) << "hiding tells the parent";
    leaf->SetAlpha(0.2f);
    leaf->SetVisible(false);
    EXPECT_EQ(told.runs, 2) << "nothing gets out of a hidden subtree";
    group->SetVisible(true);
    leaf->SetPosition(C3DPoint{1, 0, 0}); // hidden leaf: told once, relayed once
    EXPECT_EQ(told.runs, 4);
    root.GetChangedEvent()->RemoveListener(&told);
}

class Object3DViewerTest : public Velk::Test::GLTest
{
};

// Red at (-1, 0), green at (1, 0.5) with a blue child one unit below it,
// seen from 5 units away: 36.2 pixels a unit around the centre (100, 75).
TEST_F(Object3DViewerTest, TheTreeRendersThroughOpenGLIntoTheWindow)
{
    auto* root = new C3DCompositeObject;
    auto* red = new CSquare("red", 1, 0, 0, 0.5f);
    auto* green = new CSquare("green", 0, 1, 0, 0.4f);
    auto* blue = new CSquare("blue", 0, 0, 1, 0.4f);
    red->SetPosition(C3DPoint{-1, 0, 0});
    green->SetPosition(C3DPoint{1, 0.5f, 0});
    blue->SetPosition(C3DPoint{0, -1, 0});
    root->AddChild(red, nullptr);
    root->AddChild(green, nullptr);
    green->AddChild(blue, nullptr);

    CGUI3DObjectViewer viewer(root);
    Velk::GUI::CFrameWindow frame;
    ASSERT_TRUE(Show(viewer, C2DSize(200, 150), frame));
    viewer.SetTranslationZ(-5.0f);
    ASSERT_TRUE(StandIn::CaptureWindow(frame.GetHandle(), OutputPath("tree.png").c_str()));
    HWND window = viewer.GetHandle();
    EXPECT_EQ(StandIn::GetWindowPixel(window, 3, 3), 0xFF000000u);
    EXPECT_EQ(StandIn::GetWindowPixel(window, 100, 75), 0xFF000000u) << "between the squares";
    EXPECT_EQ(StandIn::GetWindowPixel(window, 67, 70), 0xFFFF0000u);
    EXPECT_EQ(StandIn::GetWindowPixel(window, 139, 52), 0xFF00FF00u);
    EXPECT_EQ(StandIn::GetWindowPixel(window, 139, 88), 0xFF0000FFu);
    EXPECT_EQ(StandIn::GetWindowPixel(window, 67, 96), 0xFF000000u) << "below the red square";

    // Changes repaint the viewer: a hidden subtree goes, alpha blends over
    // the black background.
    green->SetVisible(false);
    red->SetAlpha(0.5f);
    ASSERT_TRUE(StandIn::CaptureWindow(frame.GetHandle(), OutputPath("changed.png").c_str()));
    EXPECT_EQ(StandIn::GetWindowPixel(window, 139, 52), 0xFF000000u);
    EXPECT_EQ(StandIn::GetWindowPixel(window, 139, 88), 0xFF000000u);
    EXPECT_TRUE(NearColor(StandIn::GetWindowPixel(window, 67, 70), 0xFF800000u, 1))
        << std::hex << StandIn::GetWindowPixel(window, 67, 70);

    // A hidden root leaves the cleared background.
    root->SetVisible(false);
    EXPECT_EQ(StandIn::GetWindowPixel(window, 67, 70), 0xFF000000u);
}

TEST_F(Object3DViewerTest, OnlyVisibleChangesInvalidateTheViewer)
{
    auto* root = new C3DCompositeObject;
    auto* shown = new CSquare("shown", 1, 1, 1, 1);
    auto* hidden = new C3DCompositeObject;
    auto* inside = new CSquare("inside", 1, 1, 1, 1);
    root->AddChild(shown, nullptr);
    root->AddChild(hidden, nullptr);
    hidden->AddChild(inside, nullptr);
    hidden->SetVisible(false);
    CGUI3DObjectViewer viewer(root);
    Velk::GUI::CFrameWindow frame;
    ASSERT_TRUE(Show(viewer, C2DSize(80, 60), frame));
    EXPECT_EQ(viewer.GetRoot(), root);
    RECT update{};
    ASSERT_FALSE(GetUpdateRect(viewer.GetHandle(), &update, FALSE));
    inside->SetPosition(C3DPoint{1, 1, 1});
    EXPECT_FALSE(GetUpdateRect(viewer.GetHandle(), &update, FALSE));
    shown->SetAlpha(0.5f);
    EXPECT_TRUE(GetUpdateRect(viewer.GetHandle(), &update, FALSE));
    EXPECT_EQ(update.right, 80);
}

} // namespace
