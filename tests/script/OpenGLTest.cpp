// The OpenGL library, drawing into an offscreen Mesa context made here.

#include "ScriptTestSupport.h"

#include "script/engine/ASCallingConvention.h"

#include <GL/gl.h>
#include <GL/osmesa.h>

#include <array>
#include <vector>

using namespace ScriptTest;

namespace {

class OpenGLTest : public CEngineFixture
{
protected:
    void SetUp() override
    {
        CEngineFixture::SetUp();
        ASSERT_TRUE(engine.RequireLibrary("OpenGL"));
        m_context = OSMesaCreateContextExt(OSMESA_RGBA, 16, 0, 0, nullptr);
        ASSERT_NE(m_context, nullptr);
        m_pixels.assign(size_t(kSize) * kSize * 4, 0);
        ASSERT_TRUE(OSMesaMakeCurrent(m_context, m_pixels.data(), GL_UNSIGNED_BYTE, kSize, kSize));
    }
    void TearDown() override
    {
        if (m_context) {
            OSMesaMakeCurrent(nullptr, nullptr, 0, 0, 0);
            OSMesaDestroyContext(m_context);
        }
    }

    std::array<uint8_t, 4> Pixel(int x, int y) const
    {
        const size_t at = (size_t(y) * kSize + size_t(x)) * 4;
        return {m_pixels[at], m_pixels[at + 1], m_pixels[at + 2], m_pixels[at + 3]};
    }

    static constexpr int kSize = 16;
    OSMesaContext m_context = nullptr;
    std::vector<uint8_t> m_pixels;
};

TEST_F(OpenGLTest, ConstantsHoldTheirValues)
{
    EXPECT_EQ(Eval<int>("return int(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);"), 0x4100);
    EXPECT_EQ(Eval<int>("return int(GL_LOGIC_OP);"), 0x0BF1);
    EXPECT_EQ(Eval<int>("return int(GL_TEXTURE_COMPONENTS);"), 0x1003);
    EXPECT_EQ(Eval<int>("return int(GL_VERSION_1_1 + GL_EXT_bgra);"), 2);
    EXPECT_EQ(Eval<int>("return int(GL_BGRA_EXT);"), 0x80E1);
    EXPECT_EQ(Eval<int>("return int(GL_ALL_ATTRIB_BITS);"), 0x000FFFFF);
    EXPECT_EQ(Eval<int>("return int(GL_CLIENT_ALL_ATTRIB_BITS);"), -1);
    EXPECT_FALSE(Exec("GL_TRIANGLES = 2;"));
}

TEST_F(OpenGLTest, ScriptsDrawIntoTheCurrentContext)
{
    EXPECT_TRUE(Exec("glViewport(0, 0, 16, 16); glClearColor(0, 0, 1, 1);"
                     " glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);"
                     " glMatrixMode(GL_PROJECTION); glLoadIdentity(); glOrtho(0, 16, 0, 16, -1, 1);"
                     " glMatrixMode(GL_MODELVIEW); glLoadIdentity();"
                     " glColor3f(1, 0, 0); glBegin(GL_QUADS);"
                     " glVertex2i(0, 0); glVertex2i(8, 0); glVertex2i(8, 16); glVertex2i(0, 16); glEnd(); glFinish();"))
        << log.All();
    EXPECT_EQ(Pixel(2, 5), (std::array<uint8_t, 4> {255, 0, 0, 255}));
    EXPECT_EQ(Pixel(12, 5), (std::array<uint8_t, 4> {0, 0, 255, 255}));
    EXPECT_EQ(Eval<int>("return int(glGetError());"), 0);
    EXPECT_EQ(Eval<bool>("glEnable(GL_LIGHTING); return glIsEnabled(GL_LIGHTING) == GL_TRUE;"), true);
}

TEST_F(OpenGLTest, ArraysReachOpenGLInOrderAndAreChecked)
{
    EXPECT_TRUE(Exec("array<GLfloat> p = {0, 0, 1, 0}; glLightfv(GL_LIGHT0, GL_POSITION, p);"
                     " array<GLfloat> d = {0.25, 0.5, 0.75, 1}; glMaterialfv(GL_FRONT, GL_DIFFUSE, d);"
                     " array<GLint> c = {45}; glLightiv(GL_LIGHT0, GL_SPOT_CUTOFF, c);"));
    GLfloat position[4] = {};
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_EQ(std::vector<float>(position, position + 4), (std::vector<float> {0, 0, 1, 0}));
    GLfloat diffuse[4] = {};
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    EXPECT_EQ(std::vector<float>(diffuse, diffuse + 4), (std::vector<float> {0.25f, 0.5f, 0.75f, 1}));
    GLfloat cutoff = 0;
    glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &cutoff);
    EXPECT_EQ(cutoff, 45.0f);

    // Too short for what the parameter needs: nothing reaches OpenGL.
    for (const char* code : {"array<GLfloat> p = {7}; glLightfv(GL_LIGHT0, GL_POSITION, p);",
                             "array<GLint> p; glMaterialiv(GL_FRONT, GL_SHININESS, p);",
                             "array<GLfloat> p = {1, 2}; glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, p);"}) {
        log.Clear();
        EXPECT_FALSE(Exec(code)) << code;
        EXPECT_TRUE(log.Contains("Exception: Too few values for this OpenGL parameter")) << log.All();
    }
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_EQ(position[2], 1.0f);
}

TEST(OpenGLPortability, WithoutNativeCallsOnlyTheConstantsExist)
{
    Velk::AngelScriptEngine::ForceGenericCalls(true);
    CRecordingLog log;
    {
        Velk::AngelScriptEngine::CASEngine engine(&log);
        ASSERT_TRUE(engine.Init(nullptr, true, false));
        ASSERT_TRUE(engine.RequireLibrary("OpenGL"));
        int value = 0;
        EXPECT_TRUE(engine.EvaluateScript("return int(GL_TRIANGLES);", &value, AngelScript::asTYPEID_INT32, nullptr));
        EXPECT_EQ(value, GL_TRIANGLES);
        EXPECT_FALSE(engine.ExecuteScript("glBegin(GL_TRIANGLES);", nullptr));
        EXPECT_TRUE(log.Contains("No matching symbol 'glBegin'")) << log.All();
    }
    Velk::AngelScriptEngine::ForceGenericCalls(false);
}

} // namespace

namespace {

// Calls whose cost a script made unbounded in one call (lists calling lists
// a thousand times each, a mesh of two billion squared points) or that read
// memory no script can give (the vertex arrays) are refused; a list and a
// mesh of honest sizes still draw.
TEST_F(OpenGLTest, CallsOfUnboundedCostAreRefused)
{
    const struct
    {
        const char* code;
        const char* message;
    } cases[] = {
        {"uint l = glGenLists(2); glNewList(l, GL_COMPILE); glEndList(); glNewList(l + 1, GL_COMPILE);"
         " for (int i = 0; i < 1000; i++) glCallList(l); glEndList();",
         "A display list cannot call another list"},
        {"glEnable(GL_MAP2_VERTEX_3); glMapGrid2f(1000, 0, 1, 1000, 0, 1);"
         " glEvalMesh2(GL_POINT, 0, 2000000000, 0, 2000000000);",
         "Evaluation mesh too large"},
        {"glEvalMesh1(GL_LINE, -2000000000, 2000000000);", "Evaluation mesh too large"},
        {"glEnableClientState(GL_VERTEX_ARRAY); glDrawArrays(GL_TRIANGLES, 0, 3000000);",
         "OpenGL vertex arrays are not available to scripts"},
        {"glEnableClientState(GL_COLOR_ARRAY); glArrayElement(7);",
         "OpenGL vertex arrays are not available to scripts"},
    };
    for (const auto& c : cases) {
        log.Clear();
        EXPECT_FALSE(Exec(c.code)) << c.code;
        EXPECT_TRUE(log.Contains(c.message)) << c.code << "\n" << log.All();
        Exec("glDisableClientState(GL_VERTEX_ARRAY); glDisableClientState(GL_COLOR_ARRAY);"
             " glDisable(GL_MAP2_VERTEX_3); glEndList();");
    }
    log.Clear();
    EXPECT_TRUE(Exec("uint l = glGenLists(1); glNewList(l, GL_COMPILE); glClearColor(0, 0, 1, 1);"
                     " glClear(GL_COLOR_BUFFER_BIT); glEndList(); glCallList(l); glEvalMesh2(GL_FILL, 0, 10, 0, 10);"
                     " glFinish();"))
        << log.All();
    EXPECT_EQ(Pixel(3, 3), (std::array<uint8_t, 4> {0, 0, 255, 255}));
}

} // namespace
