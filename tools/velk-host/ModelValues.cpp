#include "ModelValues.h"

#include "CommandLine.h"

#include <charconv>

namespace AE = Velk::AppEngine;
using Velk::DataModel::ModelFaces::IConstParam;
using Velk::DataModel::ModelFaces::IConstString;
using Velk::DataModel::ModelFaces::IParam;
using Velk::DataModel::ModelFaces::IString;

namespace VelkHost {

namespace {

// The shortest text that reads back as the same double.
std::string NumberText(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string TakeText(char* text)
{
    std::string result = text ? text : "";
    delete[] text;
    return result;
}

} // namespace

bool SetModelValue(const AE::IAppObjectsDictionary& objects, const std::string& assignment, std::string& id)
{
    const size_t equals = assignment.find('=');
    id = assignment.substr(0, equals);
    const std::string value = assignment.substr(equals + 1);
    if (IParam* param = AE::FindTypedObject<IParam>(objects, id.c_str(), false)) {
        double number = 0;
        std::string why;
        // A number sets the value, any other text goes through the item texts.
        if (ParseNumber(value, number, why))
            param->SetValue(number);
        else
            param->SetValueFromText(value.c_str());
        return true;
    }
    if (IString* text = AE::FindTypedObject<IString>(objects, id.c_str(), false)) {
        text->SetValue(value.c_str());
        return true;
    }
    return false;
}

std::string ModelValueLine(const AE::IAppObjectsDictionary& objects, const std::string& id)
{
    if (IConstParam* param = AE::FindTypedObject<IConstParam>(objects, id.c_str(), false))
        return id + " = " + NumberText(param->GetValue()) + " (" + TakeText(param->GetValueAsText()) + ")\n";
    if (IConstString* text = AE::FindTypedObject<IConstString>(objects, id.c_str(), false)) {
        const char* value = text->GetValue();
        return id + " = \"" + (value ? value : "") + "\"\n";
    }
    return std::string();
}

} // namespace VelkHost
