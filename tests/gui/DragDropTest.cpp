// Drag and drop and clipboard data: operations, file lists and text on any
// clipboard (also from hostile blocks), the OLE data objects, drops from
// other programs and drags with and without a drag image.
#include "core/clipboard/ClipboardFormats.h"
#include "gui/dragdrop/CWin32DragDropHelper.h"
#include "gui/dragdrop/ClipboardData.h"
#include "gui/dragdrop/DragDropBases.h"
#include "gui/dragdrop/DragDropEvents.h"
#include "gui/windows/WindowClasses.h"
#include "platform/win32/Clipboard.h"
#include "tests/gui/GuiFixture.h"
#include "tests/gui/TestClipboardData.h"
#include "tests/gui/TestWidgets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace Velk::GUI;
using Velk::Core::C2DPoint;
using Velk::Core::C2DSize;
using Velk::Test::CColorWidget;
namespace StandIn = Velk::Platform::Test;

namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::string_literals;

// A clipboard over a test data object.
struct CDataClipboard
{
    explicit CDataClipboard(const std::vector<std::pair<UINT, Bytes>>& formats = {})
        : data(StandIn::CreateDataObject(formats)), clipboard(data)
    {
    }
    ~CDataClipboard() { data->Release(); }
    IDataObject* data;
    Win32DataObjectClipboard clipboard;
};

// A DROPFILES block; an offset past the end names a list that is not there.
Bytes FileDrop(const std::u16string& list, DWORD offset = 20, BOOL wide = TRUE)
{
    const size_t at = std::min<size_t>(offset, 64);
    Bytes block(std::max<size_t>(at, 20) + list.size() * 2, 0);
    const DROPFILES header{offset, {0, 0}, FALSE, wide};
    std::memcpy(block.data(), &header, sizeof(header));
    std::memcpy(block.data() + std::max<size_t>(at, 20), list.data(), list.size() * 2);
    return block;
}

TEST(DragDropTest, OperationsFollowTheModifiers)
{
    const struct
    {
        DWORD keys;
        int allowed;
        int expected;
    } cases[] = {
        {0, kDragDropCopy | kDragDropMove, kDragDropMove},
        {MK_CONTROL, kDragDropCopy | kDragDropMove, kDragDropCopy},
        {MK_CONTROL, kDragDropMove, kDragDropMove},
        {MK_ALT, kDragDropCopy | kDragDropLink, kDragDropLink},
        {MK_ALT, kDragDropCopy, kDragDropCopy},
        {0, kDragDropLink, kDragDropLink},
        {MK_CONTROL | MK_ALT, 7, kDragDropCopy},
        {0, 0, kDragDropNone},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseOperation(CDragDropMouseEvent(c.keys, C2DPoint()), c.allowed), c.expected)
            << c.keys << " " << c.allowed;
}

TEST(DragDropTest, FileDropsAndTextHaveTheirByteLayouts)
{
    CDataClipboard target;
    ASSERT_TRUE(Win32::WriteFileDrop(target.clipboard, "a"));
    std::unique_ptr<Velk::Core::IConstBuffer> block(target.clipboard.GetData(Win32::GetFileDropFormatName()));
    ASSERT_TRUE(block);
    ASSERT_EQ(block->GetSize(), 26u);
    const auto* bytes = static_cast<const uint8_t*>(block->GetData());
    const uint32_t header[5] = {20, 0, 0, 0, 1};
    EXPECT_EQ(std::memcmp(bytes, header, 20), 0);
    EXPECT_EQ(bytes[20], 'a');
    EXPECT_EQ(bytes[21] | bytes[22] | bytes[23] | bytes[24] | bytes[25], 0);
    EXPECT_FALSE(Win32::WriteFileDrop(target.clipboard, nullptr));

    ASSERT_TRUE(Win32::WriteUnicodeText(target.clipboard, "é!"));
    block.reset(target.clipboard.GetData(Win32::GetUnicodeTextFormatName()));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->GetSize(), 6u) << "2n + 2";
    Velk::Core::CCharString text;
    EXPECT_TRUE(Win32::ReadUnicodeText(target.clipboard, text));
    EXPECT_STREQ(text.GetString(), "é!");
    EXPECT_EQ(int32_t(target.clipboard.GetSequenceNumber()), -1);
    EXPECT_FALSE(target.clipboard.Empty());
}

TEST(DragDropTest, ReadFileDropTakesTheFirstFileWithinTheBlock)
{
    CDataClipboard three({{CF_HDROP, FileDrop(u"/tmp/one\0/tmp/two\0/tmp/three\0\0"s)}});
    Velk::Core::CCharString path;
    EXPECT_TRUE(Win32::HasFileDrop(three.clipboard));
    ASSERT_TRUE(Win32::ReadFileDrop(three.clipboard, path));
    EXPECT_STREQ(path.GetString(), "/tmp/one");

    Bytes narrow(20 + 6, 0);
    const DROPFILES header{20, {0, 0}, FALSE, FALSE};
    std::memcpy(narrow.data(), &header, 20);
    std::memcpy(narrow.data() + 20, "/a/b\0", 5);
    CDataClipboard ansi({{CF_HDROP, narrow}});
    ASSERT_TRUE(Win32::ReadFileDrop(ansi.clipboard, path));
    EXPECT_STREQ(path.GetString(), "/a/b");

    // Malformed blocks count as absent and leave the path alone.
    const Bytes hostile[] = {
        Bytes(12, 0),                                             // shorter than the header
        FileDrop(u"/x"s, 20),                                     // no terminator in the block
        FileDrop(u"/x\0"s, 0x7FFFFFF0),                           // list offset far outside
        [] {
            Bytes b = FileDrop(u"/x\0"s);
            b.resize(20);
            return b;
        }(),                                                      // offset at the very end
        FileDrop(u"/x\0"s, 4),                                     // offset inside the header
    };
    for (const Bytes& block : hostile) {
        CDataClipboard bad({{CF_HDROP, block}});
        path = "kept";
        EXPECT_FALSE(Win32::ReadFileDrop(bad.clipboard, path)) << block.size();
        EXPECT_STREQ(path.GetString(), "kept");
    }
    CDataClipboard none;
    EXPECT_FALSE(Win32::ReadFileDrop(none.clipboard, path));
}

TEST(DragDropTest, UnicodeTextStaysWithinItsBlock)
{
    const std::u16string unterminated = u"abc";
    CDataClipboard text({{CF_UNICODETEXT, Bytes(reinterpret_cast<const uint8_t*>(unterminated.data()),
                                                 reinterpret_cast<const uint8_t*>(unterminated.data()) + 6)}});
    Velk::Core::CCharString out;
    ASSERT_TRUE(Win32::ReadUnicodeText(text.clipboard, out));
    EXPECT_STREQ(out.GetString(), "abc");
    CDataClipboard odd({{CF_UNICODETEXT, Bytes{'h', 0, 'i'}}});
    ASSERT_TRUE(Win32::ReadUnicodeText(odd.clipboard, out));
    EXPECT_STREQ(out.GetString(), "h") << "half a unit is left out";
    CDataClipboard empty({{CF_UNICODETEXT, Bytes{}}});
    out = "before";
    EXPECT_TRUE(Win32::ReadUnicodeText(empty.clipboard, out));
    EXPECT_STREQ(out.GetString(), "before");
    CDataClipboard lone({{CF_UNICODETEXT, Bytes{0x00, 0xD8, 'x', 0, 0, 0}}});
    ASSERT_TRUE(Win32::ReadUnicodeText(lone.clipboard, out));
    for (const char* p = out.GetString(); *p; ++p)
        EXPECT_NE(uint8_t(*p) & 0xF8, 0xF8) << "valid UTF-8 only";
}

TEST(DragDropTest, TheDragDataObjectAnswersForItsSource)
{
    CDragDropSourceBase source;
    Velk::Test::CTextProvider provider("from the source");
    source.AddDataProvider(&provider);
    auto* data = new CWin32DragDropHelper::Win32DragDataObject(&source);
    FORMATETC text{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    EXPECT_EQ(data->QueryGetData(&text), S_OK);
    FORMATETC file{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    EXPECT_EQ(data->QueryGetData(&file), DV_E_CLIPFORMAT);
    FORMATETC stream{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    EXPECT_EQ(data->QueryGetData(&stream), DV_E_TYMED);
    EXPECT_EQ(data->QueryGetData(nullptr), DV_E_FORMATETC);
    FORMATETC canonical{};
    EXPECT_EQ(data->GetCanonicalFormatEtc(&text, &canonical), DATA_S_SAMEFORMATETC);
    STGMEDIUM medium{};
    EXPECT_EQ(data->GetDataHere(&text, &medium), STG_E_MEDIUMFULL);
    EXPECT_EQ(data->DAdvise(&text, 0, nullptr, nullptr), OLE_E_ADVISENOTSUPPORTED);
    ASSERT_EQ(data->GetData(&text, &medium), S_OK);
    EXPECT_EQ(provider.saves, 1) << "the source writes on request";
    ReleaseStgMedium(&medium);
    // What is set stays in the container and comes first in the formats.
    const UINT custom = RegisterClipboardFormatW(u"Velk Test Format");
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 3);
    FORMATETC customFormat{CLIPFORMAT(custom), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM customMedium{};
    customMedium.tymed = TYMED_HGLOBAL;
    customMedium.hGlobal = block;
    ASSERT_EQ(data->SetData(&customFormat, &customMedium, TRUE), S_OK);
    IEnumFORMATETC* formats = nullptr;
    ASSERT_EQ(data->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    FORMATETC list[4];
    ULONG fetched = 0;
    EXPECT_EQ(formats->Next(4, list, &fetched), S_OK);
    ASSERT_EQ(fetched, 3u) << "the container's two, then the source's name";
    EXPECT_EQ(list[0].cfFormat, CF_UNICODETEXT);
    EXPECT_EQ(list[1].cfFormat, custom);
    EXPECT_EQ(list[2].cfFormat, CF_UNICODETEXT);
    EXPECT_EQ(formats->Next(1, list, &fetched), S_FALSE);
    IEnumFORMATETC* clone = nullptr;
    formats->Reset();
    formats->Skip(1);
    ASSERT_EQ(formats->Clone(&clone), S_OK);
    EXPECT_EQ(clone->Next(1, list, &fetched), S_OK);
    EXPECT_EQ(list[0].cfFormat, custom);
    clone->Release();
    formats->Release();
    Win32DataObjectClipboard clipboard(data);
    std::unique_ptr<FormatNamesIterator> names(clipboard.BuildFormatsIterator());
    std::vector<std::string> seen;
    for (names->Start(); !names->IsDone(); names->Next())
        seen.push_back(names->GetValue());
    EXPECT_EQ(seen, (std::vector<std::string>{"Velk::Win32::CF_UNICODETEXT", "Velk Test Format",
                                              "Velk::Win32::CF_UNICODETEXT"}));
    data->Release();
}

TEST(DragDropTest, TheContainerAnswersAsTheSystemDoes)
{
    CGenericDataObjectContainer container;
    FORMATETC text{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    EXPECT_EQ(container.QueryGetData(&text), DV_E_TYMED) << "empty";
    EXPECT_EQ(container.QueryGetData(nullptr), E_INVALIDARG);
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 4);
    EXPECT_EQ(container.SetData(&text, &medium, FALSE), S_OK) << "copied";
    EXPECT_EQ(container.SetData(&text, &medium, TRUE), S_OK) << "taken over, replacing the copy";
    EXPECT_EQ(container.GetCount(), 1u);
    FORMATETC other{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    EXPECT_EQ(container.QueryGetData(&other), DV_E_CLIPFORMAT);
    FORMATETC icon = text;
    icon.dwAspect = 4;
    EXPECT_EQ(container.QueryGetData(&icon), DV_E_DVASPECT);
    FORMATETC gdi = text;
    gdi.tymed = TYMED_GDI;
    EXPECT_EQ(container.QueryGetData(&gdi), DV_E_TYMED);
    STGMEDIUM out{};
    EXPECT_EQ(container.GetData(&gdi, &out), DV_E_TYMED);
    EXPECT_EQ(container.GetData(&other, &out), DV_E_FORMATETC);
    EXPECT_EQ(container.GetData(&text, nullptr), E_POINTER);
    ASSERT_EQ(container.GetData(&text, &out), S_OK);
    EXPECT_NE(out.hGlobal, medium.hGlobal) << "a duplicate";
    EXPECT_EQ(GlobalSize(out.hGlobal), 4u);
    ReleaseStgMedium(&out);
}

class DragDropWidgetTest : public Velk::Test::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        frame.SetPosition(C2DPoint(20, 20));
        ASSERT_TRUE(frame.Create(nullptr));
        content.clipChildren = true;
        content.SetSize(C2DSize(300, 200));
        ASSERT_TRUE(content.CreateInWindow(&frame));
        source.SetPosition(C2DPoint(10, 10));
        source.SetSize(C2DSize(40, 40));
        target.SetPosition(C2DPoint(150, 100));
        target.SetSize(C2DSize(60, 60));
        ASSERT_TRUE(source.CreateUnder(&content));
        ASSERT_TRUE(target.CreateUnder(&content));
        dragSource.AddDataProvider(&provider);
        dragSource.AddMoveCommand(&moved);
        dropTarget.AddDataReceiver(&receiver, kDragDropCopy | kDragDropMove);
        ASSERT_TRUE(source.AddDragDropSource(&dragSource));
        ASSERT_TRUE(target.AddDragDropTarget(&dropTarget));
        StandIn::ClearDragImageHelperCalls();
        StandIn::PumpMessages();
    }

    void TearDown() override
    {
        StandIn::SetDragImageHelperAvailable(true);
        source.DestroySystemObject();
        target.DestroySystemObject();
        content.DestroySystemObject();
        frame.DestroySystemObject();
        GuiTest::TearDown();
    }

    POINT OverTarget(int x = 10, int y = 10) const
    {
        POINT p{x, y};
        ClientToScreen(target.GetHandle(), &p);
        return p;
    }

    // Press on the source and move by (dx, dy): a drag starts beyond half the
    // drag rectangle.
    void PressAndMove(int dx, int dy)
    {
        StandIn::MouseMoveTo(source.GetHandle(), 5, 5);
        StandIn::MouseDown();
        StandIn::MouseMoveTo(source.GetHandle(), 5 + dx, 5 + dy);
        StandIn::PumpMessages();
        StandIn::MouseUp();
        StandIn::PumpMessages();
    }

    Velk::Test::CCountingCommand moved;
    Velk::Test::CTextProvider provider{"payload"};
    Velk::Test::CTextReceiver receiver;
    CDragDropSourceBase dragSource;
    CDragDropTargetBase dropTarget;
    CColorWidget content{{230, 230, 230}};
    CColorWidget source{{200, 0, 0}};
    CColorWidget target{{0, 0, 200}};
    CFrameWindow frame;
};

TEST_F(DragDropWidgetTest, SmallMovesAndDisabledSourcesStartNoDrag)
{
    StandIn::SetDragScript({{OverTarget(), 0}});
    PressAndMove(2, 2);
    EXPECT_EQ(StandIn::DragStepsLeft(), 1u) << "within half the drag rectangle";
    dragSource.SetEnabled(false);
    PressAndMove(20, 20);
    EXPECT_EQ(StandIn::DragStepsLeft(), 1u) << "a disabled source starts nothing";
    EXPECT_TRUE(receiver.received.empty());
}

TEST_F(DragDropWidgetTest, ControlMakesACopyAndRunsNoMoveCommand)
{
    StandIn::SetDragScript({{OverTarget(), MK_LBUTTON | MK_CONTROL}, {OverTarget(), MK_CONTROL}});
    PressAndMove(20, 20);
    EXPECT_EQ(receiver.received, "payload");
    EXPECT_EQ(moved.runs, 0);
    EXPECT_EQ(dragSource.GetCurrentOperation(), kDragDropNone);
    // Without the drag image drawer, the window is the image.
    const auto calls = StandIn::GetDragImageHelperCalls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0], "SetFlags 1");
    EXPECT_EQ(calls[1].rfind("InitializeFromWindow", 0), 0u) << calls[1];
}

TEST_F(DragDropWidgetTest, ADragImageIsDrawnAtTheWindowScale)
{
    Velk::Test::CTestFill image({0, 200, 0}, true);
    image.SetSize(C2DSize(24, 16));
    dragSource.SetDragImage(&image);
    StandIn::SetDragScript({{OverTarget(), MK_LBUTTON}, {OverTarget(), 0}});
    PressAndMove(20, 20);
    const auto calls = StandIn::GetDragImageHelperCalls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[1], "InitializeFromBitmap 24x16 at 25,25");
    EXPECT_EQ(image.draws, 1);
    EXPECT_EQ(receiver.received, "payload");
    EXPECT_EQ(moved.runs, 1);
    // Without the shell's helper the drag goes on without an image.
    StandIn::SetDragImageHelperAvailable(false);
    StandIn::ClearDragImageHelperCalls();
    receiver.received.clear();
    StandIn::SetDragScript({{OverTarget(), MK_LBUTTON}, {OverTarget(), 0}});
    PressAndMove(20, 20);
    EXPECT_EQ(receiver.received, "payload");
    for (const std::string& call : StandIn::GetDragImageHelperCalls())
        EXPECT_EQ(call.find("Initialize"), std::string::npos) << call;
}

TEST_F(DragDropWidgetTest, EscapeCancelsTheDrag)
{
    StandIn::SetDragScript({{OverTarget(), MK_LBUTTON}, {OverTarget(), MK_LBUTTON, true}});
    PressAndMove(20, 20);
    EXPECT_TRUE(receiver.received.empty());
    EXPECT_FALSE(dropTarget.IsHovering());
    EXPECT_FALSE(dragSource.IsDragging());
    EXPECT_EQ(moved.runs, 0);
}

TEST_F(DragDropWidgetTest, DropsFromOtherProgramsReachTheTarget)
{
    const std::u16string text = u"from outside";
    const Bytes bytes(reinterpret_cast<const uint8_t*>(text.c_str()),
                      reinterpret_cast<const uint8_t*>(text.c_str()) + (text.size() + 1) * 2);
    IDataObject* data = StandIn::CreateDataObject({{CF_UNICODETEXT, bytes}});
    DWORD effect = 0;
    ASSERT_EQ(StandIn::SimulateExternalDrop(target.GetHandle(), data, OverTarget(), 0, DROPEFFECT_COPY, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_EQ(receiver.received, "from outside");

    // Receivers that load nothing make the effect 0 although the drop was proposed.
    receiver.fails = true;
    ASSERT_EQ(StandIn::SimulateExternalDrop(target.GetHandle(), data, OverTarget(), 0, DROPEFFECT_MOVE, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    receiver.fails = false;

    // Nothing allowed: nothing loaded.
    const int loads = receiver.loads;
    ASSERT_EQ(StandIn::SimulateExternalDrop(target.GetHandle(), data, OverTarget(), 0, DROPEFFECT_LINK, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(receiver.loads, loads);

    // Data nobody here reads proposes nothing.
    IDataObject* files = StandIn::CreateDataObject({{CF_HDROP, FileDrop(u"/x\0\0"s)}});
    ASSERT_EQ(StandIn::SimulateExternalDrop(target.GetHandle(), files, OverTarget(), 0, DROPEFFECT_COPY, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(receiver.loads, loads);
    files->Release();
    data->Release();
    EXPECT_EQ(StandIn::SimulateExternalDrop(content.GetHandle(), data, OverTarget(), 0, 1, &effect), E_FAIL)
        << "no target registered there";
}

TEST_F(DragDropWidgetTest, RegistrationFollowsTheTargetsAndTheWindow)
{
    EXPECT_EQ(RegisterDragDrop(target.GetHandle(), nullptr), E_INVALIDARG);
    EXPECT_TRUE(target.RemoveDragDropTarget(&dropTarget));
    EXPECT_FALSE(target.RemoveDragDropTarget(&dropTarget));
    IDataObject* data = StandIn::CreateDataObject({});
    DWORD effect = 0;
    EXPECT_EQ(StandIn::SimulateExternalDrop(target.GetHandle(), data, OverTarget(), 0, 1, &effect), E_FAIL)
        << "revoked with the last target";
    data->Release();
    // Targets added before the window exists register when it is made.
    CColorWidget later({1, 1, 1});
    CDragDropTargetBase laterTarget;
    ASSERT_TRUE(later.AddDragDropTarget(&laterTarget));
    ASSERT_TRUE(later.CreateUnder(&content));
    IDataObject* empty = StandIn::CreateDataObject({});
    EXPECT_EQ(StandIn::SimulateExternalDrop(later.GetHandle(), empty, OverTarget(), 0, 1, &effect), S_OK);
    empty->Release();
    later.DestroySystemObject();
}

} // namespace
