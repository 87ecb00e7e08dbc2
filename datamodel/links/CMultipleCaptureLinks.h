#pragma once

#include "core/containers/CCharString.h"
#include "core/events/CEventProvider.h"
#include "core/ownership/TOwnership.h"
#include "datamodel/links/CaptureLinkTypes.h"
#include "datamodel/links/IReverse.h"
#include "datamodel/links/MuxFunctions.h"
#include "datamodel/links/TMultipleCaptureObjectLink.h"
#include "math/functions/TNFunctionsAggregate.h"

#include <memory>

namespace Velk::DataModel::Objects {

// Combines parameter sources through a combining function (MaxOf at first),
// maps the result through a response function and writes it to the targets.
// With a trigger window only source values inside it count.
class CMultipleCaptureParamLink : public TMultipleCaptureObjectLink<IConstCaptureParamObject, ICaptureParamObject>,
                                  public virtual IReverse
{
public:
    CMultipleCaptureParamLink();
    ~CMultipleCaptureParamLink() override;

    void SetMuxFunction(MuxFunction function);
    MuxFunction GetMuxFunction() const { return m_mux; }
    void SetNormalized(bool normalized);
    bool IsNormalized() const { return m_normalized; }
    void SetResponseCurve(int code);
    void SetResponseFunction(const Velk::Math::IFunction* function, bool owned);

    // Plain stores: the window applies from the next update.
    void SetTriggerMinimum(double value) { m_triggerMin = value; }
    void SetTriggerMaximum(double value) { m_triggerMax = value; }
    void SetHasTriggerMinimum(bool has) { m_hasTriggerMin = has; }
    void SetHasTriggerMaximum(bool has) { m_hasTriggerMax = has; }

    // IReverse
    void SetReverse(bool reverse) override;
    bool IsReverse() const override { return m_reverse; }
    Velk::Core::IEventProvider& GetReverseEventProvider() const override { return m_reverseEvents; }

    // The sources combined; with apply, through the response and reverse.
    double Combine(bool apply) const;
    // Whether the object's value (or, for null, the combined value) lies in
    // the trigger window; false without sources.
    bool InTriggerRange(const IConstCaptureParamObject* object) const;

    // The source of an item as the value the combining function reads.
    struct CItemToValue
    {
        static const Velk::Core::TIConstValue<double>* Convert(const CItem& item) { return item.source; }
    };

protected:
    void Update(IConstCaptureParamObject* changed) override;

private:
    double Position(const IConstCaptureParamObject& object) const;

    Velk::Core::TOwnership<const Velk::Math::IFunction> m_response;
    bool m_reverse = false;
    MuxFunction m_mux;
    mutable Velk::Core::CEventProvider m_reverseEvents;
    bool m_normalized = false;
    double m_triggerMin = 0.0;
    double m_triggerMax = 0.0;
    bool m_hasTriggerMin = false;
    bool m_hasTriggerMax = false;
};

// Writes a point-wise operation (the sum at first) over the source curves.
class CMultipleCaptureCurveLink : public TMultipleCaptureObjectLink<IConstCaptureCurveObject, ICaptureCurveObject>
{
public:
    CMultipleCaptureCurveLink();
    ~CMultipleCaptureCurveLink() override;

    // Keeps a clone of the prototype (for instance a TFunctionsOperation).
    void SetOperation(const Velk::Math::TNFunctionsAggregate<Velk::Math::IFunction>& prototype);
    const Velk::Math::TNFunctionsAggregate<Velk::Math::IFunction>* GetOperation() const { return m_operation.get(); }

protected:
    void Update(IConstCaptureCurveObject* changed) override;

private:
    void ClearOperation();

    std::unique_ptr<Velk::Math::TNFunctionsAggregate<Velk::Math::IFunction>> m_operation;
};

// Writes the source texts joined with a separator.
class CMultipleCaptureStringLink : public TMultipleCaptureObjectLink<IConstCaptureStringObject, ICaptureStringObject>
{
public:
    CMultipleCaptureStringLink();
    ~CMultipleCaptureStringLink() override;

    void SetSeparator(const char* separator);
    const char* GetSeparator() const { return m_separator.GetString(); }

protected:
    void Update(IConstCaptureStringObject* changed) override;

private:
    Velk::Core::CCharString m_separator;
};

} // namespace Velk::DataModel::Objects
