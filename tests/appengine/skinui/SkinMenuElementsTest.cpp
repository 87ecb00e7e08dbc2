// Skin menus: items arrive in document order when the model links, follow
// their checked parameters, report what is wrong, and file menus list
// folders and keep their selection in the model.
#include "appengine/factory/ModelLookups.h"
#include "appengine/model/ISkinModel.h"
#include "appengine/skinui/CDirectoryMenuBuilder.h"
#include "appengine/skinui/CPopupMenuWidget.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/events/TCommand.h"
#include "datamodel/actions/CAction.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/runtime/ModelTypeInfo.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInControlsTest.h"
#include "platform/win32/StandInTest.h"
#include "tests/appengine/skinui/SkinUITestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace SkinUITest;
using Velk::AppEngine::CDirectoryMenuBuilder;
using Velk::AppEngine::CPopupMenuWidget;
using Velk::DataModel::ModelFaces::IParam;
using Velk::DataModel::ModelFaces::IString;
using Velk::DataModel::Objects::IConstAction;
namespace StandIn = Velk::Platform::Test;
namespace fs = std::filesystem;

namespace {

// A menu as text: items by label, "-" for a separator, "*" before a ticked
// item, a sub-menu's items in brackets after its label.
std::string Describe(HMENU menu)
{
    std::string text;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        WCHAR buffer[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STATE | MIIM_SUBMENU | MIIM_FTYPE | MIIM_STRING;
        info.dwTypeData = buffer;
        info.cch = 256;
        GetMenuItemInfoW(menu, UINT(i), TRUE, &info);
        if (i)
            text += ",";
        if (info.fType & MFT_SEPARATOR) {
            text += "-";
            continue;
        }
        if (info.fState & MFS_CHECKED)
            text += "*";
        for (const WCHAR* c = buffer; *c; ++c)
            text += char(*c);
        if (info.hSubMenu)
            text += "[" + Describe(info.hSubMenu) + "]";
    }
    return text;
}

class CCounter : public Velk::Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

class SkinMenuElementsTest : public ::testing::Test, public SLoaderFixture
{
protected:
    SkinMenuElementsTest() { host.GiveLightWidget(200, 100); }
    ~SkinMenuElementsTest() override { StandIn::SetMenuResponder(nullptr); }

    const Velk::AppEngine::IAppObjectsDictionary& Objects() { return host.ui.GetSkinModel().GetObjectsDictionary(); }
    template <class T>
    T* Find(const std::string& id)
    {
        return Velk::AppEngine::FindTypedObject<T>(Objects(), id.c_str(), false);
    }
    // The popup menu behind a published <id>.Popup action.
    CPopupMenuWidget* Popup(const std::string& id)
    {
        auto* action = dynamic_cast<Velk::DataModel::Objects::CAction*>(Find<IConstAction>(id + ".Popup"));
        auto* command = action ? dynamic_cast<Velk::Core::TCommand<CPopupMenuWidget>*>(action->GetCommand()) : nullptr;
        return command ? command->GetTarget() : nullptr;
    }
    std::string Menu(const std::string& id)
    {
        CPopupMenuWidget* popup = Popup(id);
        return popup ? Describe(popup->GetMenu().GetHandle()) : "<no popup>";
    }
    std::string Dump() const
    {
        std::string text;
        for (const auto& m : log.messages)
            text += std::to_string(m.first) + ": " + m.second + "\n";
        return text;
    }
};

TEST_F(SkinMenuElementsTest, ItemsComeInDocumentOrderWithSubMenusSeparatorsAndTicks)
{
    ASSERT_TRUE(Load(R"(<SKIN>
        <PARAM id="on" min="0" max="1" default="0.5"/>
        <REQUIRED_OBJECTS object_ids="menu.Popup;menu.item_selected"/>
        <POPUP_MENU id="menu" name="Main">
          <MENU_ITEM name="First" checked_param_id="on"/>
          <MENU_SEPARATOR/>
          <MENU_ITEM name="Sub" action_id="other.Popup">
            <MENU_ITEM name="Inner"/>
            <MENU_SEPARATOR/>
          </MENU_ITEM>
          <MENU_ITEM name="ignored" action_id="other.Popup"/>
        </POPUP_MENU>
        <POPUP_MENU id="other" name="Other menu"/>
        </SKIN>)"))
        << Dump();
    EXPECT_EQ(Menu("menu"), "*First,-,Sub[Inner,-],Other menu")
        << "an item with children is a sub-menu (its action ignored); an action declared later shows its name";
    EXPECT_STREQ(Find<IConstAction>("menu.Popup")->GetInfo().GetName(), "Main");
    EXPECT_NE(Find<Velk::Core::IEventProvider>("menu.item_selected"), nullptr);
    EXPECT_EQ(Find<IConstAction>("other.Popup") != nullptr, true);

    IParam* on = Find<IParam>("on");
    on->SetValue(0);
    EXPECT_EQ(Menu("menu").substr(0, 6), "First,");
    on->SetValue(0.5);
    EXPECT_EQ(Menu("menu").substr(0, 7), "*First,");
}

TEST_F(SkinMenuElementsTest, ChoosingAnItemRunsItsActionAndTellsItemSelected)
{
    ASSERT_TRUE(Load(R"(<SKIN>
        <REQUIRED_OBJECTS object_ids="menu.Popup;menu.item_selected;files.Refresh;files.Popup"/>
        <POPUP_MENU id="menu">
          <MENU_ITEM name="Sub"><MENU_ITEM action_id="files.Refresh"/></MENU_ITEM>
        </POPUP_MENU>
        <FILE_SELECT_MENU id="files" scan_on_load="false"><MENU_ITEM name="Own"/></FILE_SELECT_MENU>
        </SKIN>)"))
        << Dump();
    Velk::GUI::CFrameWindow frame;
    ASSERT_TRUE(frame.Create(nullptr));
    CPopupMenuWidget* popup = Popup("menu");
    ASSERT_NE(popup, nullptr);
    CCounter selected;
    Find<Velk::Core::IEventProvider>("menu.item_selected")->AddListener(&selected);
    EXPECT_EQ(Menu("files"), "") << "scan_on_load false: empty until Refresh";

    popup->CreateInWindow(&frame);
    std::vector<int> answer = {0, 0};
    StandIn::SetMenuResponder([&](HMENU, HWND, POINT) { return answer; });
    Find<IConstAction>("menu.Popup")->Execute();
    EXPECT_EQ(selected.count, 1);
    EXPECT_EQ(Menu("files"), "Own") << "Refresh ran from the sub-menu";
    EXPECT_FALSE(popup->GetCapture().IsCaptured());
    Find<Velk::Core::IEventProvider>("menu.item_selected")->RemoveListener(&selected);
    frame.DestroySystemObject();
}

// A collection that shrinks deletes the action and the parameter of an item a
// menu names: the item is greyed and does nothing, its tick stays,
// and both follow the objects made again under the names.
TEST_F(SkinMenuElementsTest, AnItemsActionAndTickFollowTheCollectionItemTheyName)
{
    ASSERT_TRUE(Load(R"(<SKIN>
        <COLLECTION id="files" count="2">
          <PARAM id="$item_id$.v" max="1"/>
          <ACTION type="Sequence" id="$item_id$.act" name="Run" action_ids="count"/>
        </COLLECTION>
        <PARAM id="seen" max="100"/>
        <ACTION id="count" type="Script" requires="seen" script="seen = seen + 1;"/>
        <REQUIRED_OBJECTS object_ids="menu.Popup;files.count"/>
        <POPUP_MENU id="menu">
          <MENU_ITEM name="Run" action_id="files[1].act" checked_param_id="files[1].v"/>
        </POPUP_MENU>
        </SKIN>)"))
        << Dump();
    Velk::GUI::CFrameWindow frame;
    ASSERT_TRUE(frame.Create(nullptr));
    CPopupMenuWidget* popup = Popup("menu");
    ASSERT_NE(popup, nullptr);
    popup->CreateInWindow(&frame);
    StandIn::SetMenuResponder([](HMENU, HWND, POINT) { return std::vector<int> {0}; });
    const HMENU menu = popup->GetMenu().GetHandle();
    const auto enabled = [&] {
        MENUITEMINFOW info {};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STATE;
        GetMenuItemInfoW(menu, 0, TRUE, &info);
        return !(info.fState & MFS_DISABLED);
    };
    const auto choose = [&] { Find<IConstAction>("menu.Popup")->Execute(); };
    IParam* count = Find<IParam>("files.count");

    Find<IParam>("files[1].v")->SetValue(1);
    choose();
    EXPECT_EQ(Find<IParam>("seen")->GetValue(), 1);
    EXPECT_EQ(Menu("menu"), "*Run");
    EXPECT_TRUE(enabled());

    count->SetValue(1);
    EXPECT_FALSE(enabled());
    choose();
    choose();
    EXPECT_EQ(Find<IParam>("seen")->GetValue(), 1) << "nothing of the gone item runs";
    EXPECT_EQ(Menu("menu"), "*Run") << "the tick stays as it was";

    count->SetValue(2);
    EXPECT_TRUE(enabled());
    EXPECT_EQ(Menu("menu"), "Run") << "the new item's parameter ticks";
    Find<IParam>("files[1].v")->SetValue(1);
    EXPECT_EQ(Menu("menu"), "*Run");
    choose();
    EXPECT_EQ(Find<IParam>("seen")->GetValue(), 2) << "the new item's action runs";

    // Gone again, and the skin goes down with the item gone.
    count->SetValue(0);
    EXPECT_FALSE(enabled());
    choose();
    EXPECT_EQ(Find<IParam>("seen")->GetValue(), 2);
    frame.DestroySystemObject();
}

TEST_F(SkinMenuElementsTest, AMissingActionOrParameterShowsAndFailsButKeepsTheOthers)
{
    EXPECT_FALSE(Load(R"(<SKIN>
        <REQUIRED_OBJECTS object_ids="menu.Popup"/>
        <POPUP_MENU id="menu">
          <MENU_ITEM name="Save" action_id="nothing"/>
          <MENU_ITEM name="Ticked" checked_param_id="absent"/>
          <MENU_ITEM name="After"/>
        </POPUP_MENU></SKIN>)")) << "the failed items fail the link";
    EXPECT_EQ(CountText("nothing: Unknown identifier (object does not exist)."), 1) << Dump();
    EXPECT_EQ(CountText("absent: Unknown identifier (object does not exist)."), 1) << Dump();
    EXPECT_EQ(Menu("menu"), "Action Not Found,Ticked,After");
}

TEST_F(SkinMenuElementsTest, MenuElementsOutsideAMenuAndNestedPopupsAreRefused)
{
    struct SCase
    {
        const char* content;
        const char* error;
        const char* menu; // what "menu" holds afterwards
    };
    const SCase cases[] = {
        {"<MENU_ITEM name=\"x\"/>", "Cannot instantiate a menu item outside of a menu", "<no popup>"},
        {"<MENU_SEPARATOR/>", "Cannot instantiate a menu item outside of a menu", "<no popup>"},
        {"<FILE_SELECT_MENU id=\"f\"/><MENU_ITEM name=\"x\"/>", "Cannot instantiate a menu item outside of a menu",
         "<no popup>"},
        {"<POPUP_MENU id=\"menu\"><POPUP_MENU id=\"inner\"/><MENU_ITEM name=\"After\"/></POPUP_MENU>",
         "Cannot instantiate a popup menu within another", "After"},
    };
    for (const SCase& c : cases) {
        log.messages.clear();
        Load(("<SKIN><REQUIRED_OBJECTS object_ids=\"menu.Popup;inner.Popup\"/>" + std::string(c.content) + "</SKIN>")
                 .c_str());
        EXPECT_EQ(CountText(c.error), 1) << c.content << "\n" << Dump();
        EXPECT_EQ(Menu("menu"), c.menu) << c.content;
        EXPECT_EQ(Popup("inner"), nullptr) << "nothing made for a refused popup";
    }
}

// ----------------------------------------------------------------- files

class SkinFileMenuTest : public SkinMenuElementsTest
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/velk-file-menu-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        for (const char* file : {"a.wav", "b.WAV", "c.aif", ".wav", "d.txt", "f.aif", "sub/e.wav"}) {
            fs::create_directories(fs::path(root / file).parent_path());
            std::ofstream(root / file) << "x";
        }
        fs::create_directories(root / "sub/deeper");
        fs::create_directory_symlink(root, root / "sub/loop");
    }
    void TearDown() override { fs::remove_all(root); }
    std::string Skin(const std::string& attributes, const std::string& content = std::string())
    {
        return "<SKIN><STRING id=\"path\"/><STRING id=\"name\"/><PARAM id=\"root\" min=\"-5\" max=\"5\" default=\"3\"/>"
               "<REQUIRED_OBJECTS object_ids=\"files.Popup;files.Refresh;files.selected_file_index;files.item_selected\"/>"
               "<FILE_SELECT_MENU id=\"files\" directories=\"" +
               root.string() + "\" file_types=\"*.wav;*.aif\" root_path=\"" + root.string() +
               "\" file_path_string_id=\"path\" file_name_string_id=\"name\" root_path_index_param_id=\"root\" " +
               attributes + ">" + content + "</FILE_SELECT_MENU></SKIN>";
    }
    fs::path root;
};

TEST_F(SkinFileMenuTest, ListsFoldersFirstThenTheFilesOfTheTypesAndSelectsThroughTheIndex)
{
    ASSERT_TRUE(Load(Skin("", "<MENU_ITEM name=\"Own\"/>").c_str())) << Dump();
    EXPECT_EQ(Menu("files"), "sub[deeper[],e],a,c,f,Own")
        << "\".wav\" has no name, \"b.WAV\" is another type, the link back up is not followed";
    IParam* index = Find<IParam>("files.selected_file_index");
    ASSERT_NE(index, nullptr);
    EXPECT_STREQ(index->GetInfo().GetName(), "Selection");
    EXPECT_EQ(index->GetInfo().GetType(), Velk::DataModel::Objects::kParamTypeInteger);
    EXPECT_EQ(index->GetValue(), -1);
    EXPECT_EQ(index->GetInfo().GetMax(), 3) << "four files";
    EXPECT_NE(Find<IConstAction>("files.Refresh"), nullptr);
    EXPECT_NE(Find<IConstAction>("files.Popup"), nullptr);

    CCounter selected;
    auto* events = Find<Velk::Core::IEventProvider>("files.item_selected");
    ASSERT_NE(events, nullptr);
    events->AddListener(&selected);
    index->SetValue(3.9);
    EXPECT_EQ(selected.count, 1);
    EXPECT_EQ(index->GetValue(), 3);
    EXPECT_STREQ(Find<IString>("path")->GetValue(), "f.aif");
    EXPECT_STREQ(Find<IString>("name")->GetValue(), "f");
    EXPECT_EQ(Find<IParam>("root")->GetValue(), 0);
    EXPECT_EQ(Menu("files"), "sub[deeper[],e],a,c,*f,Own");

    index->SetValue(0);
    EXPECT_EQ(Menu("files"), "*sub[deeper[],*e],a,c,f,Own") << "the sub-menu entry on the way is ticked too";
    EXPECT_STREQ(Find<IString>("path")->GetValue(), "sub/e.wav");
    for (double ignored : {-1.0, 4.0}) {
        index->SetValue(ignored);
        EXPECT_STREQ(Find<IString>("path")->GetValue(), "sub/e.wav") << ignored;
    }
    EXPECT_EQ(selected.count, 2);

    // A path written from elsewhere selects its file, and stays after a rescan.
    Find<IString>("path")->SetValue("a.wav");
    EXPECT_EQ(index->GetValue(), 1);
    std::ofstream(root / "0.wav") << "x";
    Find<IConstAction>("files.Refresh")->Execute();
    EXPECT_EQ(Menu("files"), "sub[deeper[],e],0,*a,c,f,Own");
    EXPECT_EQ(index->GetValue(), 2);
    EXPECT_EQ(index->GetInfo().GetMax(), 4);
    events->RemoveListener(&selected);
}

TEST_F(SkinFileMenuTest, OwnItemsComeFirstOnlyWithTrueAndAScanCanWait)
{
    ASSERT_TRUE(Load(Skin("show_subitems_before=\"true\" scan_on_load=\"0\"", "<MENU_ITEM name=\"Own\"/>").c_str()))
        << Dump();
    EXPECT_EQ(Menu("files"), "") << "nothing until Refresh";
    Find<IConstAction>("files.Refresh")->Execute();
    EXPECT_EQ(Menu("files"), "Own,sub[deeper[],e],a,c,f");
    Find<IConstAction>("files.Refresh")->Execute();
    EXPECT_EQ(Menu("files"), "Own,sub[deeper[],e],a,c,f") << "a rescan starts from nothing";
}

TEST_F(SkinFileMenuTest, InsideAPopupTheFilesFormASubMenu)
{
    ASSERT_TRUE(Load(("<SKIN><REQUIRED_OBJECTS object_ids=\"menu.Popup\"/><POPUP_MENU id=\"menu\">"
                      "<MENU_ITEM name=\"Top\"/><FILE_SELECT_MENU name=\"Samples\" directories=\"" +
                      (root / "sub").string() + "\"/></POPUP_MENU></SKIN>")
                         .c_str()))
        << Dump();
    EXPECT_EQ(Menu("menu"), "Top,Samples[deeper[],loop[a,b,c,d,f],e]")
        << "the link leads up to the parent, whose own sub is not entered again";
}

// ------------------------------------------------------- builder on its own

TEST(DirectoryMenuBuilderTest, TheKeyNamesFoldersTypesAndRoots)
{
    struct SCase
    {
        const char* directories;
        const char* types;
        const char* roots;
        const char* key;
    };
    const SCase cases[] = {
        {"/a/b/../c;/d//", "*.wav;*.aif", "/a;;/r/", "directories=[/a/c/d]-filetypes=[.wav.aif]-root_path=[/a/r]"},
        {"/x", "*.wav;*.*;*.aif", nullptr, "directories=[/x]-filetypes=[]-root_path=[]"},
        {nullptr, nullptr, nullptr, "directories=[]-filetypes=[]-root_path=[]"},
    };
    for (const SCase& c : cases) {
        Velk::Containers::CNamedAttributes attributes;
        if (c.directories)
            attributes.SetValue("directories", c.directories);
        if (c.types)
            attributes.SetValue("file_types", c.types);
        if (c.roots)
            attributes.SetValue("root_path", c.roots);
        EXPECT_STREQ(Velk::AppEngine::GetDirectoryMenuKey(attributes).GetString(), c.key);
        CDirectoryMenuBuilder builder(nullptr);
        builder.ReadAttributes(attributes);
        EXPECT_EQ(builder.GetFileTypes().empty(), std::string(c.key).find("filetypes=[]") != std::string::npos)
            << "\".*\" anywhere lists every file";
    }
}

TEST(DirectoryMenuBuilderTest, RootsDepthAndCountAreBounded)
{
    char pattern[] = "/tmp/velk-dir-menu-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    fs::path deep = root / "top";
    for (int i = 0; i < CDirectoryMenuBuilder::kMaxDepth + 4; ++i)
        deep /= "d";
    fs::create_directories(deep);
    std::ofstream(deep / "lost.wav") << "x";
    std::ofstream(root / "top/kept.wav") << "x";
    std::ofstream(root / "outside.wav") << "x";
    {
        Velk::GUI::CPopupMenu menu;
        CDirectoryMenuBuilder builder(&menu);
        Velk::Containers::CNamedAttributes attributes;
        attributes.SetValue("directories", (root.string() + ";" + (root / "top").string()).c_str());
        attributes.SetValue("file_types", "");
        attributes.SetValue("root_path", ((root / "top").string() + ";" + root.string()).c_str());
        builder.ReadAttributes(attributes);
        builder.Refresh();
        const auto& records = builder.GetRecords();
        ASSERT_EQ(records.size(), 3u) << "the file past the depth limit is not listed";
        EXPECT_STREQ(records[0].path.GetString(), "kept.wav") << "the first root holding it wins";
        EXPECT_EQ(records[0].rootIndex, 0);
        EXPECT_STREQ(records[1].path.GetString(), "outside.wav");
        EXPECT_EQ(records[1].rootIndex, 1);
        EXPECT_EQ(records[0].chain.size(), 1u);
        EXPECT_STREQ(records[2].path.GetString(), "kept.wav") << "a folder named twice is listed twice";

        // The shared menus of the hosting side show no ticks.
        builder.SetShowTicks(false);
        builder.Select(1);
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STATE;
        GetMenuItemInfoW(records[1].menu->GetHandle(), UINT(records[1].itemIndex), TRUE, &info);
        EXPECT_EQ(info.fState & MFS_CHECKED, 0u);
    }
    // Many files: the menu stops at the documented count.
    const fs::path many = root / "many";
    fs::create_directories(many);
    for (int i = 0; i < CDirectoryMenuBuilder::kMaxEntries + 10; ++i)
        std::ofstream(many / ("f" + std::to_string(i) + ".wav")) << "";
    {
        Velk::GUI::CPopupMenu menu;
        CDirectoryMenuBuilder builder(&menu);
        Velk::Containers::CNamedAttributes attributes;
        attributes.SetValue("directories", many.string().c_str());
        builder.ReadAttributes(attributes);
        builder.Refresh();
        EXPECT_EQ(int(builder.GetRecords().size()), CDirectoryMenuBuilder::kMaxEntries);
        EXPECT_EQ(menu.GetItemCount(), CDirectoryMenuBuilder::kMaxEntries);
    }
    fs::remove_all(root);
}

TEST(PopupMenuWidgetTest, AWidgetDestroyedWhileItsMenuIsShownIsNotTouchedAfterwards)
{
    Velk::GUI::CFrameWindow frame;
    ASSERT_TRUE(frame.Create(nullptr));
    auto* popup = new CPopupMenuWidget();
    popup->GetMenu().AddTextItem("Item", nullptr);
    popup->CreateInWindow(&frame);
    StandIn::SetMenuResponder([&](HMENU, HWND, POINT) {
        delete popup;
        return std::vector<int>{0};
    });
    popup->Popup();
    StandIn::SetMenuResponder(nullptr);
    frame.DestroySystemObject();
}

} // namespace
