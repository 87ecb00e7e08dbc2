// The description readers that every described model object shares, and the
// PARAM element, their simplest user.
#include "appengine/factory/CSkinModelFactory.h"

#include "appengine/helpers/CEventVantrel.h"
#include "appengine/model/IAppScriptEngine.h"
#include "appengine/objects/TRuntimeObjectFactory.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "core/attributes/INamedAttributes.h"
#include "core/runtime/CObjectsFactory.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/capture/CCaptureParam.h"
#include "datamodel/derived/CParamTextEnumValueBuilderString.h"
#include "datamodel/metadata/CMTSharedMetadata.h"
#include "datamodel/objects/CEnumToText.h"
#include "datamodel/objects/CParamValueToText.h"
#include "datamodel/objects/IObjectInfo.h"
#include "datamodel/templates/CParamDataToText.h"
#include "datamodel/values/CCustomPropertyLoading.h"
#include "datamodel/values/CustomPropertyFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace Velk::AppEngine {

using Velk::Containers::IConstNamedAttributes;
using Velk::CoreUtilities::IsNullOrEmpty;
using Velk::CoreUtilities::StringEquals;
using namespace Velk::DataModel::Objects;

namespace {

constexpr const char* kLoaderInterfaceId = "{B65A11D7-5588-436B-9418-4E0C965068B1}";

std::string Named(const char* prefix, const char* base)
{
    return std::string(prefix ? prefix : "") + base;
}

const char* Value(const IConstNamedAttributes& attributes, const std::string& name)
{
    return attributes.GetValue(name.c_str());
}

int CountSeparators(const char* list)
{
    return list ? static_cast<int>(std::count(list, list + std::strlen(list), ';')) : 0;
}

// The file an element came from, as a message names it: its name only.
std::string PrintableFileName(const char* path)
{
    const std::string text = path ? path : "";
    const size_t slash = text.find_last_of('/');
    const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    return name.empty() ? "skin" : name;
}

// The metadata name a file of that type asks its loader for: the type in
// lower case (its last extension) with "_file_loader", or "ANY_file_loader".
std::string LoaderItemName(const std::string& type)
{
    Velk::Core::CCharString name;
    if (type == "ANY" || !MakeFileHandlerName(("." + type).c_str(), "_file_loader", name))
        return type + "_file_loader";
    return name.GetString();
}

std::string FormatRangeEnd(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

bool CSkinModelFactory::ApplyObjectMetadataAttributes(DataModel::IObjectInfo& info, const IConstNamedAttributes& attributes,
                                                      const char* prefix)
{
    if (const char* name = Value(attributes, Named(prefix, "name")))
        info.SetName(name);
    if (const char* comment = Value(attributes, Named(prefix, "comment")))
        info.SetComment(comment);

    CMTSharedMetadata metadata;
    bool changed = false;
    bool ok = true;
    if (const char* locked = Value(attributes, Named(prefix, "locked"))) {
        if (StringEquals(locked, "always")) {
            metadata.AddLockedParam();
            changed = true;
        } else if (!StringEquals(locked, "never")) {
            metadata.AddLockedParam(IsAttributeTrue(attributes, Named(prefix, "locked").c_str()));
            changed = true;
        }
    }
    if (const char* context = Value(attributes, Named(prefix, "lock_context"))) {
        metadata.AddLockContext(context);
        changed = true;
    }
    if (const char* context = Value(attributes, Named(prefix, "persistence_context")); !IsNullOrEmpty(context)) {
        metadata.AddPersistenceContext(context);
        changed = true;
    }
    if (const char* types = Value(attributes, Named(prefix, "load_file_types")); !IsNullOrEmpty(types)) {
        const std::string list(types);
        size_t start = 0;
        while (start <= list.size()) {
            const size_t end = std::min(list.find(';', start), list.size());
            std::string item = list.substr(start, end - start);
            start = end + 1;
            if (item == "*.*")
                item = "ANY";
            else if (item.compare(0, 2, "*.") == 0)
                item = item.substr(2);
            const std::string attribute = Named(prefix, (item + "_file_loader").c_str());
            const char* classId = Value(attributes, attribute);
            if (IsNullOrEmpty(classId)) {
                Log(0, ("missing " + attribute + " attribute").c_str());
                ok = false;
            } else if (!Velk::Runtime::CObjectsFactory::Instance().IsRegistered(classId, kLoaderInterfaceId)) {
                Log(0, (std::string(classId) + ": invalid file loader type").c_str());
                ok = false;
            } else {
                metadata.AddFactory(
                    TRuntimeObjectFactory<IDynamicPropertyValueLoader>(LoaderItemName(item).c_str(), classId));
                changed = true;
            }
        }
    }
    if (changed)
        info.SetMetaDataFactory(&metadata);
    return ok;
}

bool CSkinModelFactory::ApplyNumberFormatAttributes(CParamValueToText& converter, const IConstNamedAttributes& attributes,
                                                    const char* prefix)
{
    if (const char* format = Value(attributes, Named(prefix, "value_format"))) {
        if (!*format || std::strchr(".#+- 0123456789", format[0])) {
            converter.SetValueFormat(format);
        } else {
            std::string text(m_parser ? m_parser->GetCurrentElementName() : "");
            text += ", '";
            text += format;
            text += "' : Invalid value format. Using default.";
            Log(1, text.c_str());
        }
    }
    converter.SetValueSuffix(IsAttributeTrue(attributes, Named(prefix, "value_suffix").c_str()));
    converter.SetDropTrailingZeros(IsAttributeTrue(attributes, Named(prefix, "drop_trailing_zeros").c_str()));
    converter.SetSignificantDigits(GetIntAttribute(attributes, Named(prefix, "significant_digits").c_str(), -1));
    converter.SetAddSpaceAfterValue(IsAttributeTrue(attributes, Named(prefix, "add_space_after_value").c_str()));
    return true;
}

bool CSkinModelFactory::ApplyValueTextAttributes(CParamDataToText& text, const IConstNamedAttributes& attributes,
                                                 const char* prefix)
{
    if (const char* content = Value(attributes, Named(prefix, "content")))
        text.SetTemplate(content);
    return ApplyNumberFormatAttributes(text.m_converter, attributes, prefix);
}

bool CSkinModelFactory::ApplyParamInfoAttributes(IParamInfo& info, const IConstNamedAttributes& attributes,
                                                 const char* prefix, bool subObjects)
{
    const char* type = Value(attributes, Named(prefix, "type"));
    int paramType = info.GetType();
    if (StringEquals(type, "boolean"))
        paramType = 0;
    else if (StringEquals(type, "integer") || StringEquals(type, "enumeration"))
        paramType = 1;
    info.SetType(paramType);
    if (paramType == 0 || paramType == 3) {
        info.SetMin(0);
        info.SetMax(1);
    }
    // An axis of a curve or surface reads its range behind its prefix.
    const bool hasMax = Value(attributes, Named(prefix, "max")) != nullptr;
    info.SetMax(GetFloatAttribute(attributes, Named(prefix, "max").c_str(), info.GetMax()));
    info.SetMin(GetFloatAttribute(attributes, Named(prefix, "min").c_str(), info.GetMin()));
    info.SetDefault(GetFloatAttribute(attributes, Named(prefix, "default").c_str(), info.GetDefault()));
    const char* unit = Value(attributes, Named(prefix, "unit"));
    info.SetUnit(unit ? unit : "");
    bool result = ApplyObjectMetadataAttributes(info, attributes, prefix);

    const std::string enumValuesName = Named(prefix, "enum_values");
    const char* enumValues = Value(attributes, enumValuesName);
    const bool isEnumeration = StringEquals(type, "enumeration");
    const auto warnSize = [&](int count) {
        if (hasMax && info.GetMax() - info.GetMin() != count)
            Log(1, "the number of values in the enumeration list is different from specified min/max range");
        info.SetMax(info.GetMin() + count);
    };

    const char* id = attributes.GetValue("id");
    std::string enumId, formatId, minId;
    if (!IsNullOrEmpty(id) && subObjects) {
        const std::string base = std::string(id) + "." + (prefix ? prefix : "");
        for (auto [name, out] : {std::pair<const char*, std::string*>{"enum_values", &enumId},
                                 {"value_format", &formatId},
                                 {"min", &minId}})
            if (IsRequired((base + name).c_str()))
                *out = base + name;
    }

    if (!enumId.empty() || !formatId.empty() || !minId.empty()) {
        auto* converter = new CParamValueToText("%.1f", false, "{value}");
        ApplyNumberFormatAttributes(*converter, attributes, nullptr);
        // The builder owns the converter and hands the parameter clones of it.
        auto* builder = new CParamTextEnumValueBuilderString(&info, converter);
        builder->SetCaseSensitive(IsAttributeTrue(attributes, Named(prefix, "case_sensitive").c_str()));
        if (const char* outOfBounds = attributes.GetValue("out_of_bounds_value"))
            builder->SetOutOfBoundsText(outOfBounds);
        if (type && enumValues && isEnumeration) {
            warnSize(CountSeparators(enumValues));
            builder->SetValue(enumValues);
        }
        builder->GetWritableInfo().SetName("Enum Values");
        if (!enumId.empty()) {
            result = ApplyObjectMetadataAttributes(builder->GetWritableInfo(), attributes,
                                                   (enumValuesName + ".").c_str()) && result;
            result = GetTargetModel()->AddStringWithDisconnect(enumId.c_str(), builder, m_requiredIds, true) && result;
        } else {
            GetTargetModel()->AddDisconnect(builder, true);
        }
        if (!formatId.empty()) {
            CStringInfo formatInfo(formatId.c_str());
            result = ApplyObjectMetadataAttributes(formatInfo, attributes,
                                                   (Named(prefix, "value_format") + ".").c_str()) && result;
            formatInfo.SetDefaultValue(converter->GetValueFormat());
            IStringObject* format = CreateValueFormatWrapper(converter, formatInfo);
            const bool added = GetTargetModel()->AddString(formatId.c_str(), format, m_requiredIds, true);
            result = added && result;
            if (added) {
                // A new format reaches the parameter through the builder's clones.
                Velk::Core::ICommand* rebuild = MakeCommand(builder, &CParamTextEnumValueBuilderString::Rebuild);
                HandToModel(rebuild);
                GetTargetModel()->AddDisconnect(new CEventVantrel(&format->GetValueChangedEventProvider(), rebuild), true);
            }
        }
    } else if (isEnumeration) {
        auto* converter = new CEnumToText(enumValues ? enumValues : "", static_cast<int>(info.GetMin()));
        converter->SetCaseSensitive(IsAttributeTrue(attributes, Named(prefix, "case_sensitive").c_str()));
        info.SetValueToText(converter, true);
        warnSize(CountSeparators(enumValues));
    } else {
        auto* converter = new CParamValueToText("%.1f", false, "{value}");
        ApplyNumberFormatAttributes(*converter, attributes, prefix);
        info.SetValueToText(converter, true);
    }

    const char* defaultText = Value(attributes, Named(prefix, "default"));
    if (enumValues && defaultText && info.GetValueToText()) {
        double value = 0;
        if (info.GetValueToText()->TextToValue(defaultText, &value))
            info.SetDefault(value);
    }
    return result;
}

bool CSkinModelFactory::StartParam(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsNullOrEmpty(id)) {
        Log(0, "Cannot create parameter, id field is empty.");
        return false;
    }
    if (!IsRequired(id))
        return true;
    auto* param = new CCaptureParam();
    param->SetClip(!AttributeEquals(attributes, "clip_value", "false"));
    const bool described = ApplyParamInfoAttributes(param->GetWritableInfo(), attributes, nullptr);
    param->SetValue(param->GetInfo().GetDefault());
    // Without "max" a parameter spans 0..0: whatever is set reads 0, which
    // the author rarely means.
    const IConstParamInfo& info = param->GetInfo();
    if (info.GetMin() == info.GetMax()) {
        std::string text = std::string("PARAM '") + id + "'";
        if (m_parser)
            text += " (" + PrintableFileName(m_parser->GetCurrentFilePath()) + " line " +
                    std::to_string(m_parser->GetCurrentLineNumber()) + ")";
        text += " has an empty range (min = max = " + FormatRangeEnd(info.GetMin()) +
                "): every value set reads that; give it a \"max\".";
        Log(1, text.c_str());
    }
    if (!GetTargetModel()->AddCaptureParam(id, param, m_requiredIds, true))
        return false;
    RegisterPersistenceIds(id, attributes);
    if (!described)
        return false;
    const char* script = attributes.GetValue("on_value_changed_script");
    IAppScriptEngine* engine = GetExistingScriptEngine();
    if (script && engine && !m_prototypeBuild) {
        Velk::Core::ICommand* command =
            engine->CreateScriptCommand(script, id, m_parser ? m_parser->GetCurrentFilePath() : "",
                                        m_parser ? m_parser->GetCurrentLineNumber() - 1 : 0);
        if (command) {
            HandToModel(command);
            GetTargetModel()->AddDisconnect(new CEventVantrel(&param->GetValueChangedEventProvider(), command), true);
        }
    }
    return described;
}

} // namespace Velk::AppEngine
