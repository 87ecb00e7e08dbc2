#pragma once

// A model string shown as text: read-only, or a text field that opens the
// string fine-edit dialog on a click and resets on the right button.
#include "widgets/controls/CStringControl.h"
#include "widgets/dialogs/FineEditDialogs.h"
#include "graphics/drawers/CTextDrawer.h"
#include "gui/lightwidgets/CLightWidget.h"

namespace Velk::DataModel::GUIWidgets {

class CGUIStringViewer : public Velk::GUI::CLightWidget
{
public:
    explicit CGUIStringViewer(Velk::DataModel::Objects::IConstCaptureStringObject* string = nullptr,
                              bool transparent = true, bool fit = false);
    ~CGUIStringViewer() override;

    Velk::Graphics::I2DGraphics* GetGraphics() override { return &m_text; }

    Velk::DataModel::Controls::CStringViewer& GetViewer() { return m_viewer; }
    Velk::Graphics::CTextDrawer& GetTextDrawer() { return m_text; }

private:
    Velk::DataModel::Controls::CStringViewer m_viewer;
    Velk::Graphics::CTextDrawer m_text;
};

class CGUIStringEditableViewer : public Velk::GUI::CLightWidget
{
public:
    class CMouseEvents : public Velk::GUI::CMouseTarget
    {
    public:
        CMouseEvents(Velk::GUI::IMouseTarget* inner, CGUIStringEditableViewer& widget);
        ~CMouseEvents() override;
        CMouseEvents(const CMouseEvents&) = delete;
        CMouseEvents& operator=(const CMouseEvents&) = delete;

        bool OnClick(const Velk::GUI::IMouseEvent& event) override;
        bool OnDoubleClick(const Velk::GUI::IMouseEvent& event) override;
        bool OnRightButtonDown(const Velk::GUI::IMouseEvent& event) override;

        // On: a click opens the editor; off: a double click does.
        void SetSingleClickEditing(bool single) { m_singleClick = single; }
        bool IsSingleClickEditing() const { return m_singleClick; }
        const FineEditDialogSlot& GetDialog() const { return m_dialog; }

    private:
        void OpenEditor(const Velk::GUI::IMouseEvent& event);

        CGUIStringEditableViewer& m_widget;
        FineEditDialogSlot m_dialog;
        bool m_singleClick = true;
    };

    explicit CGUIStringEditableViewer(Velk::DataModel::Objects::ICaptureStringObject* string = nullptr,
                                      bool transparent = true, bool fit = false);
    ~CGUIStringEditableViewer() override;

    Velk::GUI::IMouseTarget& GetUserMouseTarget() override { return m_mouse; }
    Velk::Graphics::I2DGraphics* GetGraphics() override { return &m_text; }

    Velk::DataModel::Controls::CStringControl& GetStringControl() { return m_control; }
    Velk::Graphics::CTextDrawer& GetTextDrawer() { return m_text; }
    CMouseEvents& GetMouseEvents() { return m_mouse; }

private:
    Velk::DataModel::Controls::CStringControl m_control;
    Velk::Graphics::CTextDrawer m_text;
    CMouseEvents m_mouse;
};

} // namespace Velk::DataModel::GUIWidgets
