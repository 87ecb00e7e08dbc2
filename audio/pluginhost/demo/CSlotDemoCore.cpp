#include "audio/pluginhost/demo/CSlotDemoCore.h"

#include "audio/plugin/core/CAudioPluginModel.h"
#include "audio/plugin/core/IStagedStatePart.h"
#include "audio/plugin/gui/publishing/TCaptureObjectFactory.h"
#include "audio/pluginhost/demo/CHostedPluginFilter.h"
#include "audio/pluginhost/demo/SlotValues.h"
#include "datamodel/objects/CEmptyDynamicPropertyValue.h"

namespace Velk::Audio::PluginHost {

using Velk::DataModel::Objects::CMTCaptureCustomProperty;
using Velk::DataModel::Objects::IConstCustomPropertyInfo;
using Velk::DataModel::Objects::IDynamicPropertyValue;

// Connects each new value to the slot's metadata and the core's audio set-up.
class CSlotDemoCore::CAdapter : public Velk::DataModel::Objects::ICustomPropertyAdapter
{
public:
    CAdapter(const Velk::Runtime::INamedObjectsFactory* metadata, double sampleRate, int maxBlockSize)
        : m_metadata(metadata), m_sampleRate(sampleRate), m_maxBlockSize(maxBlockSize)
    {
    }
    void Prepare(const IConstCustomPropertyInfo&) override {}
    void Adapt(IDynamicPropertyValue* value) override
    {
        ConnectSlotValue(value, m_metadata, m_sampleRate, m_maxBlockSize);
    }

private:
    const Velk::Runtime::INamedObjectsFactory* m_metadata;
    double m_sampleRate;
    int m_maxBlockSize;
};

// The slot as the window publishes core objects: read through copies.
class CSlotDemoCore::CPublished
    : public Velk::DataModel::TICaptureObjectFactory<const IDynamicPropertyValue&, IConstCustomPropertyInfo>
{
public:
    explicit CPublished(CMTCaptureCustomProperty& slot) : m_slot(slot) {}
    const IDynamicPropertyValue& CreateValue() const override { return *m_slot.GetValue().Clone(); }
    void SetValue(const IDynamicPropertyValue& value) override { m_slot.SetValue(value); }
    void SetValueFromText(const char* text) override { m_slot.SetValueFromText(text); }
    Velk::Core::IEventProvider& GetValueChangedEventProvider() const override
    {
        return m_slot.GetValueChangedEventProvider();
    }
    Velk::Core::IEventProvider& GetBeginCaptureEventProvider() const override
    {
        return m_slot.GetBeginCaptureEventProvider();
    }
    Velk::Core::IEventProvider& GetEndCaptureEventProvider() const override
    {
        return m_slot.GetEndCaptureEventProvider();
    }
    bool IsCaptured() const override { return m_slot.IsCaptured(); }
    void BeginCapture() override { m_slot.BeginCapture(); }
    void EndCapture() override { m_slot.EndCapture(); }
    const IConstCustomPropertyInfo& GetInfo() const override { return m_slot.GetInfo(); }
    const IConstCustomPropertyInfo& GetConstInfo() const override { return m_slot.GetConstInfo(); }
    char* GetValueAsText() const override { return m_slot.GetValueAsText(); }

private:
    CMTCaptureCustomProperty& m_slot;
};

// The state's "model": the product's model and the slot, both read before
// either is applied.
class CSlotDemoCore::CState : public virtual Velk::Serialization::ISerializable,
                              public virtual Velk::Audio::Plugin::IStagedStatePart
{
public:
    explicit CState(CSlotDemoCore& demo) : m_demo(demo) {}
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
    {
        const Velk::Audio::Plugin::CAudioPluginModel* model = m_demo.m_core->GetPluginModel();
        const bool ok = !model || model->SerializeTo(stream);
        const bool routing = WriteSlotRouting(stream, m_demo.m_routing.GetValue());
        return WriteSlotValue(stream, m_demo.m_slot.GetValue()) && ok && routing;
    }
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override
    {
        const std::function<void()> apply = StageState(stream);
        if (!apply)
            return false;
        apply();
        return true;
    }
    std::function<void()> StageState(const Velk::Serialization::IReadDataStream& stream) override
    {
        bool slotOk = true, present = false;
        std::shared_ptr<IDynamicPropertyValue> value =
            ReadSlotValue(stream, &m_demo.m_loaders, m_demo.m_sampleRate, m_demo.m_maxBlockSize, slotOk, present);
        if (!slotOk)
            return {};
        // A state without routing (an older one) routes nothing; a partial one leaves it.
        std::shared_ptr<IDynamicPropertyValue> routing = ReadSlotRouting(stream);
        const bool routingGiven = routing || !stream.IsIncremental();
        Velk::Audio::Plugin::CAudioPluginModel* model = m_demo.m_core->GetPluginModel();
        std::function<void()> applyModel = model ? model->StageState(stream) : [] {};
        if (!applyModel)
            return {};
        return [this, value, present, applyModel, routing, routingGiven] {
            applyModel();
            if (value)
                m_demo.m_slot.SetValue(*value);
            else if (present)
                m_demo.m_slot.SetValue(Velk::DataModel::Objects::CEmptyDynamicPropertyValue());
            if (routing)
                m_demo.m_routing.SetValue(*routing);
            else if (routingGiven)
                m_demo.m_routing.SetValue(Velk::DataModel::Objects::CEmptyDynamicPropertyValue());
        };
    }

private:
    CSlotDemoCore& m_demo;
};

CSlotDemoCore::CSlotDemoCore(double sampleRate, int maxBlockSize)
    : m_sampleRate(sampleRate)
    , m_maxBlockSize(maxBlockSize)
    , m_routingChanged(this, &CSlotDemoCore::OnRoutingChanged)
    , m_filter(new CHostedPluginFilter)
    , m_core(std::make_unique<Velk::Audio::Plugin::CAudioPluginInternalsBase>(m_filter, sampleRate, maxBlockSize))
    , m_slotChanged(this, &CSlotDemoCore::OnSlotChanged)
    , m_idle(this, &CSlotDemoCore::OnIdle)
{
    m_slot.GetWritableInfo() = Velk::DataModel::Objects::CCustomPropertyInfo(*m_filter->GetCustomProperties().GetAt(0));
    m_slot.GetWritableInfo().SetMetaDataFactory(&m_loaders);
    m_slot.SetAdapterSource(this);
    m_slot.GetValueChangedEventProvider().AddListener(&m_slotChanged);
    m_routing.GetWritableInfo() =
        Velk::DataModel::Objects::CCustomPropertyInfo(*m_filter->GetCustomProperties().GetAt(1));
    m_routing.GetValueChangedEventProvider().AddListener(&m_routingChanged);
    m_published.Add(new CPublished(m_slot));
    m_published.Add(new CPublished(m_routing));
    m_core->SetInputCustomProperties(&m_published);
    m_state = std::make_unique<CState>(*this);
    m_core->SetModelState(m_state.get());
    m_core->GetIdleEvents().AddListener(&m_idle);
}

CSlotDemoCore::~CSlotDemoCore()
{
    // The window goes with the core, before the slot it shows.
    m_core.reset();
    m_slot.GetValueChangedEventProvider().RemoveListener(&m_slotChanged);
}

Velk::DataModel::Objects::ICustomPropertyAdapter* CSlotDemoCore::CreateAdapter()
{
    return new CAdapter(&m_loaders, m_sampleRate, m_maxBlockSize);
}

void CSlotDemoCore::OnSlotChanged()
{
    m_filter->Offer(SlotPluginHolder(m_slot.GetValue()));
    m_core->RefreshLatency();
}

void CSlotDemoCore::OnRoutingChanged()
{
    CHostedPluginFilter::CMIDIRoutes inputs {};
    const bool output = SlotMIDIRoutes(m_routing.GetValue(), 0, inputs);
    m_filter->RouteMIDI(inputs, output);
}

// A plug-in may tell its latency only once running (or change it later).
void CSlotDemoCore::OnIdle()
{
    if (m_filter->FollowLatency(SlotPluginHolder(m_slot.GetValue())))
        m_core->RefreshLatency();
}

std::string CSlotDemoCore::GetPluginName() const
{
    return SlotPluginName(m_slot.GetValue());
}

std::vector<std::string> CSlotDemoCore::GetParameterNames() const
{
    return SlotParameterNames(m_slot.GetValue());
}

} // namespace Velk::Audio::PluginHost
