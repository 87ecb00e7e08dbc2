// FORMULA_PARAM, FORMULA_CURVE and FORMULA_SURFACE: read only objects computed by a formula
// over other model objects, bound by name when the model is linked.
#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/factory/TFollowedConnectCommand.h"

#include "appengine/objects/TParametrizedCaptureObject.h"
#include "core/attributes/INamedAttributes.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/runtime/CollectNames.h"
#include "math/formula/FormulaBuilders.h"

#include <memory>
#include <string>

namespace Velk::AppEngine {

using Velk::Containers::IConstNamedAttributes;
using Velk::CoreUtilities::IsNullOrEmpty;
using namespace Velk::DataModel::Objects;
using Velk::DataModel::ModelFaces::IConstCurve;
using Velk::DataModel::ModelFaces::IConstParam;
using Velk::DataModel::ModelFaces::IConstSurface;

namespace {

const char* OrDefault(const char* value, const char* fallback)
{
    return value ? value : fallback;
}

} // namespace

template <class T, class TObject, class R, class TBase>
void CSkinModelFactory::ConnectByRefWithIdFollowed(T* target, R (TBase::*member)(const char*, TObject*),
                                                   const char* identifier)
{
    // Stopped when the model holding the formula disconnects, before the
    // objects it watches go.
    auto watch = std::make_shared<CDeferredWatch>();
    AddLinkCommand(new TFollowedByRefWithIdCommand<T, TObject>(m_objects, target, member, identifier, watch));
    GetTargetModel()->AddDisconnect(new CStopWatchOnDisconnect(watch), true);
}

// A variable may name a collection item's object: the formula lets go of it
// when the item goes and takes the new one when it comes again.
template <class TObject>
void CSkinModelFactory::BindFormulaVariables(TObject& object)
{
    auto& formula = object.GetFormula();
    for (const std::string& name : Velk::Runtime::CollectNames(formula.GetConstantParameterNames()))
        ConnectByRefWithIdFollowed<TObject, IConstParam>(&object, &TObject::FollowParameter, name.c_str());
    for (const std::string& name : Velk::Runtime::CollectNames(formula.GetFunctionParameterNames()))
        ConnectByRefWithIdFollowed<TObject, IConstCurve>(&object, &TObject::FollowParameter, name.c_str());
    for (const std::string& name : Velk::Runtime::CollectNames(formula.GetBinaryFunctionParameterNames()))
        ConnectByRefWithIdFollowed<TObject, IConstSurface>(&object, &TObject::FollowParameter, name.c_str());
}

bool CSkinModelFactory::PreParseFormula(const IConstNamedAttributes& attributes)
{
    bool result = true;
    const char* id = attributes.GetValue("id");
    if (!IsNullOrEmpty(id)) {
        const char* text = OrDefault(attributes.GetValue("formula"), "");
        const std::string element = m_parser ? m_parser->GetCurrentElementName() : "";
        if (element == "FORMULA_CURVE") {
            std::unique_ptr<Velk::Math::TIParametrizedFunction<Velk::Math::IFunction>> formula(
                ::BuildParametrizedFunctionFormula(text, OrDefault(attributes.GetValue("variable"), "x")));
            result = CheckCreatedFromFormula(id, formula.get());
        } else if (element == "FORMULA_SURFACE") {
            std::unique_ptr<Velk::Math::TIParametrizedFunction<Velk::Math::IBinaryFunction>> formula(
                ::BuildParametrizedBinaryFunctionFormula(text, OrDefault(attributes.GetValue("x_variable"), "x"),
                                                                   OrDefault(attributes.GetValue("y_variable"), "y")));
            result = CheckCreatedFromFormula(id, formula.get());
        } else {
            std::unique_ptr<Velk::Math::TIParametrizedFunction<Velk::Math::IConstant>> formula(
                ::BuildParametrizedConstantFormula(text));
            result = CheckCreatedFromFormula(id, formula.get());
        }
    }
    return CollectPersistenceIds(attributes) && result;
}

bool CSkinModelFactory::StartFormulaParam(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsNullOrEmpty(id)) {
        Log(0, "Cannot create param, id field is empty.");
        return false;
    }
    std::unique_ptr<Velk::Math::TIParametrizedFunction<Velk::Math::IConstant>> formula(
        ::BuildParametrizedConstantFormula(OrDefault(attributes.GetValue("formula"), "")));
    if (!formula) {
        Log(0, "Cannot create param, invalid formula.");
        return false;
    }
    if (!IsRequired(id))
        return true;
    auto* object = new CFormulaParam(formula.release());
    const bool described = ApplyParamInfoAttributes(object->GetWritableInfo(), attributes, nullptr);
    const bool published = GetTargetModel()->AddConstParamWithDisconnect(id, object, m_requiredIds, true);
    if (published) {
        RegisterPersistenceIds(id, attributes);
        BindFormulaVariables(*object);
    }
    return described && published;
}

bool CSkinModelFactory::StartFormulaCurve(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsNullOrEmpty(id)) {
        Log(0, "Cannot create curve, id field is empty.");
        return false;
    }
    std::unique_ptr<Velk::Math::TIParametrizedFunction<Velk::Math::IFunction>> formula(
        ::BuildParametrizedFunctionFormula(OrDefault(attributes.GetValue("formula"), ""),
                                                     OrDefault(attributes.GetValue("variable"), "x")));
    if (!formula) {
        Log(0, "Cannot create curve, invalid formula.");
        return false;
    }
    if (!IsRequired(id))
        return true;
    auto* object = new CFormulaCurve(formula.release());
    CParamInfo x, y;
    bool described = ApplyParamInfoAttributes(x, attributes, "x_", false);
    described = ApplyParamInfoAttributes(y, attributes, "y_", false) && described;
    object->GetWritableInfo().SetXInfo(&x);
    object->GetWritableInfo().SetYInfo(&y);
    const bool published = GetTargetModel()->AddConstCurveWithDisconnect(id, object, m_requiredIds, true);
    if (published) {
        RegisterPersistenceIds(id, attributes);
        BindFormulaVariables(*object);
    }
    return described && published;
}

bool CSkinModelFactory::StartFormulaSurface(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsNullOrEmpty(id)) {
        Log(0, "Cannot create surface, id field is empty.");
        return false;
    }
    std::unique_ptr<Velk::Math::TIParametrizedFunction<Velk::Math::IBinaryFunction>> formula(
        ::BuildParametrizedBinaryFunctionFormula(OrDefault(attributes.GetValue("formula"), ""),
                                                 OrDefault(attributes.GetValue("x_variable"), "x"),
                                                 OrDefault(attributes.GetValue("y_variable"), "y")));
    if (!formula) {
        Log(0, "Cannot create surface, invalid formula.");
        return false;
    }
    if (!IsRequired(id))
        return true;
    auto* object = new CFormulaSurface(formula.release());
    CParamInfo x, y, z;
    bool described = ApplyParamInfoAttributes(x, attributes, "x_", false);
    described = ApplyParamInfoAttributes(y, attributes, "y_", false) && described;
    described = ApplyParamInfoAttributes(z, attributes, "z_", false) && described;
    object->GetWritableInfo().SetXInfo(&x);
    object->GetWritableInfo().SetYInfo(&y);
    object->GetWritableInfo().SetZInfo(&z);
    const bool published = GetTargetModel()->AddConstSurfaceWithDisconnect(id, object, m_requiredIds, true);
    if (published) {
        RegisterPersistenceIds(id, attributes);
        BindFormulaVariables(*object);
    }
    return described && published;
}

} // namespace Velk::AppEngine
