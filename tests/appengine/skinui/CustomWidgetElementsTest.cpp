// Custom widget tags that the application registers: their size in the
// layout, the two passes' connections, "velkUI.current_widget", drawing and
// teardown.
#include "appengine/factory/ModelLookups.h"
#include "appengine/skinui/CCustomWidgetConnect.h"
#include "appengine/skinui/IAppGuiConnect.h"
#include "appengine/skinui/ICustomWidgetFactory.h"
#include "appengine/skinwidget/CGUISkinWidget.h"
#include "core/attributes/INamedAttributes.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/StandInTest.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/TestCustomWidget.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace AE = Velk::AppEngine;
namespace StandIn = Velk::Platform::Test;
using Velk::Core::C2DSize;

namespace {

// What every widget saw, in the order of the passes.
struct SJournal
{
    struct SConnect
    {
        bool gainFound = false;
        Velk::GUI::IWidget* currentWidget = nullptr;
        bool logSet = false;
        bool notifier = false;
    };
    std::vector<SConnect> connects;
    int created = 0;
    int destroyed = 0;
    int disconnects = 0;
};

class CJournalWidget : public Velk::Test::CTestCustomWidget
{
public:
    CJournalWidget(SJournal& journal, bool drawer, bool mouse)
        : CTestCustomWidget(&log, drawer, false, mouse), m_journal(journal)
    {
        ++journal.created;
    }
    ~CJournalWidget() override { ++m_journal.destroyed; }
    bool Connect(AE::IAppGuiConnect* connection) override
    {
        SJournal::SConnect seen;
        seen.gainFound = connection->GetObject("gain") != nullptr;
        if (Velk::Runtime::IDynamicObject* object = connection->GetObject(AE::CCustomWidgetConnect::kCurrentWidgetId))
            seen.currentWidget =
                static_cast<Velk::GUI::IWidget*>(object->GetInterface(Velk::GUI::kWidgetHolderTypeId));
        void* context = SetContext(nullptr);
        seen.logSet = context != nullptr;
        SetContext(context);
        seen.notifier = connection->GetNotifier() != nullptr;
        notifier = connection->GetNotifier();
        m_journal.connects.push_back(seen);
        return true;
    }
    void Disconnect() override { ++m_journal.disconnects; }

    Velk::Test::CLog log;
    AE::IAppGuiNotifier* notifier = nullptr;

private:
    SJournal& m_journal;
};

// Reads "preferred" ("W,H"), "drawer" and "mouse" ("false" leaves them out)
// and "refuse" (no widget).
class CJournalFactory : public AE::ICustomWidgetFactory
{
public:
    explicit CJournalFactory(SJournal& journal) : m_journal(journal) {}
    ICustomWidgetFactory* Clone() const override { return new CJournalFactory(m_journal); }
    AE::ICustomWidget* CreateWidget(const Velk::Containers::IConstNamedAttributes& attributes) const override
    {
        if (attributes.GetValue("refuse"))
            return nullptr;
        const auto isFalse = [&](const char* name) {
            const char* value = attributes.GetValue(name);
            return value && std::strcmp(value, "false") == 0;
        };
        auto* widget = new CJournalWidget(m_journal, !isFalse("drawer"), !isFalse("mouse"));
        if (const char* preferred = attributes.GetValue("preferred"))
            std::sscanf(preferred, "%d,%d", &widget->drawer.preferred.width, &widget->drawer.preferred.height);
        made.push_back(widget);
        return widget;
    }
    CJournalWidget* Last() const { return made.empty() ? nullptr : made.back(); }
    mutable std::vector<CJournalWidget*> made;

private:
    SJournal& m_journal;
};

class CustomWidgetElementsTest : public Velk::Test::GuiTest
{
protected:
    void SetUp() override
    {
        WarmUp();
        GuiTest::SetUp();
        frame.SetSize(C2DSize(400, 200));
        ASSERT_TRUE(frame.Create(nullptr));
        widget = std::make_unique<AE::CGUISkinWidget>();
        widget->GetSkinHost().SetShowMessages(false);
        factory = new CJournalFactory(journal);
        ASSERT_TRUE(widget->GetLoader().RegisterCustomWidget("CUSTOM_BOX", factory, true));
        ASSERT_TRUE(widget->Create(frame.GetHandle()));
    }
    // What the first skin of the process makes for good (shared fonts) is
    // there before the leak check counts.
    static void WarmUp()
    {
        static bool warm = false;
        if (warm)
            return;
        warm = true;
        VelkTest::CTemporaryFolder temporary;
        const std::string path = temporary / "Warm.xml";
        std::ofstream(path) << "<SKIN width=\"10\" height=\"10\"/>";
        Velk::GUI::CFrameWindow window;
        ASSERT_TRUE(window.Create(nullptr));
        {
            AE::CGUISkinWidget skin;
            skin.GetSkinHost().SetShowMessages(false);
            ASSERT_TRUE(skin.Create(window.GetHandle()));
            skin.LoadSkin(path.c_str(), 1.0);
            StandIn::PumpMessages();
        }
        window.DestroySystemObject();
        StandIn::PumpMessages();
    }
    void TearDown() override
    {
        widget.reset();
        frame.DestroySystemObject();
        GuiTest::TearDown();
    }
    // With every identifier in use when all is set.
    bool Load(const std::string& content, bool all = false)
    {
        const std::string path = folder / "Skin.xml";
        std::ofstream(path) << "<SKIN width=\"300\" height=\"100\" background_color=\"#202020\"><PARAM id=\"gain\" max=\"1\"/>" << content
                            << "</SKIN>";
        if (all) {
            if (!widget->PreParseSkin(path.c_str()))
                return false;
            widget->GetSkinData().GetModel().GetRequiredIdSet().AddIdentifier("*");
        }
        const bool loaded = widget->LoadSkin(path.c_str(), 1.0);
        StandIn::PumpMessages();
        return loaded;
    }
    double Value(const char* id)
    {
        auto* param = Velk::AppEngine::FindTypedObject<Velk::DataModel::ModelFaces::IParam>(
            widget->GetSkinData().GetModel().GetObjectsDictionary(), id, false);
        return param ? param->GetValue() : -1;
    }
    std::string Messages() const
    {
        std::string all;
        for (const auto& [type, text] : widget->GetLastLoadMessages())
            all += std::to_string(type) + " " + text + "\n";
        return all;
    }

    SJournal journal;
    CJournalFactory* factory = nullptr;
    VelkTest::CTemporaryFolder folder;
    Velk::GUI::CFrameWindow frame;
    std::unique_ptr<AE::CGUISkinWidget> widget;
};

TEST_F(CustomWidgetElementsTest, TakesItsSizeFromTheAttributesElseFromWhatTheWidgetPrefers)
{
    const struct
    {
        const char* attributes;
        C2DSize size;
    } cases[] = {
        {"preferred=\"120,40\"", {120, 40}},
        {"preferred=\"120,40\" width=\"200\"", {200, 40}},
        {"preferred=\"120,40\" width=\"70.9\" height=\"true\"", {70, 1}},
        {"preferred=\"-1,-1\" width=\"50\" height=\"30\"", {50, 30}},
        {"drawer=\"false\"", {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attributes);
        ASSERT_TRUE(Load(std::string("<ROW><CUSTOM_BOX id=\"box\" ") + c.attributes + "/></ROW>", true))
            << Messages();
        ASSERT_NE(factory->Last(), nullptr);
        EXPECT_EQ(factory->Last()->drawer.size, c.size);
        // The cell's published size is what the element's attributes, given
        // or added, say.
        EXPECT_EQ(Value("box.width"), c.size.width);
        EXPECT_EQ(Value("box.height"), c.size.height);
        ASSERT_TRUE(widget->UnloadSkin());
    }
}

TEST_F(CustomWidgetElementsTest, ThePrePassRequiresWhatTheWidgetAsksForAndTheBuildConnectsInsideTheSkinWidget)
{
    // Nothing but the custom widget asks for "gain": its pre-parse run makes
    // the parameter exist.
    ASSERT_TRUE(Load("<ROW><CUSTOM_BOX preferred=\"120,40\"/><CUSTOM_BOX preferred=\"30,40\" mouse=\"false\"/></ROW>"))
        << Messages();
    ASSERT_EQ(journal.connects.size(), 4u);
    for (int i : {0, 1}) {
        EXPECT_FALSE(journal.connects[i].gainFound) << "the pre-parse pass finds nothing";
        EXPECT_EQ(journal.connects[i].currentWidget, nullptr);
        EXPECT_FALSE(journal.connects[i].logSet) << "the pre-parse pass runs without log";
        EXPECT_TRUE(journal.connects[i].notifier);
    }
    for (int i : {2, 3}) {
        EXPECT_TRUE(journal.connects[i].gainFound);
        EXPECT_EQ(journal.connects[i].currentWidget, static_cast<Velk::GUI::IWidget*>(widget.get()));
        EXPECT_TRUE(journal.connects[i].logSet);
    }
    EXPECT_EQ(journal.created - journal.destroyed, 2) << "the pre-parse widgets are gone";
    EXPECT_EQ(journal.disconnects, 2);
    EXPECT_EQ(widget->GetSkinData().GetModel().GetObjectsDictionary().GetObject(
                  AE::CCustomWidgetConnect::kCurrentWidgetId),
              nullptr);

    // The widgets draw where the layout put them (the row is centred); only
    // the first takes the mouse.
    const HWND window = widget->GetHandle();
    if (const char* out = std::getenv("VELK_TEST_PNG"))
        StandIn::CaptureWindow(window, out);
    EXPECT_EQ(StandIn::GetWindowPixel(window, 75 + 60, 50) & 0xFFFFFF, 0x14A03Cu);
    EXPECT_EQ(StandIn::GetWindowPixel(window, 75 + 135, 50) & 0xFFFFFF, 0x14A03Cu);
    EXPECT_EQ(StandIn::GetWindowPixel(window, 20, 20) & 0xFFFFFF, 0x202020u);
    EXPECT_EQ(StandIn::GetWindowPixel(window, 75 + 60, 80) & 0xFFFFFF, 0x202020u);
    ASSERT_GE(factory->made.size(), 2u);
    CJournalWidget* first = factory->made[factory->made.size() - 2];
    CJournalWidget* second = factory->Last();
    StandIn::Click(window, 75 + 20, 50);
    StandIn::Click(window, 75 + 125, 50);
    StandIn::PumpMessages();
    EXPECT_FALSE(first->log.empty());
    EXPECT_TRUE(second->log.empty());

    // A widget asking for a new size through its notifier gets it.
    second->drawer.preferred = C2DSize(60, 10);
    second->notifier->UpdateSize();
    EXPECT_EQ(second->drawer.size, C2DSize(60, 10));

    ASSERT_TRUE(widget->UnloadSkin());
    EXPECT_EQ(journal.disconnects, 4);
    EXPECT_EQ(journal.created, journal.destroyed);
}

TEST_F(CustomWidgetElementsTest, AFactoryThatMakesNoWidgetFailsTheElementAndNothingElse)
{
    EXPECT_FALSE(Load("<ROW><CUSTOM_BOX refuse=\"1\"><WIDGET width=\"10\" height=\"10\"/></CUSTOM_BOX></ROW>"));
    EXPECT_EQ(journal.created, 0);
    // The next skin builds normally.
    EXPECT_TRUE(Load("<ROW><CUSTOM_BOX preferred=\"10,10\"/></ROW>")) << Messages();
    EXPECT_EQ(journal.created - journal.destroyed, 1);
}

} // namespace
