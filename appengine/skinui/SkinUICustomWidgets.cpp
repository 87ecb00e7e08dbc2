// The elements of custom widget tags that an application registers with the
// element handler: each element asks the tag's factory for a widget, hosts
// it in a wrapper light widget, sizes it, and connects it to the model once
// the model is built.
#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/model/ISkinModel.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "appengine/skinui/CCustomWidgetConnect.h"
#include "appengine/skinui/CCustomWidgetType.h"
#include "appengine/skinui/CLinkGuiConnect.h"
#include "appengine/skinui/CPreProGuiConnect.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "appengine/skinui/ICustomWidgetFactory.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/events/TArgReturnCommand.h"
#include "core/runtime/CDynamicObject.h"
#include "gui/custom/CCustomWidgetWrapper.h"

#include <climits>
#include <cmath>
#include <memory>
#include <string>

namespace Velk::AppEngine {

using H = CSkinUIElementsHandler;

namespace {

// A size attribute: -1 when absent or not entirely a number; "true" 1 and
// "false" 0.
double ReadSizeAttribute(const H::Attributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    if (!value)
        return -1.0;
    double number = 0.0;
    if (ParseWholeDouble(value, number))
        return std::isfinite(number) ? number : -1.0;
    if (std::string(value) == "true")
        return 1.0;
    if (std::string(value) == "false")
        return 0.0;
    return -1.0;
}

// Truncated, within what an int holds.
int Truncate(double value)
{
    if (value <= double(INT_MIN))
        return INT_MIN;
    if (value >= double(INT_MAX))
        return INT_MAX;
    return int(value);
}

// What the widget's drawer prefers; 0 x 0 without a drawer, -1 for an axis
// without preference.
void GetPreferredSize(ICustomWidget& widget, int& width, int& height)
{
    width = 0;
    height = 0;
    if (ICustomWidgetDrawer* drawer = widget.GetDrawer()) {
        width = drawer->GetWidth() < 0 ? -1 : drawer->GetWidth();
        height = drawer->GetHeight() < 0 ? -1 : drawer->GetHeight();
    }
}

} // namespace

// ------------------------------------------------------------- connections

IAppGuiNotifier* CLinkGuiConnect::GetNotifier()
{
    return m_wrapper;
}

IAppGuiNotifier* CPreProGuiConnect::GetNotifier()
{
    return m_wrapper;
}

bool CCustomWidgetConnect::Execute()
{
    CLinkGuiConnect connection(m_factory, &m_wrapper);
    ICustomWidget* widget = m_wrapper.GetCustomWidget();
    if (!widget)
        return false;
    IAppObjectsDictionary& objects = m_factory.GetObjectsDictionary();
    bool published = false;
    if (Velk::GUI::IWidget* parent = m_wrapper.GetParentWidget()) {
        auto* object = new Velk::Runtime::CDynamicObject();
        object->AddMember(new Velk::Core::TOwnership<Velk::GUI::IWidget>(parent, false), Velk::GUI::kWidgetHolderTypeId);
        published = objects.AddObject(kCurrentWidgetId, object, true);
    }
    void* previous = widget->SetContext(m_factory.GetMessageLog());
    bool connected = false;
    try {
        connected = widget->Connect(&connection);
    } catch (...) {
        connected = false;
    }
    widget->SetContext(previous);
    if (published)
        objects.RemoveObject(kCurrentWidgetId);
    return connected;
}

// ----------------------------------------------------------- registration

bool CCustomWidgetType::PreParse(const Velk::Containers::IConstNamedAttributes& attributes)
{
    return m_handler.PreParseCustomWidget(*this, attributes);
}

bool CCustomWidgetType::Build(const Velk::Containers::IConstNamedAttributes& attributes)
{
    return m_handler.StartCustomWidget(*this, attributes);
}

bool H::RegisterCustomWidget(const char* name, const ICustomWidgetFactory* factory, bool owned)
{
    if (!name || !*name || !factory) {
        if (owned)
            delete factory;
        return false;
    }
    m_customWidgets.push_back(std::make_unique<CCustomWidgetType>(factory, owned, *this, name));
    return true;
}

void H::RegisterCustomWidgetHandlers(bool preParse)
{
    if (!m_parser)
        return;
    using Start = Velk::Core::TArgReturnCommand<CCustomWidgetType, bool, const Attributes&>;
    for (const std::unique_ptr<CCustomWidgetType>& type : m_customWidgets) {
        m_parser->SetElementStartHandler(
            type->GetName(), new Start(type.get(), preParse ? &CCustomWidgetType::PreParse : &CCustomWidgetType::Build));
        if (!preParse)
            RegisterEndHandler(*m_parser, type->GetName(), this, &H::EndWidget);
    }
}

// --------------------------------------------------------------- elements

bool H::PreParseCustomWidget(const CCustomWidgetType& type, const Attributes& attributes)
{
    CollectDragDropIds(attributes);
    const ICustomWidgetFactory* factory = type.GetFactory();
    ICustomWidget* widget = factory ? factory->CreateWidget(attributes) : nullptr;
    if (!widget)
        return false;
    // The wrapper owns the widget: both go at the end of this pass.
    CCustomWidgetWrapper wrapper(widget);
    CPreProGuiConnect connection(*m_modelFactory, &wrapper);
    void* previous = widget->SetContext(nullptr);
    try {
        widget->Connect(&connection);
        widget->Disconnect();
    } catch (...) {
    }
    widget->SetContext(previous);
    return true;
}

bool H::StartCustomWidget(const CCustomWidgetType& type, const Attributes& attributes)
{
    PushStyleContext(attributes, false);
    const ICustomWidgetFactory* factory = type.GetFactory();
    ICustomWidget* widget = factory ? factory->CreateWidget(attributes) : nullptr;
    if (!widget) {
        // Nothing placed; the element's end still closes a placement level.
        PushPlacementContext(SPlacementFrame{GetWindowHost(), GetWidgetHost(), GetLightWidgetHost(), GetHostExtra()},
                             GetLastCreated());
        return false;
    }
    auto* wrapper = new CCustomWidgetWrapper(widget);
    AddLinkCommand(new CCustomWidgetConnect(*m_modelFactory, *wrapper));

    const double widthAttribute = ReadSizeAttribute(attributes, "width");
    const double heightAttribute = ReadSizeAttribute(attributes, "height");
    int preferredWidth = 0;
    int preferredHeight = 0;
    GetPreferredSize(*widget, preferredWidth, preferredHeight);
    const int width = widthAttribute == -1.0 ? preferredWidth : Truncate(widthAttribute);
    const int height = heightAttribute == -1.0 ? preferredHeight : Truncate(heightAttribute);

    Velk::Containers::CNamedAttributes copy(attributes);
    if (!attributes.GetValue("width") && preferredWidth != -1)
        copy.SetValue("width", std::to_string(preferredWidth).c_str());
    if (!attributes.GetValue("height") && preferredHeight != -1)
        copy.SetValue("height", std::to_string(preferredHeight).c_str());
    // In pixels, as every widget's size: the layout takes the design size
    // back at the scale the element is built at.
    const double scale = PixelScaleFactor();
    const auto pixels = [scale](int size) {
        return size <= 0 || !std::isfinite(scale) ? 0 : Truncate(std::round(size * scale));
    };
    wrapper->SetSize(Velk::Core::C2DSize(pixels(width), pixels(height)));

    const bool mouseSensitive = widget->GetMouseHandler() != nullptr;
    const bool attached =
        AttachLightWidget(wrapper, copy, mouseSensitive, true, preferredWidth == -1, preferredHeight == -1, true);
    if (ISkinModel* model = m_modelFactory->GetModel())
        model->AddDisconnect(wrapper, false);
    return attached;
}

} // namespace Velk::AppEngine
