#include "audio/pluginhost/vst2/CVSTHostParamsAdapter.h"

#include "audio/pluginhost/core/HostingUtilities.h"
#include "core/utilities/CLocale.h"
#include "core/utilities/StringFunctions.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Velk::Audio::VSTHost {
namespace {

// Answers of the vendor-specific text probe at or above this mean "handled".
constexpr VstIntPtr kVendorTextsAnswer = 48878;

char* NewText(const std::string& text)
{
    char* out = new char[text.size() + 1];
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

std::string Percent(double value)
{
    Velk::CoreUtilities::CScopedCLocale c;
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.0f", value * 100.0);
    return buffer;
}

// Reads a text answer of the plug-in into a cleared buffer of the given size.
std::string ReadText(AEffect* effect, int opcode, int index, size_t size = 256)
{
    std::vector<char> buffer(size + 1, 0);
    Dispatch(effect, opcode, index, 0, buffer.data());
    return PluginHost::MakeValidUTF8(buffer.data(), size);
}

} // namespace

CVSTParamInfoAdapter::CVSTParamInfoAdapter(const CVSTParamInfoAdapter& other)
    : IConstObjectInfo(), IConstParamInfo(), IParamValueToText(), m_owner(other.m_owner), m_name(other.m_name),
      m_unit(other.m_unit), m_vendorTexts(other.m_vendorTexts), m_percentTexts(other.m_percentTexts)
{
}

void CVSTParamInfoAdapter::Refresh()
{
    AEffect* effect = m_owner.GetEffect();
    const int32_t index = m_owner.GetIndex();
    m_name = ReadText(effect, Eff::kGetParamName, index);
    m_unit = ReadText(effect, Eff::kGetParamLabel, index);
    m_percentTexts = true;
    if (m_vendorTexts) {
        char buffer[257] = {};
        const VstIntPtr answer = Dispatch(effect, Eff::kVendorSpecific, Eff::kGetParamDisplay, index, buffer, 0.0f);
        if (answer > kVendorTextsAnswer && buffer[0] != '\0') {
            m_percentTexts = false;
            m_changed.Notify();
            return;
        }
    }
    m_unit.assign(1, '%');
    m_changed.Notify();
}

void CVSTParamInfoAdapter::ValueToText(double value, char** text) const
{
    if (!text)
        return;
    if (m_vendorTexts) {
        char buffer[257] = {};
        const VstIntPtr answer =
            Dispatch(m_owner.GetEffect(), Eff::kVendorSpecific, Eff::kGetParamDisplay, m_owner.GetIndex(), buffer,
                     float(value));
        buffer[255] = '\0';
        if (answer > kVendorTextsAnswer && buffer[0] != '\0') {
            *text = NewText(PluginHost::MakeValidUTF8(buffer));
            return;
        }
    }
    *text = NewText(Percent(value));
}

bool CVSTParamInfoAdapter::TextToValue(const char* text, double* value) const
{
    if (!text || !value)
        return false;
    if (m_vendorTexts) {
        char buffer[257] = {};
        std::strncpy(buffer, text, 255);
        const VstIntPtr answer = Dispatch(m_owner.GetEffect(), Eff::kVendorSpecific, Eff::kString2Parameter,
                                          m_owner.GetIndex(), buffer, 0.0f);
        buffer[256] = '\0';
        double parsed = 0.0;
        if (answer > kVendorTextsAnswer && buffer[0] != '\0' && Velk::CoreUtilities::ParseDouble(buffer, parsed) > 0) {
            *value = parsed;
            return true;
        }
    }
    if (!m_percentTexts)
        return false;
    double parsed = 0.0;
    if (Velk::CoreUtilities::ParseDouble(text, parsed) <= 0)
        return false;
    *value = parsed * 0.01;
    return true;
}

CVSTHostParamAdapter::CVSTHostParamAdapter(int32_t index, AEffect* effect, HostCallbackProc callback)
    : m_index(index), m_effect(effect), m_callback(callback), m_info(*this)
{
    m_info.Refresh();
    m_label = ReadText(effect, Eff::kGetParamLabel, index);
}

double CVSTHostParamAdapter::GetValue() const
{
    return m_effect && m_effect->getParameter ? double(m_effect->getParameter(m_effect, m_index)) : 0.0;
}

void CVSTHostParamAdapter::SetValue(double value)
{
    if (!m_effect || !m_effect->setParameter)
        return;
    if (float(GetValue()) == float(value))
        return;
    m_effect->setParameter(m_effect, m_index, float(value));
    // The same road as the plug-in's own automation.
    if (m_callback)
        m_callback(m_effect, Master::kAutomate, m_index, 0, nullptr, float(value));
}

void CVSTHostParamAdapter::BeginCapture()
{
    if (!IsCaptured() && m_callback)
        m_callback(m_effect, Master::kBeginEdit, m_index, 0, nullptr, 0.0f);
}

void CVSTHostParamAdapter::EndCapture()
{
    if (IsCaptured() && m_callback)
        m_callback(m_effect, Master::kEndEdit, m_index, 0, nullptr, 0.0f);
}

std::string CVSTHostParamAdapter::GetDisplayText() const
{
    std::string display = ReadText(m_effect, Eff::kGetParamDisplay, m_index);
    if (display.empty())
        return Percent(GetValue());
    if (!m_label.empty())
        display += " " + m_label;
    return display;
}

char* CVSTHostParamAdapter::GetValueAsText() const
{
    return NewText(GetDisplayText());
}

void CVSTHostParamAdapter::SetValueFromText(const char* text)
{
    if (!text)
        return;
    std::vector<char> copy(text, text + std::strlen(text) + 1);
    if (Dispatch(m_effect, Eff::kString2Parameter, m_index, 0, copy.data()) != 0)
        return;
    double parsed = 0.0;
    if (Velk::CoreUtilities::ParseDouble(text, parsed) <= 0)
        return;
    SetValue(std::clamp(parsed * 0.01, m_info.GetMin(), m_info.GetMax()));
}

void CVSTHostParamAdapter::UseVendorTexts(bool vendor)
{
    if (vendor == m_info.UsesVendorTexts())
        return;
    m_info.SetVendorTexts(vendor);
    m_info.Refresh();
}

CVSTHostParamsAdapter::CVSTHostParamsAdapter(AEffect* effect, HostCallbackProc callback)
{
    const int32_t count = effect ? std::max(effect->numParams, 0) : 0;
    m_params.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        m_params.push_back(std::make_unique<CVSTHostParamAdapter>(i, effect, callback));
}

void CVSTHostParamsAdapter::UseVendorTexts(bool vendor)
{
    for (auto& p : m_params)
        p->UseVendorTexts(vendor);
}

} // namespace Velk::Audio::VSTHost
