#include "appengine/skinui/SkinUIControlBinding.h"

#include "datamodel/links/CaptureLinkTypes.h"
#include "widgets/controls/CActionControl.h"
#include "widgets/controls/CFunctionViewers.h"
#include "widgets/controls/CParamControl.h"
#include "widgets/controls/CParamTextControl.h"
#include "widgets/controls/CStringControl.h"

namespace Velk::AppEngine {

using H = CSkinUIElementsHandler;
namespace Controls = Velk::DataModel::Controls;
namespace Objects = Velk::DataModel::Objects;

void H::BindParam(const char* name, Controls::CParamControl& control, const Attributes& attributes, const char* prefix)
{
    ConnectByRef<Objects::ICaptureParamObject>(name, control, attributes, prefix);
}

void H::BindConstParam(const char* name, Controls::CParamViewer& control, const Attributes& attributes,
                       const char* prefix)
{
    ConnectByRef<Objects::IConstCaptureParamObject>(name, control, attributes, prefix);
}

void H::BindParamViewer(const char* name, Controls::CParamTextViewer& control, const Attributes& attributes,
                        const char* prefix)
{
    ConnectByRef<Objects::IConstCaptureParamObject>(name, control, attributes, prefix);
}

void H::BindParamTextControl(const char* name, Controls::CParamTextControl& control, const Attributes& attributes,
                             const char* prefix)
{
    ConnectByRef<Objects::ICaptureParamObject>(name, control, attributes, prefix);
}

void H::BindString(const char* name, Controls::CStringViewer& control, const Attributes& attributes,
                   const char* prefix)
{
    ConnectByRef<Objects::IConstCaptureStringObject>(name, control, attributes, prefix);
}

void H::BindEditableString(const char* name, Controls::CStringControl& control, const Attributes& attributes,
                           const char* prefix)
{
    ConnectByRef<Objects::ICaptureStringObject>(name, control, attributes, prefix);
}

void H::BindCurve(const char* name, Controls::CCurveViewer& control, const Attributes& attributes, const char* prefix)
{
    ConnectByRef<Objects::IConstCaptureCurveObject>(name, control, attributes, prefix);
}

void H::BindSurface(const char* name, Controls::CSurfaceViewer& control, const Attributes& attributes,
                    const char* prefix)
{
    ConnectByRef<Objects::IConstCaptureSurfaceObject>(name, control, attributes, prefix);
}

void H::BindAction(const char* name, Controls::CActionControl& control, const Attributes& attributes,
                   const char* prefix)
{
    ConnectByRef<Objects::IConstAction>(name, control, attributes, prefix);
}

} // namespace Velk::AppEngine
