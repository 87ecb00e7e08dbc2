#pragma once

// The base of 3D objects: position, visibility, alpha, owned children drawn
// after the object in list order, and the relay of changes up to the viewer.
#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "gui/opengl/I3DObject.h"

#include <list>

namespace Velk::GUI::OpenGL {

class C3DObjectBase : public virtual I3DObject
{
public:
    C3DObjectBase();
    ~C3DObjectBase() override;
    C3DObjectBase(const C3DObjectBase&) = delete;
    C3DObjectBase& operator=(const C3DObjectBase&) = delete;

    void SetVisible(bool visible) override;
    bool IsVisible() const override { return m_visible; }
    void SetAlpha(float alpha) override;
    float GetAlpha() const override { return m_alpha; }
    void SetPosition(const C3DPoint& position) override;
    void Draw() override;
    bool AddChild(I3DObject* child, I3DObject* before) override;
    Velk::Core::IEventProvider* GetChangedEvent() override { return &m_changed; }

    const C3DPoint& GetPosition() const { return m_position; }

protected:
    // The object's own drawing, in its local coordinates (origin at its position).
    virtual void DrawObject() = 0;
    // Tells the change event while the object is visible: what a child's
    // change (or a model value a derived object watches) runs.
    void RelayChildChange();

    // Registered with every child's change event; derived objects register
    // it with the model events they draw from.
    Velk::Core::TCommand<C3DObjectBase> m_redrawCommand;

private:
    float m_alpha = 1.0f;
    bool m_visible = true;
    C3DPoint m_position;
    Velk::Core::CEventProvider m_changed;
    std::list<I3DObject*> m_children;
};

} // namespace Velk::GUI::OpenGL
