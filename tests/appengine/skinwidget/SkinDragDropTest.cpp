// Drag and drop in skins: widgets that offer model objects, widgets that take
// dropped objects and files, and the state they publish, driven through the
// stand-in's drag loop and drops from other programs.
#include "appengine/actions/CCopyObjectAction.h"
#include "appengine/actions/ObjectExchange.h"
#include "appengine/factory/ModelLookups.h"
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "appengine/skinwidget/CGUISkinWidget.h"
#include "core/events/TCommand.h"
#include "gui/dragdrop/IDragDrop.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/StandInTest.h"
#include "platform/win32/WinOle.h"
#include "platform/win32/WinUser.h"
#include "tests/gui/GuiFixture.h"
#include "tests/support/HostProcess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace Velk;
using AppEngine::CGUISkinWidget;
namespace StandIn = Velk::Platform::Test;
using Bytes = std::vector<uint8_t>;

namespace {

// Runs a function when an event fires.
class CCall : public Core::ICommand
{
public:
    explicit CCall(std::function<void()> f) : m_f(std::move(f)) {}
    void Execute() override { m_f(); }

private:
    std::function<void()> m_f;
};

// A DROPFILES block naming one file.
Bytes FileDrop(const std::string& path)
{
    std::u16string wide(path.begin(), path.end());
    wide.push_back(0);
    wide.push_back(0);
    Bytes block(20 + wide.size() * 2, 0);
    const DROPFILES header{20, {0, 0}, FALSE, TRUE};
    std::memcpy(block.data(), &header, sizeof(header));
    std::memcpy(block.data() + 20, wide.data(), wide.size() * 2);
    return block;
}

class SkinDragDropTest : public Velk::Test::GuiTest
{
protected:
    void TearDown() override
    {
        if (widget)
            widget->UnloadSkin();
        widget.reset();
        frame.DestroySystemObject();
        GuiTest::TearDown();
    }

    std::string Write(const char* name, const std::string& text)
    {
        const std::string path = folder / name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
        return path;
    }
    // Loads the skin text, the identifiers listed being in use.
    bool Load(const std::string& body, std::initializer_list<const char*> used = {})
    {
        const std::string path = Write("skin.xml", "<SKIN width=\"200\" height=\"100\" show_messages=\"false\">" +
                                                       body + "</SKIN>");
        if (!frame.GetHandle()) {
            EXPECT_TRUE(frame.Create(nullptr));
            EXPECT_TRUE(widget->Create(frame.GetHandle()));
        }
        StandIn::PumpMessages();
        if (!widget->PreParseSkin(path.c_str()))
            return false;
        for (const char* id : used)
            widget->GetSkinData().GetModel().GetRequiredIdSet().AddIdentifier(id);
        const bool loaded = widget->LoadSkin(path.c_str(), 1.0);
        Core::C2DSize size;
        widget->GetSize(size);
        frame.SetSize(size);
        StandIn::PumpMessages();
        return loaded;
    }
    std::string Messages() const
    {
        std::string all;
        for (const auto& [type, text] : widget->GetLastLoadMessages())
            all += std::to_string(type) + " " + text + "\n";
        return all;
    }
    const AppEngine::IAppObjectsDictionary& Objects() const
    {
        return widget->GetSkinData().GetModel().GetObjectsDictionary();
    }
    DataModel::ModelFaces::IConstParam* Param(const char* id) const
    {
        return AppEngine::FindTypedObject<DataModel::ModelFaces::IConstParam>(Objects(), id, false);
    }
    double Value(const char* id) const
    {
        auto* param = Param(id);
        return param ? param->GetValue() : -1.0;
    }
    std::string Text(const char* id) const
    {
        auto* string = AppEngine::FindTypedObject<DataModel::ModelFaces::IConstString>(Objects(), id, false);
        return string && string->GetValue() ? string->GetValue() : "<none>";
    }
    POINT Screen(int x, int y) const
    {
        POINT p{x, y};
        ClientToScreen(widget->GetHandle(), &p);
        return p;
    }
    // Presses at (x, y) in the skin and drags to (tx, ty), then lets go.
    void Drag(int x, int y, int tx, int ty, DWORD keys)
    {
        StandIn::AdvanceTime(1000); // a new press, not the second of a double click
        StandIn::SetDragScript({{Screen(tx, ty), DWORD(MK_LBUTTON) | keys}, {Screen(tx, ty), keys}});
        StandIn::MouseMoveTo(widget->GetHandle(), x, y);
        StandIn::MouseDown();
        StandIn::PumpMessages();
        StandIn::MouseMoveTo(widget->GetHandle(), x + 20, y + 5);
        StandIn::PumpMessages();
        StandIn::MouseUp();
        StandIn::PumpMessages();
    }
    // Another program drops a file at (x, y); the effect it gets back.
    DWORD DropFile(const std::string& path, int x, int y)
    {
        IDataObject* data = StandIn::CreateDataObject({{CF_HDROP, FileDrop(path)}});
        DWORD effect = 99;
        EXPECT_EQ(StandIn::SimulateExternalDrop(widget->GetHandle(), data, Screen(x, y), 0,
                                                DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect),
                  S_OK);
        data->Release();
        StandIn::PumpMessages();
        return effect;
    }
    // Records "<id>.drop_operation" (and whether the source drags) at each drop.
    void WatchDrops(const char* target, const char* source = nullptr)
    {
        auto* dropped = AppEngine::FindTypedObject<Core::IEventProvider>(Objects(), (std::string(target) + ".dropped").c_str(), false);
        ASSERT_NE(dropped, nullptr);
        const std::string operation = std::string(target) + ".drop_operation";
        const std::string dragging = source ? std::string(source) + ".dragging" : std::string();
        const std::string dropping = std::string(target) + ".dropping";
        watch = std::make_unique<CCall>([this, operation, dragging, dropping] {
            seen.push_back(Value(operation.c_str()));
            seenDropping.push_back(Value(dropping.c_str()));
            if (!dragging.empty())
                seenDragging.push_back(Value(dragging.c_str()));
        });
        dropped->AddListener(watch.get());
    }

    VelkTest::CTemporaryFolder folder;
    GUI::CFrameWindow frame;
    std::unique_ptr<CGUISkinWidget> widget = std::make_unique<CGUISkinWidget>();
    std::unique_ptr<CCall> watch;
    std::vector<double> seen;
    std::vector<double> seenDragging;
    std::vector<double> seenDropping;
};

// Two squares side by side: a source at x 0..80, a target at x 100..180.
const char* const kPair = "<PARAM id=\"gain\" max=\"1\" default=\"0.1\"/><PARAM id=\"level\" max=\"1\"/>"
                          "<ROW spacing=\"20\">"
                          "<WIDGET id=\"src\" width=\"80\" height=\"80\" background_color=\"#C04040\" "
                          "drag_source_ids=\"gain\"%s/>"
                          "<WIDGET id=\"dst\" width=\"80\" height=\"80\" background_color=\"#4040C0\" "
                          "drop_target_ids=\"level\"/></ROW>";

std::string Pair(const std::string& sourceAttributes = "")
{
    char text[1024];
    std::snprintf(text, sizeof(text), kPair, sourceAttributes.c_str());
    return text;
}

TEST(SkinDragOperations, ListsAreReadCaseInsensitively)
{
    const struct
    {
        const char* text;
        int operations;
    } cases[] = {{"Copy;LINK", 5}, {"", 0}, {"copy;paste", 1}, {"move", 2}, {";MOVE;;link;", 6}, {"copy move", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(AppEngine::CSkinUIElementsHandler::ReadDragOperations(c.text), c.operations) << c.text;
}

TEST_F(SkinDragDropTest, AMoveCarriesTheValueAndResetsTheSourceACopyDoesNot)
{
    ASSERT_TRUE(Load(Pair(), {"src.dragging", "src.drag_operation", "dst.dropping", "dst.drop_operation", "dst.dropped"}))
        << Messages();
    StandIn::CaptureWindow(frame.GetHandle(), (folder / "pair.png").c_str());
    WatchDrops("dst", "src");
    auto* gain = AppEngine::FindTypedObject<DataModel::ModelFaces::IParam>(Objects(), "gain", false);
    ASSERT_NE(gain, nullptr);

    gain->SetValue(0.7);
    Drag(40, 40, 140, 40, 0);
    ASSERT_EQ(seen.size(), 1u) << Messages();
    EXPECT_EQ(seen[0], 2) << "no key: a move";
    EXPECT_EQ(seenDragging[0], 1) << "the source drags while the drop runs";
    EXPECT_EQ(seenDropping[0], 1) << "the target was hovered with something it takes";
    EXPECT_DOUBLE_EQ(Value("level"), 0.7);
    EXPECT_DOUBLE_EQ(Value("gain"), 0.1) << "a completed move resets the source to its default";
    EXPECT_FALSE(gain->IsCaptured()) << "the reset's capture ended";
    EXPECT_TRUE(widget->GetSkinData().GetModel().IsEnabled()) << "the model runs again after the reset";

    gain->SetValue(0.4);
    Drag(40, 40, 140, 40, MK_CONTROL);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], 1) << "Ctrl: a copy";
    EXPECT_DOUBLE_EQ(Value("level"), 0.4);
    EXPECT_DOUBLE_EQ(Value("gain"), 0.4) << "a copy leaves the source";
    // Idle again once the gestures ended.
    for (const char* id : {"src.dragging", "src.drag_operation", "dst.dropping", "dst.drop_operation"})
        EXPECT_EQ(Value(id), 0) << id;
    EXPECT_FALSE(widget->GetSkinData().IsCaptured()) << "every bracket ended";
}

TEST_F(SkinDragDropTest, TheAllowedOperationsAndTheResetFlagComeFromTheElement)
{
    const struct
    {
        const char* attributes;
        DWORD keys;
        double operation; // seen at the drop; -1: no drop
        double gainAfter;
    } cases[] = {
        {"", MK_CONTROL, 1, 0.7},                                   // absent: copy and move
        {" drag_operations=\"copy\"", 0, 1, 0.7},                    // only copy offered
        {" drag_operations=\"\"", 0, -1, 0.7},                        // nothing allowed: nothing dropped
        {" reset_drag_source_on_move=\"false\"", 0, 2, 0.7},         // a move that keeps the source
        {" reset_drag_source_on_move=\"0\" drag_operations=\"Move\"", MK_CONTROL, 2, 0.7},
    };
    for (const auto& c : cases) {
        seen.clear();
        ASSERT_TRUE(Load(Pair(c.attributes), {"dst.drop_operation", "dst.dropped"})) << Messages();
        WatchDrops("dst");
        AppEngine::FindTypedObject<DataModel::ModelFaces::IParam>(Objects(), "gain", false)->SetValue(0.7);
        Drag(40, 40, 140, 40, c.keys);
        if (c.operation < 0) {
            EXPECT_TRUE(seen.empty()) << c.attributes;
            EXPECT_DOUBLE_EQ(Value("level"), 0) << c.attributes;
        } else {
            ASSERT_EQ(seen.size(), 1u) << c.attributes;
            EXPECT_EQ(seen[0], c.operation) << c.attributes;
            EXPECT_DOUBLE_EQ(Value("level"), 0.7) << c.attributes;
        }
        EXPECT_DOUBLE_EQ(Value("gain"), c.gainAfter) << c.attributes;
        widget->UnloadSkin();
    }
}

TEST_F(SkinDragDropTest, ANativeSourceDragsAPictureOfItself)
{
    ASSERT_TRUE(Load(Pair(" system_widget=\"true\""))) << Messages();
    AppEngine::FindTypedObject<DataModel::ModelFaces::IParam>(Objects(), "gain", false)->SetValue(0.7);
    StandIn::ClearDragImageHelperCalls();
    Drag(40, 40, 140, 40, 0);
    EXPECT_DOUBLE_EQ(Value("level"), 0.7);
    const auto calls = StandIn::GetDragImageHelperCalls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[1].rfind("InitializeFromBitmap 80x80 at ", 0), 0u) << "the widget drawn at its size: " << calls[1];
}

TEST_F(SkinDragDropTest, FilesLoadThroughTheFilterAndRootsOfTheTarget)
{
    const std::string first = folder / "first", second = folder / "second";
    const std::string skin =
        "<STRING id=\"preset\"/><STRING id=\"name\"/><STRING id=\"where\"/>"
        "<WIDGET id=\"dst\" width=\"100\" height=\"60\" background_color=\"#808080\" drop_target_ids=\"preset\" "
        "drop_applicative_types=\"system::filepath\" drop_file_types=\"*.preset,*.wav\" "
        "dropped_file_name_string_ids=\"name\" dropped_file_path_string_ids=\"where\" "
        "dropped_file_root_paths=\"" + first + "," + second + "\"/>";
    ASSERT_TRUE(Load(skin, {"dst.drop_operation", "dst.dropped"})) << Messages();
    WatchDrops("dst");
    auto* alive = Param("alive");
    ASSERT_NE(alive, nullptr);
    const double aliveBefore = alive->GetValue();
    const struct
    {
        std::string file;
        DWORD effect;
        const char* preset; // the string after the drop
        const char* name;
    } cases[] = {
        {second + "/bank/warm.preset", DROPEFFECT_COPY, "bank/warm.preset", "warm"},
        {"/elsewhere/cold.wav", DROPEFFECT_COPY, "/elsewhere/cold.wav", "cold"},
        {second + "/LOUD.PRESET", DROPEFFECT_NONE, "/elsewhere/cold.wav", "cold"}, // types match case-sensitively
        {first + "/no_extension", DROPEFFECT_NONE, "/elsewhere/cold.wav", "cold"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DropFile(c.file, 100, 40), c.effect) << c.file;
        EXPECT_EQ(Text("preset"), c.preset) << c.file;
        EXPECT_EQ(Text("where"), c.preset) << c.file;
        EXPECT_EQ(Text("name"), c.name) << c.file;
    }
    EXPECT_EQ(seen, (std::vector<double>{1, 1})) << "a file is a copy; refused files drop nothing";
    EXPECT_EQ(alive->GetValue(), aliveBefore) << "the model wakes up again after each load";
}

TEST_F(SkinDragDropTest, AFileOfAnObjectLoadsItsValue)
{
    const std::string root = folder / "saved";
    ASSERT_TRUE(Load("<PARAM id=\"level\" max=\"1\"/><WIDGET width=\"100\" height=\"60\" background_color=\"#808080\" "
                     "drop_target_ids=\"level\" drop_file_types=\"*.level\" dropped_file_root_paths=\"" + root + "\"/>"))
        << Messages();
    auto* level = AppEngine::FindTypedObject<DataModel::ModelFaces::IParam>(Objects(), "level", false);
    ASSERT_NE(level, nullptr);
    level->SetValue(0.6);
    std::filesystem::create_directories(root);
    const std::string file = root + "/warm.level";
    ASSERT_TRUE(AppEngine::GUIActions::SaveObjectToFile(Objects().GetObject("level"), file.c_str(), "", ""));
    level->SetValue(0.0);
    EXPECT_EQ(DropFile(file, 100, 40), DWORD(DROPEFFECT_COPY)) << "a file receiver offers a copy only";
    EXPECT_DOUBLE_EQ(level->GetValue(), 0.6);
    EXPECT_EQ(DropFile(root + "/missing.level", 100, 40), DWORD(DROPEFFECT_NONE)) << "a load that fails drops nothing";
    EXPECT_DOUBLE_EQ(level->GetValue(), 0.6);
}

TEST_F(SkinDragDropTest, HostileObjectDataDropsNothing)
{
    ASSERT_TRUE(Load(Pair(), {"dst.dropped"})) << Messages();
    auto* level = AppEngine::FindTypedObject<DataModel::ModelFaces::IParam>(Objects(), "level", false);
    ASSERT_NE(level, nullptr);
    // The format a parameter travels in, with blocks no copy ever made.
    Velk::Runtime::IDynamicObject* object = Objects().GetObject("level");
    const std::string format = AppEngine::GetObjectClipboardFormat("", object);
    const UINT id = RegisterClipboardFormatW(std::u16string(format.begin(), format.end()).c_str());
    std::string deep = "<ClipboardData><Data>";
    for (int i = 0; i < 20000; ++i)
        deep += "<a>";
    const Bytes hostile[] = {Bytes{}, Bytes(3, 0xFF), Bytes(4096, 'A'), Bytes{'<', 'x', '>', 0},
                             Bytes(deep.begin(), deep.end())};
    level->SetValue(0.3);
    for (const Bytes& block : hostile) {
        IDataObject* data = StandIn::CreateDataObject({{id, block}});
        DWORD effect = 99;
        ASSERT_EQ(StandIn::SimulateExternalDrop(widget->GetHandle(), data, Screen(140, 40), 0, DROPEFFECT_COPY, &effect),
                  S_OK);
        data->Release();
        EXPECT_EQ(effect, DROPEFFECT_NONE) << block.size();
        EXPECT_DOUBLE_EQ(level->GetValue(), 0.3) << block.size();
    }
    EXPECT_EQ(Value("alive"), 1) << "restored after every refused drop";
}

TEST_F(SkinDragDropTest, ObjectsThatCannotTravelFailTheLoad)
{
    const struct
    {
        std::string body;
        const char* message;
    } cases[] = {
        {"<WIDGET id=\"a\" width=\"10\" height=\"10\"/><WIDGET width=\"10\" height=\"10\" "
         "drag_source_ids=\"a.mouse_double_clicked\"/>",
         "a.mouse_double_clicked: cannot use as drag source, object is not serializable."},
        {"<WIDGET width=\"10\" height=\"10\" drag_source_ids=\";\"/>", "drag_source_ids string is empty"},
        {"<WIDGET id=\"a\" width=\"10\" height=\"10\"/><WIDGET width=\"10\" height=\"10\" "
         "drop_target_ids=\"a.mouse_double_clicked\"/>",
         "a.mouse_double_clicked: cannot use as drop target, object is not deserializable."},
        {"<WIDGET width=\"10\" height=\"10\" drop_target_ids=\"nothing\"/>",
         "nothing: Unknown identifier (object does not exist)."},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Load(c.body, {"a.mouse_double_clicked"})) << c.body;
        EXPECT_NE(Messages().find(std::string("0 ") + c.message), std::string::npos) << Messages();
        widget->UnloadSkin();
    }
}

TEST_F(SkinDragDropTest, WithoutAnIdTheWidgetsStillWorkAndPublishNothing)
{
    std::string body = Pair(" drag_enabled=\"false\"");
    for (const char* id : {"id=\"src\" ", "id=\"dst\" "})
        body.erase(body.find(id), std::strlen(id));
    ASSERT_TRUE(Load(body, {".dragging", ".dropping", ".drag_enabled"})) << Messages();
    AppEngine::FindTypedObject<DataModel::ModelFaces::IParam>(Objects(), "gain", false)->SetValue(0.7);
    Drag(40, 40, 140, 40, 0);
    EXPECT_DOUBLE_EQ(Value("level"), 0.7) << "drag_enabled has no effect without an id";
    for (const char* id : {".dragging", ".drag_enabled", ".dropping", ".drop_enabled", ".dropped"})
        EXPECT_EQ(Objects().GetObject(id), nullptr) << id;
}

} // namespace
