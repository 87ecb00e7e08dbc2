#include "appengine/skinwidget/CGUISkinAboutDialog.h"

#include "core/system/IThreadInvoker.h"
#include "datamodel/actions/CAction.h"
#include "gui/core/CWidgetAdapter.h"

#include <string>

namespace Velk::AppEngine {

namespace {

// Posts the destruction of a window's native window to the window's own
// thread: the action that asked for it returns before its skin goes. A
// destruction that finds no native window does nothing.
class CPostedDestroy : public Velk::Core::ICommand
{
public:
    CPostedDestroy(Velk::System::IThreadInvoker* invoker, Velk::GUI::ISystemObjectDestroy* target)
        : m_invoker(invoker), m_target(target)
    {
    }
    void Execute() override
    {
        if (!m_invoker || !m_target)
            return;
        auto* destroy = new CDestroy(m_target);
        if (!m_invoker->Post(destroy, true))
            delete destroy;
    }

private:
    class CDestroy : public Velk::Core::ICommand
    {
    public:
        explicit CDestroy(Velk::GUI::ISystemObjectDestroy* target) : m_target(target) {}
        void Execute() override { m_target->DestroySystemObject(); }

    private:
        Velk::GUI::ISystemObjectDestroy* m_target;
    };

    Velk::System::IThreadInvoker* m_invoker;
    Velk::GUI::ISystemObjectDestroy* m_target;
};

const char* Text(const char* text)
{
    return text ? text : "";
}

} // namespace

CGUISkinAboutDialog::CGUISkinAboutDialog(const char* skinPath, double zoom)
    : m_eventsTarget(*this)
    , m_skinPath(skinPath)
    , m_zoom(zoom)
    , m_productInfo(nullptr, nullptr, nullptr, nullptr, nullptr)
    , m_sizeFollower(this, &CGUISkinAboutDialog::FollowSkinSize)
{
    m_eventsTarget.SetInner(CGenericWindow::GetEventsTarget());
    SetCreationFlags(Velk::GUI::kGenericCloseBox | Velk::GUI::kGenericSystemMenu);
    m_skinWidget.GetSizeChangedEvent()->AddListener(&m_sizeFollower);
}

CGUISkinAboutDialog::~CGUISkinAboutDialog()
{
    m_skinWidget.GetSizeChangedEvent()->RemoveListener(&m_sizeFollower);
    // The skin's widgets go before the window they live in.
    m_skinWidget.UnloadSkin();
    DestroySystemObject();
}

void CGUISkinAboutDialog::SetProductInfo(const Velk::DataModel::Objects::IConstProductInfo& info)
{
    m_productInfo.CopyFrom(info);
}

void CGUISkinAboutDialog::DeclareConstant(const char* name, const char* value)
{
    if (name)
        m_skinWidget.GetLoader().GetModelFactory().SetDefine(name, Text(value));
}

Velk::GUI::IWidget* CGUISkinAboutDialog::GetWindowWidget()
{
    if (Velk::GUI::IWidget* content = GetContentWidget())
        return content;
    return GetHandle() ? Velk::GUI::CWidgetAdapter::FromHandle(GetHandle()) : nullptr;
}

bool CGUISkinAboutDialog::OnWindowCreated(const Velk::GUI::IWindowCreateEvent& event)
{
    SetCloseOnEscape(true);
    m_eventsTarget.ForwardCreate(event);
    SetTitle((std::string("About ") + Text(m_productInfo.GetName())).c_str());
    Velk::GUI::IWidget* widget = GetWindowWidget();
    if (!widget)
        return false;
    m_skinWidget.UnloadSkin();
    DeclareConstant("SOFTWARE_NAME", m_productInfo.GetName());
    DeclareConstant("SOFTWARE_VERSION", m_productInfo.GetVersion());
    DeclareConstant("SOFTWARE_COPYRIGHT", m_productInfo.GetNotice());
    DeclareConstant("SOFTWARE_COMMENT", m_productInfo.GetComment());

    auto* close = new Velk::DataModel::Objects::CAction(
        new CPostedDestroy(GetThreadInvoker(), static_cast<Velk::GUI::ISystemObjectDestroy*>(this)), true);
    m_skinWidget.GetSkinData().GetModel().AddAction(kCloseActionId, close, nullptr, true);

    if (!m_skinWidget.LoadSkin(m_skinPath.GetString(), m_zoom))
        return false;
    if (!m_skinWidget.Create(widget->GetHandle()))
        return false;
    FollowSkinSize();
    return true;
}

void CGUISkinAboutDialog::FollowSkinSize()
{
    Velk::GUI::IWidget* widget = GetWindowWidget();
    if (!widget)
        return;
    Velk::Core::C2DSize size;
    m_skinWidget.GetSize(size);
    widget->SetSize(size);
}

} // namespace Velk::AppEngine
