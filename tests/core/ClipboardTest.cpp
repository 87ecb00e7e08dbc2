#include "core/clipboard/CClipboard.h"
#include "core/clipboard/CObjectClipboard.h"
#include "core/containers/CCharString.h"
#include "core/runtime/CObjectsFactory.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"
#include "core/serialization/ITypeSerializable.h"
#include "platform/win32/Clipboard.h"
#include "platform/win32/Sleep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Velk::System;
using namespace Velk::Serialization;
using Velk::Core::CCharString;

namespace {

constexpr const char* kInterfaceId = "{5D0C7E11-2B7A-4C1E-9F3A-1A2B3C4D5E6F}";
constexpr const char* kClassId = "{8E1F2A33-4B5C-4D6E-8F70-112233445566}";

class IClipTestObject : public virtual ITypeSerializable
{
public:
    int value = 0;
};

class CClipTestObject : public IClipTestObject
{
public:
    const char* GetTypeId() const override { return kClassId; }
    bool SerializeTo(IWriteDataStream& stream) const override { return stream.WriteInt("value", value); }
    bool DeSerializeFrom(const IReadDataStream& stream) override { return stream.ReadInt("value", value); }
};

class CClipTestFactory : public Velk::Runtime::IObjectFactory, public Velk::Runtime::IObjectDestroyer
{
public:
    bool Destroy(const char* interfaceId, void* object) override
    {
        if (std::strcmp(interfaceId, kInterfaceId) != 0)
            return false;
        delete static_cast<IClipTestObject*>(object);
        return true;
    }

    void* Create(const char* classId, const char* interfaceId) override
    {
        if (std::strcmp(classId, kClassId) != 0 || std::strcmp(interfaceId, kInterfaceId) != 0)
            return nullptr;
        IClipTestObject* object = new CClipTestObject;
        return object;
    }
};

void RegisterTestClass()
{
    static CClipTestFactory factory;
    static const bool registered = Velk::Runtime::RegisterFactory(kClassId, kInterfaceId, &factory);
    ASSERT_TRUE(registered);
}

std::vector<std::string> FormatNames(IClipboard& clipboard)
{
    std::vector<std::string> names;
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> formats(clipboard.GetFormats());
    if (formats)
        for (formats->Start(); !formats->IsDone(); formats->Next())
            names.push_back(formats->GetValue());
    return names;
}

class ClipboardTest : public ::testing::Test
{
protected:
    void SetUp() override { Velk::Platform::ResetClipboard(); }
    void TearDown() override
    {
        Velk::Platform::SetSleepHook(nullptr);
        Velk::Platform::ResetClipboard();
    }

    CClipboard clipboard;
};

} // namespace

TEST_F(ClipboardTest, FormatNameLayout)
{
    CCharString name;
    MakeClipboardFormatName("{TYPE}", "Preset_X", name);
    EXPECT_STREQ(name.GetString(), "_CorvanelAudio_-[Preset_X]-{TYPE}");
    MakeClipboardFormatName(nullptr, nullptr, name);
    EXPECT_STREQ(name.GetString(), "_CorvanelAudio_-[]-");

    EXPECT_STREQ(GetClipboardFormatType("_CorvanelAudio_-[P]-{T}", "P"), "{T}");
    EXPECT_STREQ(GetClipboardFormatType("_CorvanelAudio_-[P]-{T}", nullptr), "{T}");
    EXPECT_EQ(GetClipboardFormatType("_CorvanelAudio_-[P]-{T}", "Q"), nullptr);
    EXPECT_EQ(GetClipboardFormatType("_CorvanelAudio_-[P]-{T}", "P2"), nullptr);
    EXPECT_EQ(GetClipboardFormatType("x_CorvanelAudio_-[P]-{T}", nullptr), nullptr);
    EXPECT_EQ(GetClipboardFormatType("_CorvanelAudio_-[P", nullptr), nullptr);
    EXPECT_TRUE(IsObjectClipboardFormat("_CorvanelAudio_-[]-", ""));
    EXPECT_TRUE(ClipboardFormatMatches("_CorvanelAudio_-[P]-{T}", "{T}", "P"));
    EXPECT_FALSE(ClipboardFormatMatches("_CorvanelAudio_-[P]-{T}", "{U}", "P"));
}

TEST_F(ClipboardTest, BytesRoundTripAndFormats)
{
    EXPECT_FALSE(clipboard.SetData("x", 0, "Mine"));
    EXPECT_FALSE(clipboard.SetData(nullptr, 4, "Mine"));
    const uint32_t before = clipboard.GetSequenceNumber();

    ASSERT_TRUE(clipboard.Clear());
    ASSERT_TRUE(clipboard.SetData("abc", 4, "Mine"));
    const char16_t text[] = u"hi";
    ASSERT_TRUE(clipboard.SetData(text, sizeof text, "Velk::Win32::CF_UNICODETEXT"));
    EXPECT_NE(clipboard.GetSequenceNumber(), before);
    EXPECT_TRUE(clipboard.IsFormatAvailable("Mine"));
    EXPECT_FALSE(clipboard.IsFormatAvailable("Other"));
    EXPECT_FALSE(clipboard.IsFormatAvailable(nullptr));

    std::unique_ptr<Velk::Core::IConstBuffer> data(clipboard.GetData("Mine"));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->GetSize(), 4u);
    EXPECT_STREQ(static_cast<const char*>(data->GetData()), "abc");
    EXPECT_EQ(clipboard.GetData("Other"), nullptr);

    // The copy stays valid after the clipboard changed.
    ASSERT_TRUE(clipboard.Clear());
    EXPECT_STREQ(static_cast<const char*>(data->GetData()), "abc");

    ASSERT_TRUE(clipboard.SetData(text, sizeof text, "Velk::Win32::CF_UNICODETEXT"));
    // Text brings the system's synthesised standard formats, which have no name.
    EXPECT_EQ(FormatNames(clipboard), (std::vector<std::string>{"Velk::Win32::CF_UNICODETEXT", "", "", ""}));
}

TEST_F(ClipboardTest, FormatsIteratorHoldsTheClipboardOpen)
{
    ASSERT_TRUE(clipboard.SetData("a", 2, "Mine"));
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> formats(clipboard.GetFormats());
    ASSERT_NE(formats, nullptr);
    bool openedElsewhere = true;
    std::thread([&]() { openedElsewhere = OpenClipboard(nullptr) != FALSE; }).join();
    EXPECT_FALSE(openedElsewhere);
    // Nested opens of the same object still work meanwhile.
    EXPECT_TRUE(clipboard.IsFormatAvailable("Mine"));
    formats.reset();
    std::thread([&]() {
        openedElsewhere = OpenClipboard(nullptr) != FALSE;
        CloseClipboard();
    }).join();
    EXPECT_TRUE(openedElsewhere);
}

TEST_F(ClipboardTest, BusyClipboardIsRetriedTenTimes)
{
    std::vector<DWORD> pauses;
    Velk::Platform::SetSleepHook([&](DWORD ms) { pauses.push_back(ms); });
    Velk::Platform::SetClipboardHeldByOtherProgram(true);
    EXPECT_FALSE(clipboard.SetData("a", 2, "Mine"));
    EXPECT_EQ(pauses, std::vector<DWORD>(9, 10u)); // 10 tries, 90 ms of pauses
    EXPECT_EQ(clipboard.GetFormats(), nullptr);

    // The other program lets go during the third pause: the fourth try wins.
    pauses.clear();
    Velk::Platform::SetSleepHook([&](DWORD ms) {
        pauses.push_back(ms);
        if (pauses.size() == 3)
            Velk::Platform::SetClipboardHeldByOtherProgram(false);
    });
    EXPECT_TRUE(clipboard.SetData("a", 2, "Mine"));
    EXPECT_EQ(pauses.size(), 3u);
}

TEST_F(ClipboardTest, ObjectIsCopiedAndPasted)
{
    RegisterTestClass();
    CObjectClipboard objects(clipboard);
    CClipTestObject source;
    source.value = 42;
    ASSERT_TRUE(objects.Clear());
    ASSERT_TRUE(objects.CopyObject(source, nullptr, "P"));

    EXPECT_EQ(FormatNames(clipboard), std::vector<std::string>{"_CorvanelAudio_-[P]-"});
    std::unique_ptr<Velk::Core::IConstBuffer> data(clipboard.GetData("_CorvanelAudio_-[P]-"));
    ASSERT_NE(data, nullptr);
    const std::string text(static_cast<const char*>(data->GetData()), data->GetSize());
    EXPECT_EQ(text.back(), '\0');
    EXPECT_NE(text.find("<ClipboardData"), std::string::npos);
    EXPECT_NE(text.find("<Data"), std::string::npos);
    EXPECT_EQ(text.find("DataType"), std::string::npos);

    EXPECT_TRUE(objects.CanPaste(nullptr, "P"));
    EXPECT_TRUE(objects.CanPaste(nullptr, nullptr));
    EXPECT_FALSE(objects.CanPaste(nullptr, "Q"));
    CClipTestObject target;
    ASSERT_TRUE(objects.PasteObject(target, nullptr, "P"));
    EXPECT_EQ(target.value, 42);
    EXPECT_FALSE(objects.PasteObject(target, nullptr, "Q"));
}

TEST_F(ClipboardTest, TypedObjectIsRecreatedThroughTheRegistry)
{
    RegisterTestClass();
    CObjectClipboard objects(clipboard);
    CClipTestObject source;
    source.value = 7;
    ASSERT_TRUE(objects.CopyTypedObject(source, nullptr, "Preset_1"));
    EXPECT_TRUE(clipboard.IsFormatAvailable((std::string("_CorvanelAudio_-[Preset_1]-") + kClassId).c_str()));

    // The format's type is a class registered for the interface.
    EXPECT_TRUE(objects.CanPaste(kInterfaceId, "Preset_1"));
    EXPECT_TRUE(objects.CanPasteTyped(kInterfaceId, nullptr));
    EXPECT_FALSE(objects.CanPasteTyped("{00000000-0000-0000-0000-000000000000}", nullptr));

    std::unique_ptr<IClipTestObject> created(
        static_cast<IClipTestObject*>(objects.CreatePastedObject(kInterfaceId, "Preset_1")));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->value, 0);
    ASSERT_TRUE(objects.PasteObject(*created, kInterfaceId, "Preset_1"));
    EXPECT_EQ(created->value, 7);

    // Typed under the interface id itself: "DataType" names the class.
    ASSERT_TRUE(objects.Clear());
    ASSERT_TRUE(objects.CopyTypedObject(source, kInterfaceId, "I"));
    EXPECT_TRUE(objects.CanPasteTyped(kInterfaceId, "I"));
    std::unique_ptr<IClipTestObject> again(
        static_cast<IClipTestObject*>(objects.CreatePastedObject(kInterfaceId, "I")));
    EXPECT_NE(again, nullptr);
}

TEST_F(ClipboardTest, TypedCopyOfAnObjectWithoutTypeIdWritesEmptyDataType)
{
    class CAnonymous : public CClipTestObject
    {
    public:
        const char* GetTypeId() const override { return nullptr; }
    };
    CObjectClipboard objects(clipboard);
    CAnonymous source;
    source.value = 3;
    ASSERT_TRUE(objects.CopyTypedObject(source, nullptr, "A"));
    std::unique_ptr<Velk::Core::IConstBuffer> data(clipboard.GetData("_CorvanelAudio_-[A]-"));
    ASSERT_NE(data, nullptr);
    const std::string text(static_cast<const char*>(data->GetData()), data->GetSize());
    EXPECT_NE(text.find("DataType=\"\""), std::string::npos) << text;
    EXPECT_EQ(objects.CreatePastedObject(kInterfaceId, "A"), nullptr);
    CClipTestObject target;
    ASSERT_TRUE(objects.PasteObject(target, nullptr, "A"));
    EXPECT_EQ(target.value, 3);
}

TEST_F(ClipboardTest, ForeignTextUnderAnObjectFormatFailsCleanly)
{
    RegisterTestClass();
    CObjectClipboard objects(clipboard);
    const char garbage[] = {'<', 'n', 'o', 't', ' ', 'x', 'm', 'l'}; // no terminator either
    ASSERT_TRUE(clipboard.SetData(garbage, sizeof garbage, "_CorvanelAudio_-[P]-"));
    CClipTestObject target;
    target.value = 5;
    EXPECT_FALSE(objects.PasteObject(target, nullptr, "P"));
    EXPECT_EQ(target.value, 5);
    ASSERT_TRUE(clipboard.SetData("<x/>", 5, (std::string("_CorvanelAudio_-[I]-") + kInterfaceId).c_str()));
    EXPECT_FALSE(objects.CanPasteTyped(kInterfaceId, "I"));
    EXPECT_EQ(objects.CreatePastedObject(kInterfaceId, "I"), nullptr);
}

TEST_F(ClipboardTest, SystemClipboardIsShared)
{
    IClipboard& system = GetSystemClipboard();
    EXPECT_EQ(&system, &GetSystemClipboard());
    ASSERT_TRUE(system.Clear());
    ASSERT_TRUE(system.SetData("z", 2, "Shared"));
    EXPECT_TRUE(clipboard.IsFormatAvailable("Shared"));
}
