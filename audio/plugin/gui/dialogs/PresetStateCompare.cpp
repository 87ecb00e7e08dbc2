#include "audio/plugin/gui/dialogs/PresetStateCompare.h"

#include "audio/plugin/core/PluginFiles.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/serialization/ISerialize.h"

#include <tinyxml2.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace Velk::Audio::Plugin {

namespace {

namespace X = tinyxml2;
using Velk::Serialization::CXmlBaseDataObject;
using Velk::Serialization::CXmlDataObject;

// Numbers written with fewer digits than ours (a file made by hand or by an
// older writer) are alike within what Revert's check allows.
constexpr double kTolerance = 1e-9;
constexpr int kMaxDepth = CXmlBaseDataObject::kMaxObjectDepth + 2;

// The document's root written in the "Preset" context, as a preset's save.
class CPresetContextStream : public CXmlBaseDataObject
{
public:
    explicit CPresetContextStream(CXmlDataObject& document) : CXmlBaseDataObject(document.GetElement(), 0, nullptr, false)
    {
        m_attributes.SetValue("ApplicativeContext", "Preset");
        SetState(0, &m_attributes, false);
    }

private:
    Velk::Containers::CNamedAttributes m_attributes;
};

struct SRules
{
    bool preset = false;        // against a preset file: its name and file aside
    bool globalInputs = false;  // both take the input settings from the global ones
    bool globalOutputs = false; // and the output settings
};

struct SOutcome
{
    bool differs = false;
    bool oneSided = false; // a value only one of them holds
};

bool Number(const char* text, double& value)
{
    if (!text || !*text)
        return false;
    const char* end = text + std::strlen(text);
    const auto read = std::from_chars(text, end, value);
    return read.ec == std::errc() && read.ptr == end && std::isfinite(value);
}

bool SameText(const char* a, const char* b)
{
    a = a ? a : "";
    b = b ? b : "";
    if (std::strcmp(a, b) == 0)
        return true;
    double x = 0, y = 0;
    return Number(a, x) && Number(b, y) && std::fabs(x - y) <= kTolerance * std::max({1.0, std::fabs(x), std::fabs(y)});
}

bool IsOn(const X::XMLElement* element, const char* name)
{
    double value = 0;
    return element && Number(element->Attribute(name), value) && value != 0;
}

bool Named(const char* name, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [name](const char* n) { return std::strcmp(name, n) == 0; });
}

// `element` at `depth` below the state's root.
bool IgnoredAttribute(const X::XMLElement* element, int depth, const char* name, const SRules& rules)
{
    // Formats, not values.
    if (std::strcmp(name, "version") == 0)
        return true;
    if (depth == 0)
        return (rules.preset && Named(name, {"presetName", "presetFile", "applicativeContext"})) ||
               (rules.globalInputs && std::strcmp(name, "midiFeedback") == 0);
    // The flag itself, and the zoom, which is the window's and no preset's.
    return depth == 1 && std::strcmp(element->Name(), "GUI") == 0 &&
           Named(name, {"changedSincePresetLoaded", "skinZoom"});
}

bool IgnoredChild(int depth, const char* name, const SRules& rules)
{
    return depth == 0 && ((rules.globalInputs && std::strcmp(name, "inputCCSettings") == 0) ||
                          (rules.globalOutputs && std::strcmp(name, "outputCCSettings") == 0));
}

// The `index`th child of `parent` named `name` (counting from 0).
const X::XMLElement* NthChild(const X::XMLElement* parent, const char* name, int index)
{
    for (const X::XMLElement* child = parent->FirstChildElement(name); child; child = child->NextSiblingElement(name))
        if (index-- == 0)
            return child;
    return nullptr;
}

int IndexAmongSameNames(const X::XMLElement* child)
{
    int index = 0;
    for (const X::XMLElement* before = child->PreviousSiblingElement(child->Name()); before;
         before = before->PreviousSiblingElement(child->Name()))
        ++index;
    return index;
}

void Compare(const X::XMLElement* a, const X::XMLElement* b, int depth, const SRules& rules, SOutcome& outcome)
{
    if (outcome.differs)
        return;
    if (depth > kMaxDepth) {
        outcome.differs = true;
        return;
    }
    for (const X::XMLAttribute* attribute = a->FirstAttribute(); attribute; attribute = attribute->Next()) {
        if (IgnoredAttribute(a, depth, attribute->Name(), rules))
            continue;
        const X::XMLAttribute* other = b->FindAttribute(attribute->Name());
        if (!other) {
            outcome.oneSided = true;
        } else if (!SameText(attribute->Value(), other->Value())) {
            outcome.differs = true;
            return;
        }
    }
    for (const X::XMLAttribute* attribute = b->FirstAttribute(); attribute; attribute = attribute->Next())
        if (!IgnoredAttribute(b, depth, attribute->Name(), rules) && !a->FindAttribute(attribute->Name()))
            outcome.oneSided = true;
    if (!SameText(a->GetText(), b->GetText())) {
        outcome.differs = true;
        return;
    }
    for (const X::XMLElement* child = a->FirstChildElement(); child && !outcome.differs;
         child = child->NextSiblingElement()) {
        if (IgnoredChild(depth, child->Name(), rules))
            continue;
        if (const X::XMLElement* other = NthChild(b, child->Name(), IndexAmongSameNames(child)))
            Compare(child, other, depth + 1, rules, outcome);
        else
            outcome.oneSided = true;
    }
    for (const X::XMLElement* child = b->FirstChildElement(); child; child = child->NextSiblingElement())
        if (!IgnoredChild(depth, child->Name(), rules) && !NthChild(a, child->Name(), IndexAmongSameNames(child)))
            outcome.oneSided = true;
}

} // namespace

std::unique_ptr<CXmlDataObject> WritePresetState(const Velk::Serialization::ISerialize& state)
{
    auto document = std::make_unique<CXmlDataObject>("Preset");
    CPresetContextStream stream(*document);
    if (!state.SerializeTo(stream) || !document->GetElement())
        return nullptr;
    return document;
}

bool SameStateValues(const CXmlBaseDataObject& a, const CXmlBaseDataObject& b)
{
    if (!a.GetElement() || !b.GetElement())
        return false;
    SOutcome outcome;
    Compare(a.GetElement(), b.GetElement(), 0, SRules(), outcome);
    return !outcome.differs && !outcome.oneSided;
}

EPresetFileMatch MatchPresetFile(const CXmlBaseDataObject& state)
{
    const X::XMLElement* root = state.GetElement();
    const char* file = root ? root->Attribute("presetFile") : nullptr;
    if (!file || !*file)
        return EPresetFileMatch::Unknown;
    CXmlDataObject document("Preset");
    if (!LoadPluginXmlFile(file, "Preset", document) || !document.GetElement())
        return EPresetFileMatch::Unknown;
    const X::XMLElement* held = document.GetElement();
    SRules rules;
    rules.preset = true;
    rules.globalInputs = IsOn(root, "useGlobalInputCCSettings") && IsOn(held, "useGlobalInputCCSettings");
    rules.globalOutputs = IsOn(root, "useGlobalOutputCCSettings") && IsOn(held, "useGlobalOutputCCSettings");
    SOutcome outcome;
    Compare(root, held, 0, rules, outcome);
    if (outcome.differs)
        return EPresetFileMatch::Differs;
    return outcome.oneSided ? EPresetFileMatch::Partly : EPresetFileMatch::Same;
}

std::unique_ptr<CXmlDataObject> CopyState(const CXmlBaseDataObject& state)
{
    const X::XMLElement* from = state.GetElement();
    if (!from)
        return nullptr;
    auto copy = std::make_unique<CXmlDataObject>(from->Name());
    X::XMLElement* to = copy->GetElement();
    if (!to)
        return nullptr;
    for (const X::XMLAttribute* attribute = from->FirstAttribute(); attribute; attribute = attribute->Next())
        to->SetAttribute(attribute->Name(), attribute->Value());
    for (const X::XMLNode* child = from->FirstChild(); child; child = child->NextSibling())
        to->InsertEndChild(child->DeepClone(to->GetDocument()));
    return copy;
}

void SetPresetChangedFlag(CXmlBaseDataObject& state, bool changed)
{
    X::XMLElement* root = state.GetElement();
    if (X::XMLElement* gui = root ? root->FirstChildElement("GUI") : nullptr)
        gui->SetAttribute("changedSincePresetLoaded", changed ? "1" : "0");
}

} // namespace Velk::Audio::Plugin
