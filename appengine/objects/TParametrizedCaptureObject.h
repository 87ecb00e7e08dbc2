#pragma once

#include "core/containers/CCharString.h"
#include "core/events/TCommand.h"
#include "datamodel/capture/CCaptureCurve.h"
#include "datamodel/capture/CCaptureSurface.h"
#include "datamodel/links/TICaptureObjectWrapper.h"
#include "datamodel/values/CConstantToCaptureParamAdapter.h"
#include "math/functions/TParametrizedFunction.h"

#include <map>
#include <memory>
#include <string>

namespace Velk::DataModel::Objects {

// A read-only model object whose value is a text formula (a constant, a
// function of one variable or of two). Each named parameter of the formula
// follows one model object: a change of that object sets the parameter and
// reports this object's value as changed; its captures open this object's
// capture (once, however many sources capture together).
template <class TFormula, class TCapture, class TWrapper>
class TParametrizedCaptureObject : public TCapture, public virtual TWrapper
{
public:
    using Formula = Velk::Math::TIParametrizedFunction<TFormula>;
    using IConstParamSource = TIConstCaptureObject<double, IConstParamInfo>;
    using IConstCurveSource = TIConstCaptureObject<const Velk::Math::IFunction&, IConstCurveInfo>;
    using IConstSurfaceSource = TIConstCaptureObject<const Velk::Math::IBinaryFunction&, IConstSurfaceInfo>;

    // Takes the formula (not null).
    explicit TParametrizedCaptureObject(Formula* formula);
    ~TParametrizedCaptureObject() override;

    // A handler already connected under the name is replaced.
    void ConnectParameter(const char* name, IConstParamSource& source);
    void ConnectParameter(const char* name, IConstCurveSource& source);
    void ConnectParameter(const char* name, IConstSurfaceSource& source);
    // The same, for a source that may go (a collection item's object): null
    // drops the handler while the old source still lives; the parameter
    // keeps its last value until a source comes again.
    void FollowParameter(const char* name, IConstParamSource* source);
    void FollowParameter(const char* name, IConstCurveSource* source);
    void FollowParameter(const char* name, IConstSurfaceSource* source);

    // Drops every connection.
    void Disconnect() override;

    Formula& GetFormula() const { return *m_formula; }
    int GetCaptureDepth() const { return m_captureDepth; }
    int GetConnectionCount() const;

private:
    template <class TSource>
    class THandler;

    void OnParameterChanged();
    void OnSourceCaptureBegun();
    void OnSourceCaptureEnded();
    template <class TSource>
    static bool SetParameter(Formula& formula, const char* name, const TSource& source, THandler<TSource>& handler);

    std::unique_ptr<Formula> m_formula;
    int m_captureDepth = 0;
    std::map<std::string, std::unique_ptr<THandler<IConstParamSource>>> m_parameterHandlers;
    std::map<std::string, std::unique_ptr<THandler<IConstCurveSource>>> m_curveHandlers;
    std::map<std::string, std::unique_ptr<THandler<IConstSurfaceSource>>> m_surfaceHandlers;
};

using CFormulaParam = TParametrizedCaptureObject<Velk::Math::IConstant, CConstantToCaptureParamAdapter,
                                                 TIConstCaptureObjectWrapper<double, IConstParamInfo>>;
using CFormulaCurve = TParametrizedCaptureObject<Velk::Math::IFunction, CCaptureCurve,
                                                 TIConstCaptureObjectWrapper<const Velk::Math::IFunction&, IConstCurveInfo>>;
using CFormulaSurface =
    TParametrizedCaptureObject<Velk::Math::IBinaryFunction, CCaptureSurface,
                               TIConstCaptureObjectWrapper<const Velk::Math::IBinaryFunction&, IConstSurfaceInfo>>;

extern template class TParametrizedCaptureObject<Velk::Math::IConstant, CConstantToCaptureParamAdapter,
                                                 TIConstCaptureObjectWrapper<double, IConstParamInfo>>;
extern template class TParametrizedCaptureObject<Velk::Math::IFunction, CCaptureCurve,
                                                 TIConstCaptureObjectWrapper<const Velk::Math::IFunction&, IConstCurveInfo>>;
extern template class TParametrizedCaptureObject<
    Velk::Math::IBinaryFunction, CCaptureSurface,
    TIConstCaptureObjectWrapper<const Velk::Math::IBinaryFunction&, IConstSurfaceInfo>>;

} // namespace Velk::DataModel::Objects
