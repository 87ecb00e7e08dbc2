#include "datamodel/templates/CParamDataToText.h"

#include "core/utilities/StringFunctions.h"
#include "datamodel/objects/INamedObjectsFactory.h"
#include "datamodel/objects/IParamInfo.h"
#include "datamodel/objects/IParamValueToText.h"
#include "datamodel/runtime/ModelTypeInfo.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace Velk::DataModel::Objects {

namespace {

// Appends a text made by a converter (array new) and frees it.
void AppendOwned(std::string& out, char* text)
{
    if (text)
        out += text;
    delete[] text;
}

void AppendNumber(std::string& out, const CParamValueToText& converter, double value)
{
    char* text = nullptr;
    converter.ValueToText(value, &text);
    AppendOwned(out, text);
}

void AppendDisplayName(std::string& out, const IConstParamInfo& info)
{
    const Velk::Runtime::IClonableNamedObjectsFactory* factory = info.GetMetaDataFactory();
    if (factory) {
        const char* id = Velk::Runtime::ModelInterfaceIds::kConstCaptureString;
        void* object = factory->CreateObject("display_name", id, nullptr);
        if (object) {
            const char* text = static_cast<IConstCaptureStringObject*>(object)->GetValue();
            out += text ? text : "";
            factory->DestroyObject(object, id);
            return;
        }
    }
    out += info.GetName();
}

} // namespace

CParamDataToText::CParamDataToText(const char* format, bool metricPrefixes, const char* textTemplate)
    : m_converter(format, metricPrefixes, "{value}")
    , m_converterListener(this, &CParamDataToText::OnConverterChanged)
    , m_template(textTemplate ? textTemplate : "")
{
    m_converter.GetEventProvider()->AddListener(&m_converterListener);
}

CParamDataToText::~CParamDataToText()
{
    m_converter.GetEventProvider()->RemoveListener(&m_converterListener);
}

void CParamDataToText::OnConverterChanged()
{
    m_events.Notify();
}

void CParamDataToText::SetTemplate(const char* textTemplate)
{
    const char* text = textTemplate ? textTemplate : "";
    if (std::strcmp(m_template.GetString(), text) == 0)
        return;
    m_template = text;
    m_events.Notify();
}

void CParamDataToText::ToText(const IConstCaptureParamObject& param, char** out) const
{
    *out = nullptr;
    const IConstParamInfo& info = param.GetConstInfo();
    const std::string_view pattern = m_template.GetString();
    std::string text;
    size_t copy = 0;
    size_t scan = 0;
    while (true) {
        const size_t open = pattern.find('{', scan);
        if (open == std::string_view::npos)
            break;
        if (open + 1 < pattern.size() && pattern[open + 1] == '{') {
            text.append(pattern, copy, open - copy);
            text += '{';
            copy = scan = open + 2;
            continue;
        }
        const size_t close = pattern.find('}', open + 1);
        if (close == std::string_view::npos) {
            // An unclosed brace is text, copied with the rest later.
            scan = open + 1;
            continue;
        }
        text.append(pattern, copy, open - copy);
        const std::string_view placeholder = pattern.substr(open, close - open + 1);
        if (placeholder == "{value}") {
            AppendNumber(text, m_converter, param.GetValue());
        } else if (placeholder == "{unit}") {
            text += info.GetUnit();
        } else if (placeholder == "{min}") {
            AppendNumber(text, m_converter, info.GetMin());
        } else if (placeholder == "{max}") {
            AppendNumber(text, m_converter, info.GetMax());
        } else if (placeholder == "{default}") {
            AppendNumber(text, m_converter, info.GetDefault());
        } else if (placeholder == "{comment}") {
            text += info.GetComment();
        } else if (placeholder == "{name}") {
            text += info.GetName();
        } else if (placeholder == "{display_name}") {
            AppendDisplayName(text, info);
        } else if (placeholder == "{text_value}") {
            char* value = nullptr;
            if (info.GetValueToText())
                info.GetValueToText()->ValueToText(param.GetValue(), &value);
            AppendOwned(text, value);
        } else if (placeholder == "{as_string}") {
            AppendOwned(text, param.GetValueAsText());
        } else {
            text += placeholder;
        }
        copy = scan = close + 1;
    }
    text.append(pattern, copy, std::string_view::npos);
    *out = Velk::CoreUtilities::DuplicateString(text.c_str());
}

} // namespace Velk::DataModel::Objects
