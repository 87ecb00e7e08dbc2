#pragma once

// An object of a 3D viewer's scene: drawn with OpenGL relative to its
// parent, with children of its own, a visible flag and an alpha for its own
// drawing; it tells its change event when it needs the view repainted.
namespace Velk::Core {
class IEventProvider;
}

namespace Velk::GUI::OpenGL {

// A position relative to the parent's coordinates.
struct C3DPoint
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

class I3DObject
{
public:
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    // Within [0, 1].
    virtual void SetAlpha(float alpha) = 0;
    virtual float GetAlpha() const = 0;
    virtual void SetPosition(const C3DPoint& position) = 0;
    // The object and its visible children in the current modelview matrix;
    // the caller tests the object's own visible flag.
    virtual void Draw() = 0;
    // Takes ownership of child and puts it before another child (at the end
    // when before is null or no child). False, and nothing owned, for a null
    // child, the object itself or a child it holds already.
    virtual bool AddChild(I3DObject* child, I3DObject* before) = 0;
    // Told when the object, or a visible child, needs a repaint.
    virtual Velk::Core::IEventProvider* GetChangedEvent() = 0;
    virtual ~I3DObject() = default;
};

} // namespace Velk::GUI::OpenGL
