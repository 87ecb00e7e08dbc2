#include "appengine/publish/CommonWidgetAttributes.h"

#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/model/ISkinModel.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "appengine/publish/AttributeVocabularies.h"
#include "appengine/publish/CWidgetKeyEventsWrapper.h"
#include "appengine/publish/CWidgetMouseButtonsState.h"
#include "appengine/publish/CWidgetMouseDoubleClickEventWrapper.h"
#include "appengine/publish/CWidgetMousePositionWrapper.h"
#include "appengine/publish/CWidgetMouseWheelEventsWrapper.h"
#include "appengine/wrappers/TCaptureValueWrapper.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/events/TCommand.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/objects/CEnumToText.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/objects/CStringInfo.h"
#include "gui/core/IWidget.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

namespace Velk::AppEngine {

using Velk::Containers::IConstNamedAttributes;
using Velk::GUI::IWidgetBase;
using namespace Velk::DataModel::Objects;

bool ReadOpacityText(const char* text, float& opacity)
{
    if (Velk::CoreUtilities::IsNullOrEmpty(text))
        return false;
    const bool percent = std::strchr(text, '%') != nullptr;
    Velk::Containers::CNamedAttributes one;
    one.SetValue("opacity", text);
    double value = GetFloatAttribute(one, "opacity", percent ? 100.0 : 1.0);
    if (std::isnan(value))
        value = percent ? 100.0 : 1.0;
    if (percent)
        value *= 0.01;
    value = value < 0.0 ? 0.0 : value > 1.0 ? 1.0 : value;
    opacity = float(value);
    return true;
}

bool ApplyCommonWidgetAttributes(CSkinModelFactory& factory, IWidgetBase& widget,
                                 const IConstNamedAttributes& attributes, bool mouseSensitive)
{
    widget.Show(!IsAttributeFalse(attributes, "visible"));
    if (attributes.GetValue("auto_focus"))
        widget.SetFocusOnHover(!IsAttributeFalse(attributes, "auto_focus"));
    if (attributes.GetValue("accept_focus"))
        widget.SetTakesFocus(!IsAttributeFalse(attributes, "accept_focus"));
    if (mouseSensitive || attributes.GetValue("drag_source_ids"))
        widget.SetMouseSensitive(!IsAttributeFalse(attributes, "mouse_sensitive"));
    else
        widget.SetMouseSensitive(IsAttributeTrue(attributes, "mouse_sensitive"));
    const bool result = factory.ExposeEnabledParam(widget, attributes, "");
    float opacity = 1.0f;
    if (ReadOpacityText(attributes.GetValue("opacity"), opacity))
        widget.SetOpacity(opacity);
    return result;
}

namespace {

using Velk::DataModel::CreateCaptureValueWrapper;
using Velk::DataModel::CreateConstCaptureValueWrapper;

// The rows of one element: the factory, its filter, the identifier prefix.
class CEventRows
{
public:
    CEventRows(CSkinModelFactory& factory, IWidgetBase& widget, const IConstNamedAttributes& attributes,
               const char* id, const StopCommandSink& addStop)
        : m_factory(factory)
        , m_model(*factory.GetTargetModel())
        , m_filter(&factory.GetRequiredIdSet())
        , m_widget(widget)
        , m_attributes(attributes)
        , m_id(id)
        , m_addStop(addStop)
    {
    }

    std::string Full(const char* suffix) const { return m_id + "." + suffix; }
    bool Wanted(const char* suffix) const { return m_factory.IsRequired(Full(suffix).c_str()); }

    // A description named by the full identifier, refined by the element's
    // "<suffix>." attributes before the range is set.
    bool Describe(CParamInfo& info, const char* suffix, int type, double min, double max, double value,
                  bool refine = true)
    {
        info.SetName(Full(suffix).c_str());
        const bool described = !refine || m_factory.ApplyObjectAttributesWithPrefix(info, m_attributes, suffix);
        info.SetType(type);
        info.SetMin(min);
        info.SetMax(max);
        info.SetDefault(value);
        return described;
    }

    template <class TOwner, class TValue, class TGetter>
    bool AddConstParam(const char* suffix, TOwner* owner, CParamInfo& info, TGetter getter,
                       Velk::Core::IEventProvider* events)
    {
        auto* object = CreateConstCaptureValueWrapper<IConstParamInfo, TOwner, TValue>(owner, info, getter, events);
        return m_model.AddConstParam(Full(suffix).c_str(), object, m_filter, true);
    }

    bool AddEvent(const char* suffix, Velk::Core::IEventProvider& events)
    {
        return m_model.AddEventProvider(Full(suffix).c_str(), &events, m_filter, false);
    }

    // The model owns the publisher; its stop goes to the list.
    template <class TPublisher>
    TPublisher* Adopt(TPublisher* publisher)
    {
        m_factory.HandToModel(publisher);
        if (m_addStop)
            m_addStop(new Velk::Core::TCommand<TPublisher>(publisher, &TPublisher::Stop));
        return publisher;
    }

    bool MouseOver()
    {
        if (!Wanted("mouse_over"))
            return true;
        CParamInfo info;
        bool ok = Describe(info, "mouse_over", kParamTypeBoolean, 0, 1, 0, false);
        ok = AddConstParam<IWidgetBase, bool>("mouse_over", &m_widget, info, &IWidgetBase::IsMouseOver,
                                              m_widget.GetMouseEnterLeaveEvent()) && ok;
        return ok;
    }

    bool Positions(double scale)
    {
        using Wrapper = CWidgetMousePositionWrapper;
        struct SRow
        {
            const char* suffix;
            double (Wrapper::*get)() const;
            Velk::Core::IEventProvider& (Wrapper::*events)();
        };
        const SRow rows[] = {
            {"mouse_position.x", &Wrapper::GetX, &Wrapper::GetXChangedProvider},
            {"mouse_position.y", &Wrapper::GetY, &Wrapper::GetYChangedProvider},
            {"mouse_screen_position.x", &Wrapper::GetScreenX, &Wrapper::GetXChangedProvider},
            {"mouse_screen_position.y", &Wrapper::GetScreenY, &Wrapper::GetYChangedProvider},
        };
        Wrapper* position = nullptr;
        bool ok = true;
        for (const SRow& row : rows) {
            if (!ok)
                break;
            if (!Wanted(row.suffix))
                continue;
            if (!position)
                position = Adopt(new Wrapper(m_widget, scale));
            CParamInfo info;
            ok = Describe(info, row.suffix, kParamTypeContinuous, -DBL_MAX, DBL_MAX, 0);
            ok = AddConstParam<Wrapper, double>(row.suffix, position, info, row.get, &(position->*row.events)()) && ok;
        }
        return ok;
    }

    bool Buttons()
    {
        if (!Wanted("mouse_down"))
            return true;
        auto* buttons = Adopt(new CWidgetMouseButtonsState(m_widget));
        CParamInfo info;
        bool ok = Describe(info, "mouse_down", kParamTypeContinuous, 0, 4, 0);
        ok = AddConstParam<CWidgetMouseButtonsState, int32_t>("mouse_down", buttons, info,
                                                              &CWidgetMouseButtonsState::GetState,
                                                              &buttons->GetStateChangedProvider()) && ok;
        return ok;
    }

    bool Wheel()
    {
        const bool up = Wanted("mouse_wheel_up");
        const bool down = Wanted("mouse_wheel_down");
        if (!up && !down)
            return true;
        auto* wheel = Adopt(new CWidgetMouseWheelEventsWrapper(m_widget));
        bool ok = !up || AddEvent("mouse_wheel_up", wheel->GetUpProvider());
        if (ok && down)
            ok = AddEvent("mouse_wheel_down", wheel->GetDownProvider());
        return ok;
    }

    bool DoubleClick()
    {
        if (!Wanted("mouse_double_clicked"))
            return true;
        auto* clicks = Adopt(new CWidgetMouseDoubleClickEventWrapper(m_widget));
        return AddEvent("mouse_double_clicked", clicks->GetEventProvider());
    }

    template <class TKeys>
    bool Keys(const char* event, const char* characters, const char* key)
    {
        if (!Wanted(event))
            return true;
        auto* keys = Adopt(new TKeys(m_widget, m_attributes.GetValue("handled_keys")));
        if (!AddEvent(event, keys->GetEventProvider()))
            return false;
        bool ok = true;
        if (Wanted(characters)) {
            CStringInfo info(Full(characters).c_str(), nullptr, "");
            auto* object = CreateConstCaptureValueWrapper<IConstStringInfo, CWidgetKeyEventsWrapper, const char*>(
                keys, info, &CWidgetKeyEventsWrapper::GetCharacters, &keys->GetCharactersChangedProvider());
            ok = m_model.AddConstString(Full(characters).c_str(), object, m_filter, true);
        }
        if (!ok)
            return false;
        CParamInfo info;
        ok = Describe(info, key, kParamTypeInteger, 0, kKeyUnknown, 0);
        info.SetValueToText(new CEnumToText(kKeyNameList), true);
        return AddConstParam<CWidgetKeyEventsWrapper, int32_t>(key, keys, info, &CWidgetKeyEventsWrapper::GetKey,
                                                               &keys->GetKeyChangedProvider()) &&
               ok;
    }

    bool Focus()
    {
        if (!Wanted("focus"))
            return true;
        CParamInfo info;
        bool ok = Describe(info, "focus", kParamTypeBoolean, 0, 1, m_widget.HasFocus() ? 1 : 0);
        auto* object = CreateCaptureValueWrapper<IConstParamInfo, IWidgetBase, bool, bool>(
            &m_widget, info, &IWidgetBase::HasFocus, &IWidgetBase::SetFocus, m_widget.GetFocusChangedEvent());
        return m_model.AddParam(Full("focus").c_str(), object, m_filter, true) && ok;
    }

    bool Opacity()
    {
        if (!Wanted("opacity"))
            return true;
        CParamInfo info;
        bool ok = Describe(info, "opacity", kParamTypeContinuous, 0, 1, m_widget.GetOpacity());
        auto* object = CreateCaptureValueWrapper<IConstParamInfo, IWidgetBase, float, float>(
            &m_widget, info, &IWidgetBase::GetOpacity, &IWidgetBase::SetOpacity, m_widget.GetOpacityChangedEvent());
        return m_model.AddParam(Full("opacity").c_str(), object, m_filter, true) && ok;
    }

private:
    CSkinModelFactory& m_factory;
    ISkinModel& m_model;
    ISkinModelExposure* m_filter;
    IWidgetBase& m_widget;
    const IConstNamedAttributes& m_attributes;
    std::string m_id;
    const StopCommandSink& m_addStop;
};

} // namespace

bool PublishWidgetEvents(CSkinModelFactory& factory, IWidgetBase& widget, const IConstNamedAttributes& attributes,
                         double scale, const StopCommandSink& addStop)
{
    const char* id = attributes.GetValue("id");
    if (Velk::CoreUtilities::IsNullOrEmpty(id))
        return true;
    if (!factory.GetTargetModel())
        return false;
    CEventRows rows(factory, widget, attributes, id, addStop);
    bool ok = rows.MouseOver();
    ok = ok && rows.Positions(scale);
    ok = ok && rows.Buttons();
    ok = ok && rows.Wheel();
    ok = ok && rows.DoubleClick();
    ok = ok && rows.Keys<CWidgetKeyDownEventsWrapper>("key_pressed", "key_pressed.characters", "key_pressed.key");
    ok = ok && rows.Keys<CWidgetKeyUpEventsWrapper>("key_released", "key_released.characters", "key_released.key");
    ok = ok && rows.Focus();
    ok = ok && rows.Opacity();
    return ok;
}

} // namespace Velk::AppEngine
