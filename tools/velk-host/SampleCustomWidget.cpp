// SAMPLE_METER: a custom widget drawn with GDI, 120 x 14 unless the element
// sizes it, a bar in "color" (#RRGGBB) over a dark rail as long as the value
// of the parameter named by "param_id" within its range.
#include "SampleCustomWidget.h"

#include "appengine/factory/ModelLookups.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "appengine/skinui/CSkinUIFactory.h"
#include "appengine/skinui/IAppGuiConnect.h"
#include "appengine/skinui/ICustomWidgetFactory.h"
#include "core/attributes/INamedAttributes.h"
#include "core/events/TCommand.h"
#include "core/runtime/IDynamicObject.h"
#include "datamodel/objects/IParamInfo.h"
#include "platform/win32/WinGdi.h"
#include "platform/win32/WinUser.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace AE = Velk::AppEngine;

namespace {

class CSampleMeter : public AE::ICustomWidget, public AE::ICustomWidgetDrawer
{
public:
    CSampleMeter(const std::string& paramId, const Velk::Graphics::CColor3& colour)
        : m_paramId(paramId), m_colour(colour), m_redraw(this, &CSampleMeter::Redraw)
    {
    }
    ~CSampleMeter() override { Disconnect(); }

    // ICustomWidget
    void* SetContext(void* context) override
    {
        void* previous = m_context;
        m_context = context;
        return previous;
    }
    bool Connect(AE::IAppGuiConnect* connection) override
    {
        Disconnect();
        m_notifier = connection ? connection->GetNotifier() : nullptr;
        Velk::Runtime::IDynamicObject* object = connection ? connection->GetObject(m_paramId.c_str()) : nullptr;
        m_param = object ? static_cast<Velk::DataModel::ModelFaces::IConstParam*>(object->GetInterface(
                               AE::TLookupKind<Velk::DataModel::ModelFaces::IConstParam>::GetId()))
                         : nullptr;
        if (m_param)
            m_param->GetValueChangedEventProvider().AddListener(&m_redraw);
        return m_param != nullptr;
    }
    void Disconnect() override
    {
        if (m_param)
            m_param->GetValueChangedEventProvider().RemoveListener(&m_redraw);
        m_param = nullptr;
        m_notifier = nullptr;
    }
    AE::ICustomWidgetDrawer* GetDrawer() override { return this; }
    AE::ICustomWidgetKeyboardHandler* GetKeyboardHandler() override { return nullptr; }
    Velk::GUI::IMouseTarget* GetMouseHandler() override { return nullptr; }

    // ICustomWidgetDrawer
    int GetWidth() override { return 120; }
    int GetHeight() override { return 14; }
    void SetWidth(int width) override { m_width = width; }
    void SetHeight(int height) override { m_height = height; }
    void Draw(HDC dc, double scaleX, double scaleY) override
    {
        const int width = int(std::lround(m_width * scaleX));
        const int height = int(std::lround(m_height * scaleY));
        Fill(dc, RECT{0, 0, width, height}, RGB(0x30, 0x34, 0x38));
        Fill(dc, RECT{0, 0, int(std::lround(width * Fraction())), height}, RGB(m_colour.r, m_colour.g, m_colour.b));
    }
    bool IsTransparent() override { return false; }
    bool HitTest(int, int) override { return false; }

private:
    static void Fill(HDC dc, const RECT& area, COLORREF colour)
    {
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &area, brush);
        DeleteObject(brush);
    }
    double Fraction() const
    {
        if (!m_param)
            return 0.0;
        const auto& info = m_param->GetInfo();
        const double span = info.GetMax() - info.GetMin();
        const double fraction = span > 0 ? (m_param->GetValue() - info.GetMin()) / span : 0.0;
        return std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    }
    void Redraw()
    {
        if (m_notifier)
            m_notifier->Invalidate(0, 0, m_width, m_height);
    }

    std::string m_paramId;
    Velk::Graphics::CColor3 m_colour;
    Velk::Core::TCommand<CSampleMeter> m_redraw;
    Velk::DataModel::ModelFaces::IConstParam* m_param = nullptr;
    AE::IAppGuiNotifier* m_notifier = nullptr;
    void* m_context = nullptr;
    int m_width = 0;
    int m_height = 0;
};

class CSampleMeterFactory : public AE::ICustomWidgetFactory
{
public:
    ICustomWidgetFactory* Clone() const override { return new CSampleMeterFactory; }
    AE::ICustomWidget* CreateWidget(const Velk::Containers::IConstNamedAttributes& attributes) const override
    {
        const char* param = attributes.GetValue("param_id");
        Velk::Graphics::CColor3 colour;
        AE::ReadColorAttribute(colour, attributes, "color", Velk::Graphics::CColor3{0x40, 0xB0, 0xF0});
        return new CSampleMeter(param ? param : "", colour);
    }
};

} // namespace

namespace VelkHost {

void RegisterSampleCustomWidgets(AE::CSkinUIFactory& loader)
{
    loader.RegisterCustomWidget("SAMPLE_METER", new CSampleMeterFactory, true);
}

} // namespace VelkHost
