#include "appengine/objects/TParametrizedCaptureObject.h"

#include "core/events/INotify.h"
#include "math/functions/IFunction.h"

#include <type_traits>

namespace Velk::DataModel::Objects {

namespace {

void NotifyProvider(Velk::Core::IEventProvider& provider)
{
    // Every provider of these capture objects is a CEventProvider.
    if (auto* notify = dynamic_cast<Velk::Core::INotify*>(&provider))
        notify->Notify();
}

} // namespace

// One formula parameter following one model object.
template <class TFormula, class TCapture, class TWrapper>
template <class TSource>
class TParametrizedCaptureObject<TFormula, TCapture, TWrapper>::THandler
{
public:
    THandler(TParametrizedCaptureObject* owner, const char* name, TSource* source)
        : m_owner(owner)
        , m_name(name)
        , m_source(source)
        , m_valueChanged(this, &THandler::OnValueChanged)
        , m_captureBegun(this, &THandler::OnCaptureBegun)
        , m_captureEnded(this, &THandler::OnCaptureEnded)
    {
        m_source->GetValueChangedEventProvider().AddListener(&m_valueChanged);
        m_source->GetBeginCaptureEventProvider().AddListener(&m_captureBegun);
        m_source->GetEndCaptureEventProvider().AddListener(&m_captureEnded);
        if (m_source->IsCaptured())
            OnCaptureBegun();
        OnValueChanged();
    }
    ~THandler()
    {
        m_source->GetValueChangedEventProvider().RemoveListener(&m_valueChanged);
        m_source->GetBeginCaptureEventProvider().RemoveListener(&m_captureBegun);
        m_source->GetEndCaptureEventProvider().RemoveListener(&m_captureEnded);
        // A capture counted for this source must not stay open without it.
        OnCaptureEnded();
    }
    THandler(const THandler&) = delete;
    THandler& operator=(const THandler&) = delete;

    // The last number given to the formula, so that an unchanged number is
    // reported as no change.
    bool hasNumber = false;
    double number = 0.0;

private:
    void OnValueChanged()
    {
        if (SetParameter(m_owner->GetFormula(), m_name.GetString(), *m_source, *this))
            m_owner->OnParameterChanged();
    }
    void OnCaptureBegun()
    {
        if (m_capturing)
            return;
        m_capturing = true;
        m_owner->OnSourceCaptureBegun();
    }
    void OnCaptureEnded()
    {
        if (!m_capturing)
            return;
        m_capturing = false;
        m_owner->OnSourceCaptureEnded();
    }

    TParametrizedCaptureObject* m_owner;
    Velk::Core::CCharString m_name;
    TSource* m_source;
    Velk::Core::TCommand<THandler> m_valueChanged;
    Velk::Core::TCommand<THandler> m_captureBegun;
    Velk::Core::TCommand<THandler> m_captureEnded;
    bool m_capturing = false;
};

template <class TFormula, class TCapture, class TWrapper>
template <class TSource>
bool TParametrizedCaptureObject<TFormula, TCapture, TWrapper>::SetParameter(Formula& formula, const char* name,
                                                                             const TSource& source,
                                                                             THandler<TSource>& handler)
{
    if constexpr (std::is_same_v<TSource, IConstParamSource>) {
        const double value = source.GetValue();
        if (handler.hasNumber && handler.number == value)
            return false;
        if (!formula.SetConstantParameter(name, value))
            return false;
        handler.hasNumber = true;
        handler.number = value;
        return true;
    } else if constexpr (std::is_same_v<TSource, IConstCurveSource>) {
        return formula.SetFunctionParameter(name, source.GetValue());
    } else {
        return formula.SetBinaryFunctionParameter(name, source.GetValue());
    }
}

template <class TFormula, class TCapture, class TWrapper>
TParametrizedCaptureObject<TFormula, TCapture, TWrapper>::TParametrizedCaptureObject(Formula* formula)
    : TCapture(formula->GetFunction(), false)
    , m_formula(formula)
{
}

template <class TFormula, class TCapture, class TWrapper>
TParametrizedCaptureObject<TFormula, TCapture, TWrapper>::~TParametrizedCaptureObject()
{
    Disconnect();
}

template <class TFormula, class TCapture, class TWrapper>
void TParametrizedCaptureObject<TFormula, TCapture, TWrapper>::ConnectParameter(const char* name,
                                                                                IConstParamSource& source)
{
    const std::string key(name ? name : "");
    m_parameterHandlers.erase(key);
    m_parameterHandlers[key] = std::make_unique<THandler<IConstParamSource>>(this, key.c_str(), &source);
}

template <class TFormula, class TCapture, class TWrapper>
void TParametrizedCaptureObject<TFormula, TCapture, TWrapper>::ConnectParameter(const char* name,
                                                                                IConstCurveSource& source)
{
    const std::string key(name ? name : "");
    m_curveHandlers.erase(key);
    m_curveHandlers[key] = std::make_unique<THandler<IConstCurveSource>>(this, key.c_str(), &source);
}

template <class TFormula, class TCapture, class TWrapper>
void TParametrizedCaptureObject<TFormula, TCapture, TWrapper>::ConnectParameter(const char* name,
                                                                                IConstSurfaceSource& source)
{
    const std::string key(name ? name : "");
    m_surfaceHandlers.erase(key);
    m_surfaceHandlers[key] = std::make_unique<THandler<IConstSurfaceSource>>(this, key.c_str(), &source);
}

template <class TFormula, class TCapture, class TWrapper>
void TParametrizedCaptureObject<TFormula, TCapture, TWrapper>::FollowParameter(const char* name,
                                                                               IConstParamSource* source)
{
    if (source)
        ConnectParameter(name, *source);
    else
        m_parameterHandlers.erase(name ? name : "");
}

template <class TFormula, class TCapture, class TWrapper>
void TParametrizedCaptureObject<TFormula, TCapture, TWrapper>::FollowParameter(const char* name,
                                                                               IConstCurveSource* source)
{
    if (source)
        ConnectParameter(name, *source);
    else
        m_curveHandlers.erase(name ? name : "");
}

template <class TFormula, class TCapture, class TWrapper>
void TParametrizedCaptureObject<TFormula, TCapture, TWrapper>::FollowParameter(const char* name,
                                                                               IConstSurfaceSource* source)
{
    if (source)
        ConnectParameter(name, *source);
    else
        m_surfaceHandlers.erase(name ? name : "");
}

template <class TFormula, class TCapture, class TWrapper>
void TParametrizedCaptureObject<TFormula, TCapture, TWrapper>::Disconnect()
{
    m_parameterHandlers.clear();
    m_curveHandlers.clear();
    m_surfaceHandlers.clear();
}

template <class TFormula, class TCapture, class TWrapper>
int TParametrizedCaptureObject<TFormula, TCapture, TWrapper>::GetConnectionCount() const
{
    return static_cast<int>(m_parameterHandlers.size() + m_curveHandlers.size() + m_surfaceHandlers.size());
}

template <class TFormula, class TCapture, class TWrapper>
void TParametrizedCaptureObject<TFormula, TCapture, TWrapper>::OnParameterChanged()
{
    NotifyProvider(this->GetValueChangedEventProvider());
}

template <class TFormula, class TCapture, class TWrapper>
void TParametrizedCaptureObject<TFormula, TCapture, TWrapper>::OnSourceCaptureBegun()
{
    if (++m_captureDepth != 1)
        return;
    if constexpr (std::is_base_of_v<Velk::Core::ICapture, TCapture>) {
        this->TCapture::BeginCapture();
    } else {
        this->m_captured = true;
        this->m_beginCapture.Notify();
    }
}

template <class TFormula, class TCapture, class TWrapper>
void TParametrizedCaptureObject<TFormula, TCapture, TWrapper>::OnSourceCaptureEnded()
{
    if (m_captureDepth <= 0 || --m_captureDepth != 0)
        return;
    if constexpr (std::is_base_of_v<Velk::Core::ICapture, TCapture>) {
        this->TCapture::EndCapture();
    } else {
        this->m_captured = false;
        this->m_endCapture.Notify();
    }
}

template class TParametrizedCaptureObject<Velk::Math::IConstant, CConstantToCaptureParamAdapter,
                                          TIConstCaptureObjectWrapper<double, IConstParamInfo>>;
template class TParametrizedCaptureObject<Velk::Math::IFunction, CCaptureCurve,
                                          TIConstCaptureObjectWrapper<const Velk::Math::IFunction&, IConstCurveInfo>>;
template class TParametrizedCaptureObject<Velk::Math::IBinaryFunction, CCaptureSurface,
                                          TIConstCaptureObjectWrapper<const Velk::Math::IBinaryFunction&, IConstSurfaceInfo>>;

} // namespace Velk::DataModel::Objects
