// Object load, save, copy and paste actions: "Export" files, the text and
// private clipboard forms, the paste action's enabled parameter.
#include "tests/appengine/actions/GuiActionsTestSupport.h"

#include "appengine/access/ContentFolders.h"
#include "appengine/actions/CCopyObjectAction.h"
#include "appengine/actions/ContentAccess.h"
#include "core/clipboard/IClipboard.h"
#include "gui/dragdrop/ClipboardData.h"
#include "gui/windows/MessageBox.h"
#include "platform/win32/WinDialogs.h"
#include "platform/win32/Clipboard.h"
#include "tests/support/CScopedEnv.h"

using namespace ModelActionsTest;
using namespace Velk::AppEngine::GUIActions;

namespace {

class ObjectActionsTest : public CGuiActionFixture
{
protected:
    ObjectActionsTest()
        : CGuiActionFixture("<PARAM id=\"gain\" max=\"10\" default=\"2\"/><PARAM id=\"other\" max=\"10\"/>"
                            "<PARAM id=\"paste.enabled\" max=\"5\"/><PARAM id=\"alive\" default=\"1\"/>")
    {
        Velk::Platform::ResetClipboard();
    }
    // Runs the action; the caption of the error box it showed ("" for none).
    std::string RunExpectingBox(Velk::AppEngine::ICustomAction& action)
    {
        std::string caption;
        StandIn::AddModalStep(
            [&caption] {
                HWND box = GetFocus();
                while (box && (GetWindowLongPtrW(box, GWL_STYLE) & WS_CHILD))
                    box = GetParent(box);
                WCHAR text[256] = {};
                GetWindowTextW(box, text, 256);
                for (const WCHAR* c = text; *c; ++c)
                    caption += char(*c);
                WCHAR message[256] = {};
                GetWindowTextW(GetDlgItem(box, Velk::GUI::kMessageBoxTextId), message, 256);
                caption += " / ";
                for (const WCHAR* c = message; *c; ++c)
                    caption += char(*c);
                StandIn::PressKey(VK_RETURN);
            },
            "error box");
        action.Execute();
        if (caption.empty())
            StandIn::ClearModalScript();
        return caption;
    }
};

} // namespace

TEST_F(ObjectActionsTest, SaveThenLoadRoundTripsAnExportFileOfMatchingTypes)
{
    // A skin saves in its own data folder, and reads there too.
    TestSupport::CScopedEnv data("XDG_DATA_HOME", temp / "data");
    const std::string folder = SkinDataFolderFor(temp.Path());
    const std::string file = folder + "/gain.xml";
    Set("gain", 3.5);
    Make(&CreateSaveObjectActionFactory, {{"object_id", "gain"}, {"applicative_type", "preset"}, {"file_path", file}})
        ->Execute();
    const std::string written = VelkTest::ReadWholeFile(file);
    EXPECT_NE(written.find("<Export"), std::string::npos) << written;
    EXPECT_NE(written.find("{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}"), std::string::npos) << written;

    Set("gain", 1.0);
    auto load = Make(&CreateLoadObjectActionFactory,
                     {{"object_id", "gain"}, {"applicative_type", "preset"}, {"file_path", "gain.xml"},
                      {"root_path", folder}});
    EXPECT_EQ(RunExpectingBox(*load), "");
    EXPECT_EQ(Value("gain"), 3.5);
    EXPECT_EQ(Value("alive"), 1.0) << "the model wakes again";

    // Another applicative type, or a string's file into a parameter: refused.
    Set("gain", 1.0);
    auto otherType = Make(&CreateLoadObjectActionFactory,
                          {{"object_id", "gain"}, {"applicative_type", "bank"}, {"file_path", file}});
    EXPECT_EQ(RunExpectingBox(*otherType), "Load File Error / Could not load data from file.");
    EXPECT_EQ(RunExpectingBox(*otherType), "") << "once per load: a timer may repeat it";
    StringOf(model, "name")->SetValue("hello");
    Make(&CreateSaveObjectActionFactory, {{"object_id", "name"}, {"file_path", "name.xml"}})->Execute();
    auto stringIntoParam =
        Make(&CreateLoadObjectActionFactory, {{"object_id", "gain"}, {"file_path", folder + "/name.xml"}});
    EXPECT_EQ(RunExpectingBox(*stringIntoParam), "Load File Error / Could not load data from file.");
    EXPECT_EQ(Value("gain"), 1.0);
    EXPECT_EQ(Value("alive"), 1.0);

    // A file path goes into a string without reading the file.
    auto byPath = Make(&CreateLoadObjectActionFactory, {{"object_id", "path"}, {"applicative_type", "system::filepath"},
                                                        {"file_path", "gain.xml"}, {"root_path", folder}});
    EXPECT_EQ(RunExpectingBox(*byPath), "");
    EXPECT_EQ(Text("path"), file);
}

TEST_F(ObjectActionsTest, CopyAndPasteThroughTheClipboard)
{
    // As text: the parameter's own text, read back by the same conversion.
    Set("gain", 4.5);
    Make(&CreateCopyObjectActionFactory, {{"object_id", "gain"}, {"applicative_type", "system::text"}})->Execute();
    Velk::Core::CCharString text;
    ASSERT_TRUE(Velk::GUI::Win32::ReadUnicodeText(Velk::System::GetSystemClipboard(), text));
    char* shown = ParamOf(model, "gain")->GetValueAsText();
    EXPECT_EQ(std::string(text.GetString()), std::string(shown));
    delete[] shown;
    auto pasteText = Make(&CreatePasteObjectActionFactory, {{"object_id", "other"}, {"applicative_type", "system::text"}});
    EXPECT_EQ(RunExpectingBox(*pasteText), "");
    EXPECT_EQ(Value("other"), 4.5);

    // The private form: its type, and who can read it.
    auto copy = Make(&CreateCopyObjectActionFactory, {{"object_id", "gain"}, {"applicative_type", "preset"}});
    EXPECT_EQ(dynamic_cast<CCopyObjectAction&>(*copy).GetProvider().GetDataType(),
              "_CorvanelAudio_-[preset]-{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}");
    Set("gain", 7.0);
    copy->Execute();
    auto wrongType = Make(&CreatePasteObjectActionFactory,
                          {{"id", "paste"}, {"object_id", "other"}, {"applicative_type", "bank"}});
    EXPECT_EQ(Value("paste.enabled"), 0.0);
    ASSERT_EQ(timers.timers.size(), 1u);
    EXPECT_EQ(timers.timers.begin()->second, 500);
    EXPECT_EQ(RunExpectingBox(*wrongType), "Paste Error / Could not paste data from clipboard.");
    EXPECT_EQ(Value("other"), 4.5);
    wrongType->Disconnect();
    EXPECT_TRUE(timers.timers.empty());

    auto paste = Make(&CreatePasteObjectActionFactory,
                      {{"id", "paste"}, {"object_id", "other"}, {"applicative_type", "preset"}});
    EXPECT_EQ(Value("paste.enabled"), 1.0);
    // The poll changes nothing while the clipboard stays the same.
    Set("paste.enabled", 3.0);
    timers.timers.begin()->first->Execute();
    EXPECT_EQ(Value("paste.enabled"), 3.0);
    EXPECT_EQ(RunExpectingBox(*paste), "");
    EXPECT_EQ(Value("other"), 7.0);
    // A new clipboard content is seen at the next tick.
    Velk::System::GetSystemClipboard().Clear();
    timers.timers.begin()->first->Execute();
    EXPECT_EQ(Value("paste.enabled"), 0.0);
    paste->Disconnect();
}

TEST_F(ObjectActionsTest, ObjectDialogsSaveAndLoadTheChosenFile)
{
    const std::string docs = temp / "docs";
    TestSupport::CScopedEnv docsEnv("XDG_DOCUMENTS_DIR", docs);
    const std::string file = temp / "chosen.preset";
    StandIn::FileDialogRequest request;
    StandIn::FileDialogAnswer answer{StandIn::FileDialogAnswer::EKind::Choose, Wide(file), 0};
    StandIn::SetFileDialogResponder([&](const StandIn::FileDialogRequest& r) {
        request = r;
        return answer;
    });
    Set("gain", 6.0);
    const std::string exports = docs + "/Corvanel Audio/Exports";
    auto save = Make(&CreateObjectSaveDialogActionFactory,
                     {{"object_id", "gain"}, {"file_types", "*.preset"}, {"result_param_id", "result"},
                      {"default_path", exports}, {"title", "Save"}});
    save->Execute();
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.defaultExtension, u"preset");
    EXPECT_EQ(request.title, u"Save");
    EXPECT_EQ(Value("result"), 1.0);
    EXPECT_TRUE(std::filesystem::is_directory(exports)) << "made inside the product's folder, once confirmed";

    Set("gain", 0.0);
    auto load = Make(&CreateObjectLoadDialogActionFactory,
                     {{"object_id", "gain"}, {"result_param_id", "result"}, {"default_path", temp / "outside"}});
    load->Execute();
    EXPECT_FALSE(request.save);
    EXPECT_EQ(Value("gain"), 6.0);
    EXPECT_FALSE(std::filesystem::exists(temp / "outside")) << "a skin's folder elsewhere is not made";

    answer = StandIn::FileDialogAnswer{};
    load->Execute();
    EXPECT_EQ(Value("result"), 0.0);

    // A file the user chose that does not load is said each time.
    std::ofstream(temp / "bad.preset") << "not xml";
    answer = StandIn::FileDialogAnswer {StandIn::FileDialogAnswer::EKind::Choose, Wide(temp / "bad.preset"), 0};
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(RunExpectingBox(*load), "Load File Error / Could not load data from file.") << i;
}

// A skin's dialog folder is made only once the user confirms, only inside
// the product's writable folders, never through a link.
TEST_F(ObjectActionsTest, DialogFoldersAreMadeOnlyWhereAndWhenTheUserConfirms)
{
    const std::string docs = temp / "docs";
    TestSupport::CScopedEnv docsEnv("XDG_DOCUMENTS_DIR", docs);
    std::filesystem::create_directories(docs + "/Corvanel Audio");
    std::filesystem::create_directories(temp / "outside");
    std::filesystem::create_directory_symlink(temp / "outside", docs + "/Corvanel Audio/link");
    StandIn::FileDialogAnswer answer {StandIn::FileDialogAnswer::EKind::Choose, Wide(temp / "chosen.preset"), 0};
    StandIn::SetFileDialogResponder([&](const StandIn::FileDialogRequest&) { return answer; });
    const auto save = [&](const std::string& folder) {
        Make(&CreateObjectSaveDialogActionFactory, {{"object_id", "gain"}, {"default_path", folder}})->Execute();
        return std::filesystem::exists(folder);
    };
    EXPECT_FALSE(save(docs + "/Presets")) << "the documents folder is the user's, not the product's";
    EXPECT_FALSE(save(docs + "/Corvanel Audio/link/made")) << "through a link";
    EXPECT_FALSE(std::filesystem::exists(temp / "outside/made"));
    EXPECT_FALSE(save(temp / "data/../docs/elsewhere"));
    answer = StandIn::FileDialogAnswer {};
    EXPECT_FALSE(save(docs + "/Corvanel Audio/Cancelled")) << "the dialog was cancelled";
    // The file dialog's folder likewise.
    StringOf(model, "path")->SetValue("");
    Make(&CreateFileSaveDialogActionFactory,
         {{"file_path_string_id", "path"}, {"default_path", docs + "/Corvanel Audio/Cancelled"}})
        ->Execute();
    EXPECT_FALSE(std::filesystem::exists(docs + "/Corvanel Audio/Cancelled"));
}
