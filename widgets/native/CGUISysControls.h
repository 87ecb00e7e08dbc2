#pragma once

// The native controls bound to the model: edit boxes over a string or a
// parameter's text, a check box over a parameter, a push button over an
// action and a drop-down list over a parameter's positions.
#include "core/events/TCommand.h"
#include "core/ownership/THolder.h"
#include "widgets/controls/CActionControl.h"
#include "widgets/controls/CParamControl.h"
#include "widgets/controls/CParamTextControl.h"
#include "widgets/controls/CStringControl.h"
#include "gui/controls/CButtons.h"
#include "gui/controls/CDropDownList.h"
#include "gui/controls/CTextEditBoxBase.h"

namespace Velk::DataModel::GUIWidgets {

// Writes at every change.
class CGUISysStringEditBox : public Velk::Core::THolder<Controls::CStringControl>,
                             public Velk::GUI::Widgets::CTextEditBoxBase
{
public:
    explicit CGUISysStringEditBox(Objects::ICaptureStringObject* string);
    ~CGUISysStringEditBox() override;

    Controls::CStringControl& GetControl() { return GetHeld(); }
};

// Writes at Return and focus loss; the parameter then shows its own text.
class CGUISysParamTextEditBox : public Velk::Core::THolder<Controls::CParamTextControl>,
                                public Velk::GUI::Widgets::CTextEditBoxBase
{
public:
    explicit CGUISysParamTextEditBox(Objects::ICaptureParamObject* param);
    ~CGUISysParamTextEditBox() override;

    Controls::CParamTextControl& GetControl() { return GetHeld(); }
};

// On above 0.5; a click writes the value and then 1 or 0 in one capture.
class CGUISysParamCheckBox : public Velk::GUI::Widgets::CCheckBoxBase
{
public:
    explicit CGUISysParamCheckBox(Objects::ICaptureParamObject* param);
    ~CGUISysParamCheckBox() override;

    Controls::CParamControl& GetControl() { return m_control; }
    Velk::GUI::IButtonEventsHandler* GetButtonEventsHandler() override { return &m_handler; }
    void InvalidateAll() override;

    class CGUISysParamCheckBoxEventsHandler : public Velk::GUI::IButtonEventsHandler
    {
    public:
        explicit CGUISysParamCheckBoxEventsHandler(CGUISysParamCheckBox* box) : m_box(box) {}
        void OnClicked() override;

    private:
        CGUISysParamCheckBox* m_box;
    };

private:
    Controls::CParamControl m_control;
    Velk::Core::TCommand<CGUISysParamCheckBox> m_refreshCommand;
    CGUISysParamCheckBoxEventsHandler m_handler;
};

// Runs an action, named and enabled as the action is.
class CGUISysActionButton : public Velk::GUI::Widgets::CButton
{
public:
    explicit CGUISysActionButton(Objects::IConstAction* action);
    ~CGUISysActionButton() override;

    Controls::CActionControl& GetControl() { return m_control; }
    void OnClicked() override;

private:
    void FollowEnabled();
    void TakeCaption();

    Controls::CActionControl m_control;
    Velk::Core::TCommand<CGUISysActionButton> m_enableCommand;
    Velk::Core::TCommand<CGUISysActionButton> m_captionCommand;
};

// Lists the texts of a parameter's positions and writes the chosen one.
class CGUISysParamDropDownList : public Velk::GUI::Widgets::CDropDownListWidgetBase
{
public:
    CGUISysParamDropDownList(Objects::ICaptureParamObject* param, bool fillItems);
    ~CGUISysParamDropDownList() override;

    Controls::CParamControl& GetControl() { return m_control; }
    Controls::CParamTextViewer& GetTextViewer() { return m_viewer; }
    void FillItems();
    // A parameter with more positions lists only the first this many: the
    // native list would take minutes and memory past its own limits.
    static constexpr int kMaxListedPositions = 1024;
    // The number of items listed for a parameter's count of positions.
    static int ListedPositionCount(double count);

    Velk::GUI::IDropDownListEventsHandler* GetDropDownEventsHandler() override { return &m_handler; }
    bool CreateUnder(Velk::GUI::IWidget* parent) override;
    void InvalidateAll() override;

    class CGUISysParamDropDownListEventsHandler : public Velk::GUI::IDropDownListEventsHandler
    {
    public:
        explicit CGUISysParamDropDownListEventsHandler(CGUISysParamDropDownList* list) : m_list(list) {}
        void OnSelectionAccepted() override;
        void OnSelectionChanged(int index) override;
        void OnSelectionCancelled() override;

    private:
        CGUISysParamDropDownList* m_list;
    };

private:
    // The number of positions (at least 1 when the parameter has any).
    int PositionCount() const;
    // The index of the parameter's position among count items.
    static int IndexOf(double position, int count);

    Controls::CParamControl m_control;
    Controls::CParamTextViewer m_viewer;
    Velk::Core::TCommand<CGUISysParamDropDownList> m_fillCommand;
    Velk::Core::TCommand<CGUISysParamDropDownList> m_refreshCommand;
    CGUISysParamDropDownListEventsHandler m_handler;
    bool m_handlerActive = true;
    bool m_fillItems;
};

} // namespace Velk::DataModel::GUIWidgets
