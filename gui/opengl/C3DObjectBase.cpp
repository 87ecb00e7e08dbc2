#include "gui/opengl/C3DObjectBase.h"

#include <GL/gl.h>

#include <algorithm>

namespace Velk::GUI::OpenGL {

C3DObjectBase::C3DObjectBase() : m_redrawCommand(this, &C3DObjectBase::RelayChildChange) {}

C3DObjectBase::~C3DObjectBase()
{
    for (I3DObject* child : m_children) {
        child->GetChangedEvent()->RemoveListener(&m_redrawCommand);
        delete child;
    }
}

void C3DObjectBase::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    m_changed.Notify();
}

void C3DObjectBase::SetAlpha(float alpha)
{
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    if (m_visible)
        m_changed.Notify();
}

void C3DObjectBase::SetPosition(const C3DPoint& position)
{
    m_position = position;
    if (m_visible)
        m_changed.Notify();
    m_changed.Notify();
}

void C3DObjectBase::Draw()
{
    glPushMatrix();
    glTranslatef(m_position.x, m_position.y, m_position.z);
    DrawObject();
    for (I3DObject* child : m_children)
        if (child->IsVisible())
            child->Draw();
    glPopMatrix();
}

bool C3DObjectBase::AddChild(I3DObject* child, I3DObject* before)
{
    if (!child || child == this || std::find(m_children.begin(), m_children.end(), child) != m_children.end())
        return false;
    auto at = before ? std::find(m_children.begin(), m_children.end(), before) : m_children.end();
    m_children.insert(at, child);
    child->GetChangedEvent()->AddListener(&m_redrawCommand);
    m_changed.Notify();
    return true;
}

void C3DObjectBase::RelayChildChange()
{
    if (m_visible)
        m_changed.Notify();
}

} // namespace Velk::GUI::OpenGL
