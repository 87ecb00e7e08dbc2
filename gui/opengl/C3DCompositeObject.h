#pragma once

// A group: draws nothing itself, its children carry the content (the root
// of a skin's 3D viewer).
#include "gui/opengl/C3DObjectBase.h"

namespace Velk::GUI::OpenGL {

class C3DCompositeObject : public C3DObjectBase
{
protected:
    void DrawObject() override {}
};

} // namespace Velk::GUI::OpenGL
