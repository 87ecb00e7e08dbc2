#include "gui/dialogs/CDropDownDialog.h"

#include "datamodel/capture/CCaptureText.h"
#include "graphics/drawers/CTextDrawer.h"
#include "gui/windows/CenterWindow.h"
#include "gui/windows/Win32Windows.h"

#include <algorithm>
#include <cstring>

namespace Velk::GUI::Dialogs {

using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;

namespace {

constexpr int kHorizontalMargin = 20;
constexpr int kVerticalMargin = 10;
constexpr int kSpacing = 5;
constexpr int kButtonSpacing = 10;

} // namespace

// The message line: a text that sizes itself to fit.
class CDropDownDialog::CLabel : public CWidget
{
public:
    CLabel() : m_drawer(&m_text, true)
    {
        m_drawer.SetTransparent(true);
        Velk::Graphics::TextFormat format;
        format.horizontalAlignment = 0;
        m_drawer.SetTextFormat(format);
    }
    ~CLabel() override { DestroySystemObject(); }

    bool CreateUnder(IWidget* parent) override
    {
        return CreateChildWindow(parent ? parent->GetHandle() : nullptr, false, false, 0);
    }
    Velk::Graphics::I2DGraphics* GetHostedGraphics() override { return &m_drawer; }
    bool IsTransparent() override { return true; }

    C2DSize TextSize() const
    {
        C2DSize size;
        m_drawer.GetSize(size);
        return size;
    }

    Velk::DataModel::CCaptureText m_text;

private:
    Velk::Graphics::CTextDrawer m_drawer;
};

CDropDownDialog::CDropDownDialog() : m_eventsTarget(*this), m_label(std::make_unique<CLabel>())
{
    m_eventsTarget.SetInner(CWindow::GetEventsTarget());
    // Both buttons follow the focus; OK ends up as the default.
    m_defaultButtons.SetDefaultButton(&m_cancel);
    m_defaultButtons.SetDefaultButton(&m_ok);
    SetCloseOnEscape(true);
}

CDropDownDialog::~CDropDownDialog()
{
    if (m_okCommand)
        m_ok.GetClickedEvent()->RemoveListener(m_okCommand.get());
    if (m_cancelCommand)
        m_cancel.GetClickedEvent()->RemoveListener(m_cancelCommand.get());
    m_defaultButtons.Clear();
    m_list.DestroySystemObject();
    m_ok.DestroySystemObject();
    m_cancel.DestroySystemObject();
    m_label.reset();
}

void CDropDownDialog::AddChoice(const char* text)
{
    m_choices.emplace_back(text ? text : "");
    if (text)
        m_longest = std::max(m_longest, int(std::strlen(text)));
    ++m_choiceCount;
}

void CDropDownDialog::SetMessage(const char* text)
{
    m_label->m_text.SetValue(text);
}

IWidget& CDropDownDialog::GetMessageWidget()
{
    return *m_label;
}

bool CDropDownDialog::Create(HWND parent)
{
    return CreateWithClass(parent, "::_Velk_GUI_DialogWindowClass64_", 0, GetSysColorBrush(COLOR_BTNFACE),
                           WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | (IsEnabled() ? 0 : WS_DISABLED), 0);
}

bool CDropDownDialog::CEventsTarget::OnCreate(const IWindowCreateEvent& event)
{
    if (!m_dialog.Build())
        return false;
    return CWidgetEventsTarget::OnCreate(event);
}

bool CDropDownDialog::Build()
{
    IWidget* content = GetContentWidget();
    if (!content)
        return false;
    m_list.CreateUnder(content);
    m_list.InitStorage(m_choiceCount, m_longest);
    for (const Velk::Core::CCharString& choice : m_choices)
        m_list.AddItem(choice.GetString());
    m_list.SetSelection(0);
    m_ok.CreateUnder(content);
    m_cancel.CreateUnder(content);
    // The widget's size becomes its text's; take the text's first.
    m_label->SetSize(m_label->TextSize());
    m_label->CreateUnder(content);
    m_defaultButtons.SetDefaultButton(&m_ok);
    m_ok.SetText("Ok");
    m_cancel.SetText("Cancel");
    LayOut(content);
    Win32::CenterWindow(m_window, GetOwnerHandle());
    if (!m_okCommand) {
        m_okCommand = std::make_unique<Velk::Core::TCommand<CDropDownDialog>>(this, &CDropDownDialog::OnOk);
        m_cancelCommand = std::make_unique<Velk::Core::TCommand<CDropDownDialog>>(this, &CDropDownDialog::OnCancel);
        m_ok.GetClickedEvent()->AddListener(m_okCommand.get());
        m_cancel.GetClickedEvent()->AddListener(m_cancelCommand.get());
    }
    m_list.SetFocus(true);
    return true;
}

// One vertical column with margins 20 x 10 and spacing 5: the message
// (centred), the list over the whole inner width, an empty group (one more
// spacing) and the buttons on a right-aligned row with spacing 10.
void CDropDownDialog::LayOut(IWidget* content)
{
    C2DSize label, list, ok, cancel;
    m_label->GetSize(label);
    m_list.GetSize(list);
    m_ok.GetSize(ok);
    m_cancel.GetSize(cancel);
    const int rowWidth = ok.width + kButtonSpacing + cancel.width;
    const int rowHeight = std::max(ok.height, cancel.height);
    const int inner = std::max({label.width, list.width, rowWidth});
    int y = kVerticalMargin;
    m_label->SetPosition(C2DPoint(kHorizontalMargin + (inner - label.width) / 2, y));
    y += label.height + kSpacing;
    m_list.SetSize(C2DSize(inner, list.height));
    m_list.SetPosition(C2DPoint(kHorizontalMargin, y));
    y += list.height + kSpacing;
    y += kSpacing; // the empty group
    const int rowX = kHorizontalMargin + inner - rowWidth;
    m_ok.SetPosition(C2DPoint(rowX, y));
    m_cancel.SetPosition(C2DPoint(rowX + ok.width + kButtonSpacing, y));
    y += rowHeight + kVerticalMargin;
    const C2DSize size(inner + 2 * kHorizontalMargin, y);
    Win32::SetSize(m_window, size);
    (void)content;
}

void CDropDownDialog::OnOk()
{
    m_confirmed = true;
    m_chosen = m_list.GetSelection();
    DestroySystemObject();
}

void CDropDownDialog::OnCancel()
{
    m_confirmed = false;
    m_chosen = m_list.GetSelection();
    DestroySystemObject();
}

bool CDropDownDialog::Run(int& index)
{
    m_chosen = -1;
    m_confirmed = false;
    RunModal(true);
    index = m_chosen;
    return m_confirmed;
}

} // namespace Velk::GUI::Dialogs
