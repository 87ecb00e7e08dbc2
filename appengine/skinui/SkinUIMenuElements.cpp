// Popup menus, their items and separators, and menus of the files in
// folders. Items are described while the skin is read and added when the
// model links, so that the actions and parameters they name exist by then.
#include "appengine/factory/CSkinModelFactory.h"
#include "appengine/factory/ModelLookups.h"
#include "appengine/factory/TFollowedConnectCommand.h"
#include "appengine/helpers/CIdentifierWatch.h"
#include "appengine/model/ISkinModel.h"
#include "appengine/skinui/CDirectoryMenuBuilder.h"
#include "appengine/skinui/CMenuItemConnect.h"
#include "appengine/skinui/CPopupMenuWidget.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "appengine/skinwidget/ISkinUI.h"
#include "appengine/skinwidget/ISkinWidgetOpenList.h"
#include "core/events/INotify.h"
#include "core/events/CEventProvider.h"
#include "core/serialization/IMessageLog.h"
#include "core/events/TCommand.h"
#include "core/ownership/TDestroyAdapter.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/actions/CAction.h"
#include "datamodel/actions/CActionInfo.h"
#include "datamodel/capture/CCaptureParam.h"
#include "datamodel/links/IDisconnect.h"
#include "gui/lightwidgets/ILightWidget.h"
#include "gui/windows/IWindow.h"
#include "gui/windows/Menus.h"

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

namespace Velk::AppEngine {

using H = CSkinUIElementsHandler;
using Velk::CoreUtilities::IsNullOrEmpty;
using Velk::DataModel::ModelFaces::IConstParam;
using Velk::DataModel::ModelFaces::IParam;
using Velk::DataModel::ModelFaces::IString;
using Velk::DataModel::Objects::CAction;

namespace {

const char* Text(const H::Attributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    return value ? value : "";
}

// Keeps a menu item's tick in step with a parameter (ticked when not 0).
// The parameter may be a collection item's: the listener leaves it when it
// goes (the tick stays as it was) and takes one made again under its name.
class CMenuItemCheckListener : public Velk::Core::INotify, public virtual Velk::Core::IDisconnect
{
public:
    CMenuItemCheckListener(IConstParam* param, Velk::GUI::IMenu* menu, int index,
                           const IConstAppObjectsDictionary* objects, const std::string& id)
        : m_menu(menu), m_index(index)
    {
        Listen(param);
        if (objects)
            m_watch = std::make_unique<CIdentifierWatch>(
                *objects, std::vector<std::string> {id},
                [this](const std::string&, Velk::Runtime::IDynamicObject* object) {
                    Listen(object ? static_cast<IConstParam*>(
                                        object->GetInterface(TLookupKind<IConstParam>::GetId()))
                                  : nullptr);
                });
    }
    ~CMenuItemCheckListener() override { Disconnect(); }
    CMenuItemCheckListener(const CMenuItemCheckListener&) = delete;
    CMenuItemCheckListener& operator=(const CMenuItemCheckListener&) = delete;

    void Notify() override
    {
        if (m_param && m_menu)
            m_menu->SetItemChecked(m_index, m_param->GetValue() != 0);
    }
    void Disconnect() override
    {
        m_watch.reset();
        Listen(nullptr);
        m_menu = nullptr;
    }

private:
    void Listen(IConstParam* param)
    {
        if (m_param) {
            Velk::Core::INotify* self = this;
            m_param->GetValueChangedEventProvider().RemoveListener(self, false);
        }
        m_param = param;
        if (m_param) {
            m_param->GetValueChangedEventProvider().AddListener(static_cast<Velk::Core::INotify*>(this));
            Notify();
        }
    }

    IConstParam* m_param = nullptr;
    Velk::GUI::IMenu* m_menu;
    int m_index;
    std::unique_ptr<CIdentifierWatch> m_watch;
};

// What a menu item runs: the action its identifier names now. The menu
// keeps this in place of the action, which may be a collection item's or a
// sub-skin's and go while the menu lives: the item is then greyed and does
// nothing (told once), and runs the action made again under the name. The
// model owns it and disconnects it after the menus it is in.
class CFollowedMenuAction : public virtual Velk::DataModel::Objects::IConstAction,
                            public virtual Velk::Core::IDisconnect
{
public:
    CFollowedMenuAction(Velk::DataModel::Objects::IConstAction* action, const IConstAppObjectsDictionary& objects,
                        std::string id, Velk::Core::IMessageLog* log)
        : m_id(std::move(id))
        , m_log(log)
        , m_info(action->GetInfo().GetName())
        , m_enabledChanged(this, &CFollowedMenuAction::OnEnabledChanged)
        , m_runningChanged(this, &CFollowedMenuAction::OnRunningChanged)
    {
        Follow(action);
        m_watch = std::make_unique<CIdentifierWatch>(
            objects, std::vector<std::string> {m_id}, [this](const std::string&, Velk::Runtime::IDynamicObject* object) {
                Follow(object ? static_cast<Velk::DataModel::Objects::IConstAction*>(
                                    object->GetInterface(TLookupKind<Velk::DataModel::Objects::IConstAction>::GetId()))
                              : nullptr);
                m_enabledEvents.Notify();
            });
    }
    ~CFollowedMenuAction() override { Disconnect(); }
    CFollowedMenuAction(const CFollowedMenuAction&) = delete;
    CFollowedMenuAction& operator=(const CFollowedMenuAction&) = delete;

    void Execute() override
    {
        if (m_action) {
            m_action->Execute();
            return;
        }
        if (!m_toldGone && m_log && m_watch) {
            const std::string text = "'" + m_id +
                                     "': the menu item did nothing, the action it names is gone (its collection "
                                     "item, sub-skin or worker went).";
            m_log->Log(1, text.c_str(), 0);
            m_toldGone = true;
        }
    }
    bool IsEnabled() const override { return m_action && m_action->IsEnabled(); }
    Velk::Core::IEventProvider* GetEnabledEventProvider() override { return &m_enabledEvents; }
    bool IsRunning() const override { return m_action && m_action->IsRunning(); }
    Velk::Core::IEventProvider& GetRunningEventProvider() const override { return m_runningEvents; }
    const Velk::DataModel::Objects::IConstActionInfo& GetInfo() const override
    {
        return m_action ? m_action->GetInfo() : m_info;
    }
    void Disconnect() override
    {
        m_watch.reset();
        Follow(nullptr);
    }

private:
    // Told while a leaving action still lives: its events are left here.
    void Follow(Velk::DataModel::Objects::IConstAction* action)
    {
        if (m_action) {
            m_action->GetEnabledEventProvider()->RemoveListener(&m_enabledChanged);
            m_action->GetRunningEventProvider().RemoveListener(&m_runningChanged);
        }
        m_action = action;
        if (m_action) {
            m_toldGone = false;
            m_action->GetEnabledEventProvider()->AddListener(&m_enabledChanged);
            m_action->GetRunningEventProvider().AddListener(&m_runningChanged);
        }
    }
    void OnEnabledChanged() { m_enabledEvents.Notify(); }
    void OnRunningChanged() { m_runningEvents.Notify(); }

    const std::string m_id;
    Velk::Core::IMessageLog* const m_log;
    Velk::DataModel::Objects::CActionInfo m_info;
    Velk::DataModel::Objects::IConstAction* m_action = nullptr;
    bool m_toldGone = false;
    Velk::Core::CEventProvider m_enabledEvents;
    mutable Velk::Core::CEventProvider m_runningEvents;
    Velk::Core::TCommand<CFollowedMenuAction> m_enabledChanged;
    Velk::Core::TCommand<CFollowedMenuAction> m_runningChanged;
    std::unique_ptr<CIdentifierWatch> m_watch;
};

// The first scan of a file menu, when the model links.
class BuilderRefreshWrap : public Velk::Core::TIReturnCommand<bool>
{
public:
    explicit BuilderRefreshWrap(CDirectoryMenuBuilder* builder) : m_builder(builder) {}
    bool Execute() override
    {
        if (m_builder)
            m_builder->Refresh();
        return true;
    }

private:
    CDirectoryMenuBuilder* m_builder;
};

// Records the parent a popup menu shows over when the skin opens its widgets.
template <class TParent>
class TOpenPopupMenuCommand : public Velk::Core::TIReturnCommand<bool>
{
public:
    TOpenPopupMenuCommand(TParent* parent, CPopupMenuWidget* popup) : m_parent(parent), m_popup(popup) {}
    bool Execute() override
    {
        if (!m_parent || !m_popup)
            return false;
        if constexpr (std::is_same_v<TParent, Velk::GUI::ILightWidget>)
            return m_popup->CreateInLightWidget(m_parent);
        else if constexpr (std::is_same_v<TParent, Velk::GUI::IWidget>)
            return m_popup->CreateUnder(m_parent);
        else
            return m_popup->CreateInWindow(m_parent);
    }

private:
    TParent* m_parent;
    CPopupMenuWidget* m_popup;
};

template <class TParent>
void QueueOpening(ISkinUI* skinUI, ISkinWidgetOpenList* list, TParent* parent, CPopupMenuWidget* popup)
{
    // The open list does not own its commands: the skin UI keeps them.
    if (!skinUI)
        return;
    auto* command = new TOpenPopupMenuCommand<TParent>(parent, popup);
    skinUI->AddOwnedObject(new Velk::CoreUtilities::TDestroyAdapter<Velk::Core::TIReturnCommand<bool>>(command));
    list->AddCommand(command);
}

// A popup menu handed to the model, opened with the skin, registered with
// the skin UI, with <id>.Popup published when the skin uses it.
CPopupMenuWidget* CreatePopupMenu(H& handler, const H::Attributes& attributes)
{
    CSkinModelFactory& factory = handler.GetModelFactory();
    ISkinModel* model = factory.GetTargetModel();
    if (!model)
        return nullptr;
    auto* popup = new CPopupMenuWidget();
    model->AddDisconnect(popup, true);
    ISkinUI* skinUI = handler.GetSkinUI();
    if (ISkinWidgetOpenList* list = handler.GetOpenList(); list && !handler.IsPrototypeBuild()) {
        if (Velk::GUI::ILightWidget* light = handler.GetLightWidgetHost())
            QueueOpening(skinUI, list, light, popup);
        else if (Velk::GUI::IWidget* widget = handler.GetWidgetHost())
            QueueOpening(skinUI, list, widget, popup);
        else if (Velk::GUI::IWindow* window = handler.GetWindowHost())
            QueueOpening(skinUI, list, window, popup);
    }
    if (skinUI)
        skinUI->AddCaptureSource(&popup->GetCapture());
    const char* id = attributes.GetValue("id");
    if (!IsNullOrEmpty(id)) {
        const std::string name = std::string(id) + ".Popup";
        if (factory.IsRequired(name.c_str())) {
            auto* command = new Velk::Core::TCommand<CPopupMenuWidget>(popup, &CPopupMenuWidget::Popup);
            auto* action = new CAction(command, true);
            action->GetWritableInfo().SetName(Text(attributes, "name"));
            model->AddAction(name.c_str(), action, &factory.GetRequiredIdSet(), true);
        }
    }
    return popup;
}

} // namespace

// ------------------------------------------------------------ item command

H::CMenuItemConnect::CMenuItemConnect(CSkinModelFactory* factory) : modelFactory(factory) {}

H::CMenuItemConnect::~CMenuItemConnect()
{
    // Never added: a sub-menu of its own goes with the command.
    if (subMenuOwned)
        delete subMenu;
}

bool H::CMenuItemConnect::Execute()
{
    Velk::GUI::IMenu* target = parentItem ? parentItem->subMenu : popupMenu ? &popupMenu->GetMenu() : nullptr;
    if (!target)
        return true;
    bool result = true;
    int index = -1;
    const IConstAppObjectsDictionary* objects = modelFactory ? &modelFactory->GetObjectsDictionary() : nullptr;
    if (hasChildren) {
        if (!subMenu) {
            subMenu = new Velk::GUI::CMenu(text.GetString());
            subMenuOwned = true;
        }
        index = target->AddSubMenu(subMenu, subMenuOwned);
        // The menu it went into owns it now.
        subMenuOwned = false;
    } else if (!IsNullOrEmpty(actionId.GetString())) {
        using IConstAction = Velk::DataModel::Objects::IConstAction;
        auto* action = objects ? FindTypedObject<IConstAction>(*objects, actionId.GetString(), true) : nullptr;
        ISkinModel* model = modelFactory->GetTargetModel();
        if (action && model) {
            auto* followed =
                new CFollowedMenuAction(action, *objects, actionId.GetString(), modelFactory->GetMessageLog());
            model->AddDisconnect(followed, true);
            index = target->AddActionItem(followed, false, nullptr);
        } else {
            index = target->AddTextItem("Action Not Found", nullptr);
            result = false;
        }
    } else if (!separator) {
        index = target->AddTextItem(text.GetString(), nullptr);
    } else {
        index = target->AddSeparator();
    }
    if (!IsNullOrEmpty(checkedParamId.GetString())) {
        const char* id = checkedParamId.GetString();
        IConstParam* param = objects ? FindTypedObject<IConstParam>(*objects, id, true) : nullptr;
        ISkinModel* model = modelFactory ? modelFactory->GetTargetModel() : nullptr;
        if (!param || index == -1 || !model)
            return false;
        model->AddDisconnect(new CMenuItemCheckListener(param, target, index, objects, id), true);
    }
    return result;
}

// --------------------------------------------------------------- builders

H::CMenuItemConnect* H::PlaceMenuItem(bool keepPopup)
{
    auto* parent = m_menuStack.empty() ? nullptr : static_cast<CMenuItemConnect*>(m_menuStack.back());
    auto* popup = static_cast<CPopupMenuWidget*>(m_currentPopupMenu);
    if (!popup && !parent) {
        Log(0, "Cannot instantiate a menu item outside of a menu");
        return nullptr;
    }
    auto* item = new CMenuItemConnect(&GetModelFactory());
    item->parentItem = parent;
    if (parent) {
        parent->hasChildren = true;
        item->popupMenu = keepPopup ? popup : nullptr;
    } else {
        item->popupMenu = popup;
    }
    return item;
}

bool H::StartPopupMenu(const Attributes& attributes)
{
    if (m_currentPopupMenu) {
        Log(0, "Cannot instantiate a popup menu within another");
        ++m_refusedPopups;
        return false;
    }
    CPopupMenuWidget* popup = CreatePopupMenu(*this, attributes);
    if (!popup)
        return false;
    m_currentPopupMenu = popup;
    const char* id = attributes.GetValue("id");
    CSkinModelFactory& factory = GetModelFactory();
    if (!IsNullOrEmpty(id)) {
        const std::string name = std::string(id) + ".item_selected";
        if (factory.IsRequired(name.c_str()))
            factory.GetTargetModel()->AddEventProvider(name.c_str(), popup->GetItemSelectedEvent(),
                                                       &factory.GetRequiredIdSet(), false);
    }
    return true;
}

bool H::EndPopupMenu()
{
    if (m_refusedPopups > 0)
        --m_refusedPopups;
    else
        m_currentPopupMenu = nullptr;
    return true;
}

bool H::StartMenuItem(const Attributes& attributes)
{
    CMenuItemConnect* item = PlaceMenuItem(false);
    if (!item)
        return false;
    item->text = Text(attributes, "name");
    item->actionId = Text(attributes, "action_id");
    item->checkedParamId = Text(attributes, "checked_param_id");
    AddLinkCommand(item);
    m_menuStack.push_back(item);
    return true;
}

bool H::StartMenuSeparator(const Attributes&)
{
    CMenuItemConnect* item = PlaceMenuItem(false);
    if (!item)
        return false;
    item->separator = true;
    AddLinkCommand(item);
    return true;
}

bool H::EndMenu()
{
    if (!m_menuStack.empty())
        m_menuStack.pop_back();
    return true;
}

bool H::StartFileSelectMenu(const Attributes& attributes)
{
    CSkinModelFactory& factory = GetModelFactory();
    ISkinModel* model = factory.GetTargetModel();
    if (!model)
        return false;
    Velk::GUI::IMenu* fill = nullptr;
    if (!m_currentPopupMenu && m_menuStack.empty()) {
        CPopupMenuWidget* popup = CreatePopupMenu(*this, attributes);
        if (!popup)
            return false;
        fill = &popup->GetMenu();
    } else {
        CMenuItemConnect* item = PlaceMenuItem(true);
        if (!item)
            return false;
        item->text = Text(attributes, "name");
        item->checkedParamId = Text(attributes, "checked_param_id");
        // The model keeps the sub-menu, as it keeps the builder that fills
        // it: the two go together whether or not the item is ever added.
        auto* subMenu = new Velk::GUI::CMenu(Text(attributes, "name"));
        factory.HandToModel(subMenu);
        item->subMenu = subMenu;
        item->subMenuOwned = false;
        item->hasChildren = true;
        AddLinkCommand(item);
        fill = subMenu;
    }

    auto* builder = new CDirectoryMenuBuilder(fill);
    builder->ReadAttributes(attributes);
    const char* before = attributes.GetValue("show_subitems_before");
    builder->SetSubItemsFirst(before && std::strcmp(before, "true") == 0);
    model->AddDisconnect(builder, true);

    // Followed where the skin stops the watch when it disconnects: a
    // collection item's string may go while the menu lives.
    auto connect = [&](auto member, const char* id, auto* typed) {
        using TObject = std::remove_pointer_t<decltype(typed)>;
        ISkinUI* skinUI = GetSkinUI();
        auto watch = skinUI ? std::make_shared<CDeferredWatch>() : nullptr;
        factory.AddLinkCommand(new TFollowedMemberConnectCommand<CDirectoryMenuBuilder, TObject>(
            &factory.GetObjectsDictionary(), builder, member, id, watch));
        if (watch)
            skinUI->AddDisconnectCommand(new CStopWatchCommand(watch));
    };
    if (const char* path = attributes.GetValue("file_path_string_id"))
        connect(&CDirectoryMenuBuilder::SetPathString, path, static_cast<IString*>(nullptr));
    if (const char* name = attributes.GetValue("file_name_string_id"))
        connect(&CDirectoryMenuBuilder::SetNameString, name, static_cast<IString*>(nullptr));
    if (const char* root = attributes.GetValue("root_path_index_param_id"))
        connect(&CDirectoryMenuBuilder::SetRootIndexParam, root, static_cast<IParam*>(nullptr));

    const char* id = attributes.GetValue("id");
    if (!IsNullOrEmpty(id)) {
        const ISkinModel::Filter* filter = &factory.GetRequiredIdSet();
        const std::string refresh = std::string(id) + ".Refresh";
        if (factory.IsRequired(refresh.c_str())) {
            auto* command = new Velk::Core::TCommand<CDirectoryMenuBuilder>(builder, &CDirectoryMenuBuilder::Refresh);
            auto* action = new CAction(command, true);
            action->GetWritableInfo().SetName("Refresh");
            model->AddAction(refresh.c_str(), action, filter, true);
        }
        const std::string index = std::string(id) + ".selected_file_index";
        if (factory.IsRequired(index.c_str())) {
            auto* param = new Velk::DataModel::Objects::CCaptureParam();
            auto& info = param->GetWritableInfo();
            info.SetName("Selection");
            info.SetType(Velk::DataModel::Objects::kParamTypeInteger);
            info.SetMin(-1);
            info.SetMax(-1);
            info.SetDefault(-1);
            // Out of range is ignored, not taken as the last file.
            param->SetClip(false);
            param->SetValue(-1);
            if (model->AddCaptureParam(index.c_str(), param, filter, true))
                builder->SetIndexParam(param);
        }
        const std::string selected = std::string(id) + ".item_selected";
        if (factory.IsRequired(selected.c_str()) && builder->GetItemSelectedEvent())
            model->AddEventProvider(selected.c_str(), builder->GetItemSelectedEvent(), filter, false);
    }

    // The level the element's own items go into: the builder records them.
    auto* list = new CMenuItemConnect(&factory);
    list->subMenu = &builder->GetRecordedMenu();
    list->subMenuOwned = false;
    list->hasChildren = true;
    const char* scan = attributes.GetValue("scan_on_load");
    if (!scan || (std::strcmp(scan, "false") != 0 && std::strcmp(scan, "0") != 0))
        list->scanAtEnd = builder;
    AddLinkCommand(list);
    m_menuStack.push_back(list);
    return true;
}

bool H::EndFileSelectMenu()
{
    if (m_menuStack.empty())
        return true;
    auto* list = static_cast<CMenuItemConnect*>(m_menuStack.back());
    m_menuStack.pop_back();
    if (list->scanAtEnd)
        AddLinkCommand(new BuilderRefreshWrap(list->scanAtEnd));
    return true;
}

// -------------------------------------------------------------- pre-parse

bool H::PreParseMenuItem(const Attributes& attributes)
{
    for (const char* name : {"action_id", "action", "right_click_action_id", "checked_param_id"})
        m_modelFactory->AddRequiredIdFromAttribute(attributes, name);
    return true;
}

bool H::PreParseFileSelectMenu(const Attributes& attributes)
{
    for (const char* name : {"file_path_string_id", "file_name_string_id", "root_path_index_param_id",
                             "checked_param_id"})
        m_modelFactory->AddRequiredIdFromAttribute(attributes, name);
    return true;
}

} // namespace Velk::AppEngine
