// The six selector elements: a selector published under its identifier, its
// candidates connected when the model is linked, and its index (and, for
// read only parameters, its validity) published when the model uses them.
#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/factory/TFollowedConnectCommand.h"

#include "appengine/parser/SkinAttributeReaders.h"
#include "appengine/selectors/TCaptureObjectSelector.h"
#include "core/attributes/INamedAttributes.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/objects/CParamInfo.h"

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>

namespace Velk::AppEngine {

using Velk::Containers::IConstNamedAttributes;
using Velk::CoreUtilities::IsNullOrEmpty;
using namespace Velk::DataModel;
using Velk::DataModel::Objects::CParamInfo;

template <class TSelector, class TCandidate>
bool CSkinModelFactory::StartSelector(const IConstNamedAttributes& attributes, const SSelectorTexts& texts,
                                      const std::function<bool(const char*, TSelector*)>& publish,
                                      bool constParams)
{
    const char* id = attributes.GetValue("id");
    if (IsNullOrEmpty(id)) {
        Log(0, texts.idError);
        return false;
    }
    // Nothing refers to it: a correct skin must still load.
    if (!IsRequired(id))
        return true;
    auto* selector = new TSelector();
    if (!publish(id, selector))
        return false;
    GetTargetModel()->AddDisconnect(selector, false);
    const char* list = attributes.GetValue(texts.listAttribute);
    if (IsNullOrEmpty(list)) {
        Log(0, texts.listError);
        return false;
    }
    const bool required = !(constParams && IsAttributeTrue(attributes, "weak_link"));
    const std::string candidates(list);
    int count = 0;
    for (size_t start = 0; start <= candidates.size(); ++count) {
        const size_t end = std::min(candidates.find(';', start), candidates.size());
        // Followed as ConnectFollowed does: a candidate of a collection item
        // leaves its place empty when the item goes and fills it again when
        // the item comes back. The watch stops when the model holding the
        // selector disconnects, before the objects it watches go.
        using Place = typename TSelector::CPlace;
        auto watch = std::make_shared<CDeferredWatch>();
        AddLinkCommand(new TFollowedMemberConnectCommand<Place, TCandidate>(
            m_objects, &selector->AddPlace(), &Place::Follow, candidates.substr(start, end - start).c_str(), watch,
            required));
        GetTargetModel()->AddDisconnect(new CStopWatchOnDisconnect(watch), true);
        start = end + 1;
    }

    bool result = true;
    IParamObject* index = nullptr;
    const std::string indexId = std::string(id) + ".selected_index";
    if (IsRequired(indexId.c_str())) {
        CParamInfo info;
        info.SetName(indexId.c_str());
        result = ApplyObjectAttributesWithPrefix(info, attributes, "selected_index") && result;
        info.SetType(1);
        info.SetMin(-1);
        info.SetMax(count - 1);
        info.SetDefault(0);
        index = CreateSelectedIndexWrapper(selector, info);
        result = GetTargetModel()->AddParam(indexId.c_str(), index, m_requiredIds, true) && result;
    }
    if constexpr (std::is_same_v<TSelector, CConstParamSelector>) {
        const std::string validId = std::string(id) + ".is_target_valid";
        if (IsRequired(validId.c_str())) {
            CParamInfo info;
            info.SetName(validId.c_str());
            result = ApplyObjectAttributesWithPrefix(info, attributes, "is_target_valid") && result;
            info.SetType(0);
            info.SetMin(0);
            info.SetMax(1);
            info.SetDefault(0);
            // Told on another index and when the selected item goes or comes.
            IConstParamObject* valid =
                CreateTargetValidWrapper(selector, info, &selector->GetTargetChangedEventProvider(), selector);
            result = GetTargetModel()->AddConstParam(validId.c_str(), valid, m_requiredIds, true) && result;
        }
    }
    return result;
}

namespace {

const CSkinModelFactory::SSelectorTexts kParamTexts{"param_ids", "Cannot create param selector, id field is empty.",
                                                    "Cannot create param selector, param_ids field is empty."};
const CSkinModelFactory::SSelectorTexts kStringTexts{"string_ids", "Cannot create string selector, id field is empty.",
                                                     "Cannot create string selector, string_ids field is empty."};
const CSkinModelFactory::SSelectorTexts kPropertyTexts{
    "object_ids", "Cannot create property selector, id field is empty.",
    "Cannot create property selector, custom_prop_ids field is empty."};
const CSkinModelFactory::SSelectorTexts kConstPropertyTexts{
    "object_ids", "Cannot create property selector, id field is empty.",
    "Cannot create property selector, object_ids field is empty."};

} // namespace

bool CSkinModelFactory::StartParamSelector(const IConstNamedAttributes& attributes)
{
    return StartSelector<CParamSelector, SelectorTypes::IParam>(
        attributes, kParamTexts,
        [this](const char* id, CParamSelector* s) { return GetTargetModel()->AddParam(id, s, m_requiredIds, true); });
}

bool CSkinModelFactory::StartConstParamSelector(const IConstNamedAttributes& attributes)
{
    return StartSelector<CConstParamSelector, SelectorTypes::IConstParam>(
        attributes, kParamTexts,
        [this](const char* id, CConstParamSelector* s) {
            return GetTargetModel()->AddConstParam(id, s, m_requiredIds, true);
        },
        true);
}

bool CSkinModelFactory::StartStringSelector(const IConstNamedAttributes& attributes)
{
    return StartSelector<CStringSelector, SelectorTypes::IString>(
        attributes, kStringTexts,
        [this](const char* id, CStringSelector* s) { return GetTargetModel()->AddString(id, s, m_requiredIds, true); });
}

bool CSkinModelFactory::StartConstStringSelector(const IConstNamedAttributes& attributes)
{
    return StartSelector<CConstStringSelector, SelectorTypes::IConstString>(
        attributes, kStringTexts, [this](const char* id, CConstStringSelector* s) {
            return GetTargetModel()->AddConstString(id, s, m_requiredIds, true);
        });
}

bool CSkinModelFactory::StartPropertySelector(const IConstNamedAttributes& attributes)
{
    return StartSelector<CPropertySelector, SelectorTypes::ICustom>(
        attributes, kPropertyTexts, [this](const char* id, CPropertySelector* s) {
            return GetTargetModel()->AddCustomProperty(id, s, m_requiredIds, true);
        });
}

bool CSkinModelFactory::StartConstPropertySelector(const IConstNamedAttributes& attributes)
{
    return StartSelector<CConstPropertySelector, SelectorTypes::IConstCustom>(
        attributes, kConstPropertyTexts, [this](const char* id, CConstPropertySelector* s) {
            return GetTargetModel()->AddConstCustomProperty(id, s, m_requiredIds, true);
        });
}

} // namespace Velk::AppEngine
