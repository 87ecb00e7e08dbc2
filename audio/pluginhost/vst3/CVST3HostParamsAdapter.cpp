#include "audio/pluginhost/vst3/VST3Internal.h"

#include "audio/pluginhost/core/HostingUtilities.h"
#include "datamodel/objects/ParamValueFunctions.h"

#include <utf8.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Velk::Audio::VST3Host {
namespace {

std::string FromUTF16(const Vst::TChar* text, size_t room)
{
    std::u16string wide;
    for (size_t i = 0; i < room && text[i]; ++i)
        wide += char16_t(text[i]);
    std::string out;
    for (size_t i = 0; i < wide.size(); ++i) {
        uint32_t c = wide[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return PluginHost::MakeValidUTF8(out.c_str());
}

char* NewText(const std::string& text)
{
    char* out = new char[text.size() + 1];
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

class CVST3PositionMapper : public Velk::DataModel::Objects::IParamPositionMapper
{
public:
    explicit CVST3PositionMapper(const CVST3HostParamAdapter& owner) : m_owner(owner) {}
    double ValueToPosition(double value) const override { return m_owner.ToNormalized(value); }
    double PositionToValue(double position) const override { return m_owner.ToPlain(position); }
    IParamPositionMapper* Clone() const override { return new CVST3PositionMapper(m_owner); }

private:
    const CVST3HostParamAdapter& m_owner;
};

} // namespace

std::string VST3TextToUTF8(const Vst::TChar* text, size_t room)
{
    return FromUTF16(text, room);
}

// ---- event list, parameter changes ----

tresult PLUGIN_API CEventList::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IEventList)
    QUERY_INTERFACE(iid, obj, Vst::IEventList::iid, Vst::IEventList)
    *obj = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API CEventList::getEvent(int32 index, Vst::Event& e)
{
    if (index < 0 || index >= m_count)
        return kInvalidArgument;
    e = m_events[size_t(index)];
    return kResultOk;
}

tresult PLUGIN_API CEventList::addEvent(Vst::Event& e)
{
    if (m_count >= int32(m_events.size()))
        return kResultFalse;
    m_events[size_t(m_count++)] = e;
    return kResultOk;
}

tresult PLUGIN_API CParamValueQueue::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IParamValueQueue)
    QUERY_INTERFACE(iid, obj, Vst::IParamValueQueue::iid, Vst::IParamValueQueue)
    *obj = nullptr;
    return kNoInterface;
}

tresult PLUGIN_API CParamValueQueue::getPoint(int32 index, int32& offset, Vst::ParamValue& value)
{
    if (index < 0 || index >= int32(m_points.size()))
        return kInvalidArgument;
    offset = m_points[size_t(index)].first;
    value = m_points[size_t(index)].second;
    return kResultOk;
}

tresult PLUGIN_API CParamValueQueue::addPoint(int32 offset, Vst::ParamValue value, int32& index)
{
    // Points stay ordered by offset; a point at a known offset replaces it.
    size_t i = 0;
    while (i < m_points.size() && m_points[i].first < offset)
        ++i;
    if (i < m_points.size() && m_points[i].first == offset) {
        m_points[i].second = value;
    } else {
        if (int32(m_points.size()) >= kCapacity)
            return kResultFalse;
        m_points.insert(m_points.begin() + std::ptrdiff_t(i), {offset, value});
    }
    index = int32(i);
    return kResultOk;
}

tresult PLUGIN_API CParameterChanges::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, Vst::IParameterChanges)
    QUERY_INTERFACE(iid, obj, Vst::IParameterChanges::iid, Vst::IParameterChanges)
    *obj = nullptr;
    return kNoInterface;
}

Vst::IParamValueQueue* PLUGIN_API CParameterChanges::getParameterData(int32 index)
{
    return index >= 0 && index < m_count ? &m_queues[size_t(index)] : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API CParameterChanges::addParameterData(const Vst::ParamID& id, int32& index)
{
    for (int32 i = 0; i < m_count; ++i) {
        if (m_queues[size_t(i)].getParameterId() == id) {
            index = i;
            return &m_queues[size_t(i)];
        }
    }
    if (m_count >= int32(m_queues.size()))
        return nullptr;
    index = m_count;
    m_queues[size_t(m_count)].Reset(id);
    return &m_queues[size_t(m_count++)];
}

// ---- system-exclusive assembly ----

CVST3MIDITarget::CVST3MIDITarget(CEventList& list) : m_list(list), m_buffers(size_t(kSysExBuffers))
{
    for (auto& b : m_buffers)
        b.reserve(kSysExBufferSize);
}

bool CVST3MIDITarget::ReceiveSysEx(const Velk::Audio::MIDI::IConstMIDIEvent& event, int32 sampleOffset)
{
    const uint8* data = event.GetData();
    const int size = std::min(event.GetSize(), 4);
    if (!data || size <= 0)
        return false;
    if (data[0] == 0xF0) {
        if (!m_open) {
            if (m_inUse >= int(m_buffers.size()))
                m_buffers.emplace_back().reserve(kSysExBufferSize);
            ++m_inUse;
        }
        m_buffers[size_t(m_inUse - 1)].clear();
        m_open = true;
    } else if (!m_open) {
        return false;
    }
    std::vector<uint8>& buffer = m_buffers[size_t(m_inUse - 1)];
    for (int i = 0; i < size; ++i) {
        if (buffer.size() >= kMaxSysExSize) {
            buffer.clear();
            m_open = false;
            --m_inUse;
            return false;
        }
        buffer.push_back(data[i]);
        if (data[i] == 0xF7) {
            m_open = false;
            Vst::Event e {};
            e.type = Vst::Event::kDataEvent;
            e.sampleOffset = sampleOffset;
            e.data.type = Vst::DataEvent::kMidiSysEx;
            e.data.size = uint32(buffer.size());
            e.data.bytes = buffer.data();
            return m_list.addEvent(e) == kResultOk;
        }
    }
    return true;
}

void CVST3MIDITarget::EndCall()
{
    if (m_open && m_inUse > 0) {
        if (m_inUse > 1)
            std::swap(m_buffers[0], m_buffers[size_t(m_inUse - 1)]);
        m_inUse = 1;
    } else {
        m_inUse = 0;
        m_open = false;
    }
}

// ---- parameters ----

const char* CVST3ParamInfoAdapter::GetName() const
{
    return m_owner.GetNameText().c_str();
}

const char* CVST3ParamInfoAdapter::GetUnit() const
{
    return m_owner.GetUnitText().c_str();
}

int CVST3ParamInfoAdapter::GetType() const
{
    const int32 steps = m_owner.GetParameterInfo().stepCount;
    if (steps == 1)
        return Velk::DataModel::Objects::kParamTypeBoolean;
    if (steps >= 2)
        return Velk::DataModel::Objects::kParamTypeInteger;
    return Velk::DataModel::Objects::kParamTypeContinuous;
}

CVST3ParamInfoAdapter::CVST3ParamInfoAdapter(const CVST3HostParamAdapter& owner)
    : m_owner(owner)
    , m_mapper(std::make_unique<CVST3PositionMapper>(owner))
{
}

CVST3ParamInfoAdapter::~CVST3ParamInfoAdapter() = default;

Velk::DataModel::Objects::IParamPositionMapper* CVST3ParamInfoAdapter::GetPositionMapper() const
{
    return m_mapper.get();
}

double CVST3ParamInfoAdapter::GetMin() const
{
    return m_owner.ToPlain(0.0);
}

double CVST3ParamInfoAdapter::GetDefault() const
{
    return m_owner.ToPlain(m_owner.GetParameterInfo().defaultNormalizedValue);
}

double CVST3ParamInfoAdapter::GetMax() const
{
    return m_owner.ToPlain(1.0);
}

void CVST3ParamInfoAdapter::ValueToText(double value, char** text) const
{
    if (!text)
        return;
    Vst::IEditController* controller = m_owner.GetController();
    Vst::String128 buffer {};
    if (controller &&
        controller->getParamStringByValue(m_owner.GetParameterInfo().id, m_owner.ToNormalized(value), buffer) ==
            kResultOk) {
        *text = NewText(FromUTF16(buffer, 128));
        return;
    }
    Velk::DataModel::FormatValueByType(value, text, GetType());
}

bool CVST3ParamInfoAdapter::TextToValue(const char* text, double* value) const
{
    Vst::IEditController* controller = m_owner.GetController();
    if (!controller || !text || !value)
        return false;
    const std::string valid = PluginHost::MakeValidUTF8(text);
    std::u16string wide;
    utf8::utf8to16(valid.begin(), valid.end(), std::back_inserter(wide));
    if (wide.size() > 127)
        wide.resize(127);
    Vst::String128 buffer {};
    std::copy(wide.begin(), wide.end(), buffer);
    Vst::ParamValue normalized = 0.0;
    if (controller->getParamValueByString(m_owner.GetParameterInfo().id, buffer, normalized) != kResultOk)
        return false;
    *value = m_owner.ToPlain(normalized);
    return true;
}

CVST3HostParamAdapter::CVST3HostParamAdapter(int32 index, Vst::IEditController* controller, double* current)
    : m_index(index), m_controller(controller), m_current(current), m_info(*this)
{
    if (controller && controller->getParameterInfo(index, m_parameterInfo) == kResultOk) {
        m_name = FromUTF16(m_parameterInfo.title, 128);
        m_unit = FromUTF16(m_parameterInfo.units, 128);
    }
}

CVST3HostParamAdapter::~CVST3HostParamAdapter() = default;

double CVST3HostParamAdapter::ToPlain(double normalized) const
{
    return m_controller ? m_controller->normalizedParamToPlain(m_parameterInfo.id, normalized) : 0.0;
}

double CVST3HostParamAdapter::ToNormalized(double plain) const
{
    return m_controller ? m_controller->plainParamToNormalized(m_parameterInfo.id, plain) : 0.0;
}

double CVST3HostParamAdapter::GetValue() const
{
    return m_controller ? ToPlain(m_controller->getParamNormalized(m_parameterInfo.id)) : 0.0;
}

void CVST3HostParamAdapter::Store(double normalized, bool notify, bool compare)
{
    if (!m_controller)
        return;
    if (compare && normalized == m_controller->getParamNormalized(m_parameterInfo.id))
        return;
    if (m_current)
        *m_current = normalized;
    ++m_notifying;
    if (!m_notifier || m_notifier->IsUpdateThread()) {
        m_dirty.store(0);
        m_controller->setParamNormalized(m_parameterInfo.id, normalized);
    } else {
        m_dirty.store(1);
        m_notifier->NotifyUpdate();
    }
    if (notify && m_notifying.load() == 1)
        NotifyValueChanged();
    --m_notifying;
}

void CVST3HostParamAdapter::SetValue(double plain)
{
    Store(ToNormalized(plain), true, true);
}

void CVST3HostParamAdapter::SetProcessorValue(double plain)
{
    Store(ToNormalized(plain), false, false);
}

void CVST3HostParamAdapter::NotifyEdited()
{
    if (m_notifying.load() != 0)
        return;
    ++m_notifying;
    NotifyValueChanged();
    --m_notifying;
}

void CVST3HostParamAdapter::FlushToController()
{
    if (m_controller && m_current && m_dirty.exchange(0) != 0)
        m_controller->setParamNormalized(m_parameterInfo.id, *m_current);
}

void CVST3HostParamAdapter::Detach()
{
    m_controller = nullptr;
    m_current = nullptr;
    m_notifier = nullptr;
}

char* CVST3HostParamAdapter::GetValueAsText() const
{
    char* text = nullptr;
    m_info.ValueToText(GetValue(), &text);
    return text;
}

void CVST3HostParamAdapter::SetValueFromText(const char* text)
{
    double value = 0.0;
    if (m_info.TextToValue(text, &value))
        SetValue(value);
}

CVST3HostParamsAdapter::CVST3HostParamsAdapter(Vst::IEditController* controller) : m_controller(controller)
{
    if (!controller)
        return;
    controller->addRef();
    const int32 count = std::max(controller->getParameterCount(), 0);
    m_current.assign(size_t(count), 0.0);
    m_ids.assign(size_t(count), Vst::ParamID(-1));
    int32 lastAutomatable = -1;
    for (int32 i = 0; i < count; ++i) {
        Vst::ParameterInfo info {};
        if (controller->getParameterInfo(i, info) != kResultOk)
            continue;
        if (info.flags & Vst::ParameterInfo::kCanAutomate) {
            m_automatable[info.id] = i;
            lastAutomatable = i;
        }
        m_all[info.id] = i;
        m_ids[size_t(i)] = info.id;
        m_current[size_t(i)] = controller->getParamNormalized(info.id);
    }
    m_exposed = lastAutomatable + 1;
    m_params.reserve(size_t(count));
    for (int32 i = 0; i < count; ++i)
        m_params.push_back(std::make_unique<CVST3HostParamAdapter>(i, controller, &m_current[size_t(i)]));
}

CVST3HostParamsAdapter::~CVST3HostParamsAdapter()
{
    Detach();
}

int32 CVST3HostParamsAdapter::IndexOfAutomatableId(Vst::ParamID id) const
{
    auto it = m_automatable.find(id);
    return it == m_automatable.end() ? -1 : it->second;
}

int32 CVST3HostParamsAdapter::IndexOfId(Vst::ParamID id) const
{
    auto it = m_all.find(id);
    return it == m_all.end() ? -1 : it->second;
}

void CVST3HostParamsAdapter::SetEditedValue(Vst::ParamID id, double normalized)
{
    const int32 index = IndexOfId(id);
    if (index >= 0)
        m_current[size_t(index)] = normalized;
    const int32 automatable = IndexOfAutomatableId(id);
    if (automatable >= 0)
        m_params[size_t(automatable)]->NotifyEdited();
}

void CVST3HostParamsAdapter::Refresh()
{
    for (auto& p : m_params)
        p->FlushToController();
}

void CVST3HostParamsAdapter::SetNotifier(Velk::Audio::Plugin::IThreadUpdateNotifier* notifier)
{
    for (auto& p : m_params)
        p->SetNotifier(notifier);
}

void CVST3HostParamsAdapter::Detach()
{
    for (auto& p : m_params)
        p->Detach();
    if (m_controller)
        m_controller->release();
    m_controller = nullptr;
}

} // namespace Velk::Audio::VST3Host
