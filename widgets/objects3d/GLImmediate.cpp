#include "widgets/objects3d/GLImmediate.h"

#include <GL/gl.h>

namespace Velk::DataModel::GUIWidgets {

namespace {

class CDirectGL final : public IGLImmediate
{
public:
    void PolygonMode(unsigned face, unsigned mode) override { glPolygonMode(GLenum(face), GLenum(mode)); }
    void Begin(unsigned mode) override { glBegin(GLenum(mode)); }
    void End() override { glEnd(); }
    void Color4d(double r, double g, double b, double a) override { glColor4d(r, g, b, a); }
    void Vertex3d(double x, double y, double z) override { glVertex3d(x, y, z); }
    void Vertex3f(float x, float y, float z) override { glVertex3f(x, y, z); }
};

CDirectGL g_direct;
thread_local IGLImmediate* t_calls = nullptr;

} // namespace

IGLImmediate& GLImmediate()
{
    return t_calls ? *t_calls : g_direct;
}

IGLImmediate* SetGLImmediate(IGLImmediate* calls)
{
    IGLImmediate* previous = t_calls;
    t_calls = calls;
    return previous;
}

IGLImmediate& DirectGLImmediate()
{
    return g_direct;
}

} // namespace Velk::DataModel::GUIWidgets
