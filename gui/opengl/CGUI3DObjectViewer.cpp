#include "gui/opengl/CGUI3DObjectViewer.h"

#include "core/events/IEventProvider.h"

namespace Velk::GUI::OpenGL {

CGUI3DObjectViewer::CGUI3DObjectViewer(I3DObject* root)
    : m_root(root), m_repaintCommand(this, &CGUI3DObjectViewer::Repaint)
{
    if (m_root)
        m_root->GetChangedEvent()->AddListener(&m_repaintCommand);
}

CGUI3DObjectViewer::~CGUI3DObjectViewer()
{
    if (m_root) {
        m_root->GetChangedEvent()->RemoveListener(&m_repaintCommand);
        delete m_root;
        m_root = nullptr;
    }
}

void CGUI3DObjectViewer::DrawScene()
{
    if (m_root && m_root->IsVisible())
        m_root->Draw();
}

} // namespace Velk::GUI::OpenGL
