#pragma once

// The OpenGL view whose scene is a tree of 3D objects under one root; any
// change in the visible tree repaints it.
#include "core/events/TCommand.h"
#include "gui/opengl/COpenGLWidget.h"
#include "gui/opengl/I3DObject.h"

namespace Velk::GUI::OpenGL {

class CGUI3DObjectViewer : public COpenGLWidget
{
public:
    // Takes ownership of root.
    explicit CGUI3DObjectViewer(I3DObject* root);
    ~CGUI3DObjectViewer() override;

    I3DObject* GetRoot() const { return m_root; }

protected:
    void DrawScene() override;

private:
    void Repaint() { InvalidateAll(); }

    I3DObject* m_root;
    Velk::Core::TCommand<CGUI3DObjectViewer> m_repaintCommand;
};

} // namespace Velk::GUI::OpenGL
