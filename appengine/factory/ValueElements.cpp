// STRING, CURVE, SURFACE and PROPERTY: plain writable values, described by the
// shared readers and published under their identifier.
#include "appengine/factory/CSkinModelFactory.h"

#include "appengine/parser/SkinAttributeReaders.h"
#include "core/attributes/INamedAttributes.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/capture/CCaptureCurve.h"
#include "datamodel/capture/CCaptureCustomProperty.h"
#include "datamodel/capture/CCaptureString.h"
#include "datamodel/capture/CCaptureSurface.h"
#include "datamodel/objects/CParamInfo.h"
#include "math/functions/CConstantFunction.h"

namespace Velk::AppEngine {

using Velk::Containers::IConstNamedAttributes;
using Velk::CoreUtilities::IsNullOrEmpty;
using namespace Velk::DataModel::Objects;

namespace {

// The id of a value element, or null after logging the element's error.
const char* ValueId(CSkinModelFactory& factory, const IConstNamedAttributes& attributes, const char* what)
{
    const char* id = attributes.GetValue("id");
    if (IsNullOrEmpty(id)) {
        factory.Log(0, (std::string("Cannot create ") + what + ", id field is empty.").c_str());
        return nullptr;
    }
    return id;
}

} // namespace

bool CSkinModelFactory::StartString(const IConstNamedAttributes& attributes)
{
    const char* id = ValueId(*this, attributes, "string");
    if (!id)
        return false;
    if (!IsRequired(id))
        return true;
    auto* object = new CCaptureString();
    const bool described = ApplyObjectMetadataAttributes(object->GetWritableInfo(), attributes, nullptr);
    if (const char* text = attributes.GetValue("default"))
        object->GetWritableInfo().SetDefaultValue(text);
    object->SetValue(object->GetInfo().GetDefaultValue());
    GetTargetModel()->AddString(id, object, m_requiredIds, true);
    RegisterPersistenceIds(id, attributes);
    return described;
}

bool CSkinModelFactory::StartCurve(const IConstNamedAttributes& attributes)
{
    const char* id = ValueId(*this, attributes, "curve");
    if (!id)
        return false;
    if (!IsRequired(id))
        return true;
    auto* object = new CCaptureCurve();
    CCurveInfo& info = object->GetWritableInfo();
    bool result = ApplyObjectMetadataAttributes(info, attributes, nullptr);
    // The axes are copied into the description, so their readers publish no
    // sub-objects (nothing would follow them).
    CParamInfo x, y;
    result = ApplyParamInfoAttributes(x, attributes, "x_", false) && result;
    result = ApplyParamInfoAttributes(y, attributes, "y_", false) && result;
    info.SetXInfo(&x);
    info.SetYInfo(&y);
    object->SetValue(Velk::Math::CConstantFunction(y.GetDefault()));
    result = GetTargetModel()->AddCurve(id, object, m_requiredIds, true) && result;
    RegisterPersistenceIds(id, attributes);
    return result;
}

bool CSkinModelFactory::StartSurface(const IConstNamedAttributes& attributes)
{
    const char* id = ValueId(*this, attributes, "surface");
    if (!id)
        return false;
    if (!IsRequired(id))
        return true;
    auto* object = new CCaptureSurface();
    CSurfaceInfo& info = object->GetWritableInfo();
    bool result = ApplyObjectMetadataAttributes(info, attributes, nullptr);
    CParamInfo x, y, z;
    result = ApplyParamInfoAttributes(x, attributes, "x_", false) && result;
    result = ApplyParamInfoAttributes(y, attributes, "y_", false) && result;
    result = ApplyParamInfoAttributes(z, attributes, "z_", false) && result;
    info.SetXInfo(&x);
    info.SetYInfo(&y);
    info.SetZInfo(&z);
    object->SetValue(Velk::Math::CConstantBinaryFunction(z.GetDefault()));
    result = GetTargetModel()->AddSurface(id, object, m_requiredIds, true) && result;
    RegisterPersistenceIds(id, attributes);
    return result;
}

bool CSkinModelFactory::StartProperty(const IConstNamedAttributes& attributes)
{
    const char* id = ValueId(*this, attributes, "property");
    if (!id)
        return false;
    if (!IsRequired(id))
        return true;
    auto* object = new CCaptureCustomProperty(GetTargetModel()->GetCustomPropertyContext());
    const bool described = ApplyObjectMetadataAttributes(object->GetWritableInfo(), attributes, nullptr);
    GetTargetModel()->AddCustomProperty(id, object, m_requiredIds, true);
    RegisterPersistenceIds(id, attributes);
    return described;
}

} // namespace Velk::AppEngine
