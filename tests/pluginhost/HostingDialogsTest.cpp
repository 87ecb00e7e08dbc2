// What loading a hosted plug-in asks of the user, answered through the
// stand-in's scripted message boxes and dialogs.
#include "audio/pluginhost/core/CAudioPluginPropertyValue.h"
#include "audio/pluginhost/vst2/CVSTPluginPropertyValue.h"
#include "audio/pluginhost/vst3/VST3Host.h"
#include "gui/core/CWidgetAdapter.h"
#include "gui/windows/WindowClasses.h"
#include "tests/gui/GuiFixture.h"
#include "tests/pluginhost/HostingTestSupport.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Velk::Audio;
namespace StandIn = Velk::Platform::Test;

namespace {

struct CBox
{
    std::u16string text;
    std::u16string caption;
    UINT type;
};

class HostingDialogsTest : public Velk::Test::GuiTest
{
protected:
    void SetUp() override
    {
        Velk::Test::GuiTest::SetUp();
        m_previousResponder = StandIn::SetMessageBoxResponder([this](const std::u16string& text,
                                                                     const std::u16string& caption, UINT type) {
            m_boxes.push_back({text, caption, type});
            return IDOK;
        });
    }
    void TearDown() override
    {
        StandIn::SetMessageBoxResponder(m_previousResponder);
        Velk::Test::GuiTest::TearDown();
    }

    std::vector<CBox> m_boxes;
    StandIn::MessageBoxResponder m_previousResponder;
};

} // namespace

TEST_F(HostingDialogsTest, AModuleThatCannotBeLoadedIsReportedInAnErrorBox)
{
    VelkTest::CTempFolder folder;
    std::ofstream(folder / "Broken.so") << "not a module";
    std::filesystem::create_directories(folder / "Empty.vst3/Contents");
    VSTHost::CVSTPluginPropertyLoader vst2;
    VST3Host::CVST3PluginPropertyLoader vst3;
    EXPECT_EQ(vst2.Load((folder / "Broken.so").c_str()), nullptr);
    EXPECT_EQ(vst3.Load((folder / "Empty.vst3").c_str()), nullptr);
    ASSERT_EQ(m_boxes.size(), 2u) << "one box per failed load";
    EXPECT_EQ(m_boxes[0].text,
              u"Could not load \"Broken\"\n\nPlease check that this is a compatible 64-bit Linux VST plug-in.");
    EXPECT_EQ(m_boxes[1].text,
              u"Could not load \"Empty\"\n\nPlease check that this is a compatible 64-bit Linux VST3 plug-in.");
    for (const CBox& box : m_boxes) {
        EXPECT_EQ(box.caption, u"Error Loading the Plug-In");
        EXPECT_EQ(box.type, MB_OK | MB_ICONERROR);
    }
}

TEST_F(HostingDialogsTest, ModalBoxesBelongToTheWidgetsWindowOrTheActiveOne)
{
    Velk::GUI::CFrameWindow frame;
    ASSERT_TRUE(frame.Create(nullptr));
    Velk::GUI::CFrameWindow other;
    ASSERT_TRUE(other.Create(nullptr));
    SetActiveWindow(other.GetHandle());
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"HostingDialogsTestChild";
    RegisterClassExW(&wc);
    HWND child = CreateWindowExW(0, wc.lpszClassName, u"", WS_CHILD, 0, 0, 10, 10, frame.GetHandle(), nullptr,
                                 nullptr, nullptr);
    ASSERT_TRUE(child);
    Velk::GUI::IWidget* widget = Velk::GUI::CWidgetAdapter::FromHandle(child);
    ASSERT_TRUE(widget);
    EXPECT_EQ(PluginHost::CAudioPluginPropertyValue::GetModalOwner(widget), frame.GetHandle());
    EXPECT_EQ(PluginHost::CAudioPluginPropertyValue::GetModalOwner(nullptr), other.GetHandle());
    EXPECT_EQ(PluginHost::CAudioPluginPropertyValue::GetWindowModalOwner(child), frame.GetHandle());
    EXPECT_EQ(PluginHost::CAudioPluginPropertyValue::GetWindowModalOwner(nullptr), other.GetHandle());
    PluginHost::CAudioPluginPropertyValue::ShowLoadError(widget, "Reverb", "VST");
    ASSERT_EQ(m_boxes.size(), 1u);
    DestroyWindow(child);
    UnregisterClassW(wc.lpszClassName, nullptr);
    other.DestroySystemObject();
    frame.DestroySystemObject();
}
