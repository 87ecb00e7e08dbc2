#pragma once

// The OpenGL immediate-mode calls that the model's 3D objects make, behind
// one small interface per thread, so that a test can record what an object
// asks of OpenGL while the calls still reach the context.
namespace Velk::DataModel::GUIWidgets {

class IGLImmediate
{
public:
    virtual void PolygonMode(unsigned face, unsigned mode) = 0;
    virtual void Begin(unsigned mode) = 0;
    virtual void End() = 0;
    virtual void Color4d(double r, double g, double b, double a) = 0;
    virtual void Vertex3d(double x, double y, double z) = 0;
    virtual void Vertex3f(float x, float y, float z) = 0;
    virtual ~IGLImmediate() = default;
};

// The calls of the current thread: straight to OpenGL unless replaced.
IGLImmediate& GLImmediate();
// Replaces the current thread's calls (null goes back to OpenGL) and
// returns the previous ones (null for OpenGL).
IGLImmediate* SetGLImmediate(IGLImmediate* calls);
// Straight to OpenGL, for a replacement that passes the calls on.
IGLImmediate& DirectGLImmediate();

} // namespace Velk::DataModel::GUIWidgets
