#include "core/serialization/IDataHolder.h"
#include "core/serialization/IValueSerialize.h"
#include "core/system/CMessageLoop.h"
#include "datamodel/capture/CMTCaptureObjects.h"
#include "datamodel/metadata/CMTSharedMetadata.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/proxies/CNamedObjectsMTProxyFactory.h"
#include "datamodel/proxies/IProxyValueUpdate.h"
#include "datamodel/proxies/ProxyInterfaceIds.h"
#include "tests/datamodel/ProxyTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <string>
#include <thread>

namespace {

using namespace Velk::DataModel;
using namespace Velk::DataModel::Objects;
using namespace VelkProxyTest;
namespace Ids = Velk::DataModel::ProxyInterfaceIds;

using IConstCaptureParam = TIConstCaptureObject<double, IConstParamInfo>;
using ICaptureParam = TICaptureObject<double, IConstParamInfo>;
using IConstParamProxy = TIConstCaptureObjectProxy<IConstCaptureParam>;

class ProxyFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CParamInfo info(kParamTypeContinuous, 0.0, 10.0, 1.0, "Gain", "dB");
        gain = meta.CreateParamItem("gain", info);
        ASSERT_NE(gain, nullptr);
        meta.AddMaxSlopeParam(1250.0);
    }

    template <class I>
    I* Create(const char* id, Velk::System::IThreadInvoker* invoker, const char* name = "gain")
    {
        return static_cast<I*>(meta.CreateObject(name, id, invoker));
    }

    CMTSharedMetadata meta;
    CMTCaptureParam* gain = nullptr;
    CPumpedInvoker gui;
};

TEST_F(ProxyFixture, WithoutNotificationInvokerTheNextReadNotifiesOnTheReadersThread)
{
    auto* proxy = Create<IConstCaptureParam>(Ids::kConstCaptureParam, nullptr);
    ASSERT_NE(proxy, nullptr);
    std::thread::id notifiedOn;
    double seen = -1.0;
    CCounter listener([&] {
        notifiedOn = std::this_thread::get_id();
        seen = proxy->GetValue();
    });
    proxy->GetValueChangedEventProvider().AddListener(&listener);

    std::thread audio([&] { gain->SetValue(3.0); });
    audio.join();
    EXPECT_EQ(listener.count, 0);

    double read = 0.0;
    std::thread::id reader;
    std::thread gui([&] {
        reader = std::this_thread::get_id();
        read = proxy->GetValue();
    });
    gui.join();
    EXPECT_EQ(read, 3.0);
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(seen, 3.0);
    EXPECT_EQ(notifiedOn, reader);
    EXPECT_EQ(proxy->GetValue(), 3.0);
    EXPECT_EQ(listener.count, 1);

    proxy->GetValueChangedEventProvider().RemoveListener(&listener);
    EXPECT_TRUE(meta.DestroyObject(proxy, Ids::kConstCaptureParam));
}

TEST_F(ProxyFixture, TenOwnerChangesBeforeThePumpGiveOneNotificationWithTheLatestValue)
{
    auto* proxy = Create<IConstCaptureParam>(Ids::kConstCaptureParam, &gui);
    ASSERT_NE(proxy, nullptr);
    double seen = -1.0;
    CCounter listener([&] { seen = proxy->GetValue(); });
    proxy->GetValueChangedEventProvider().AddListener(&listener);

    std::thread audio([&] {
        for (int i = 1; i <= 10; ++i)
            gain->SetValue(i * 0.5);
    });
    audio.join();
    EXPECT_EQ(listener.count, 0);
    EXPECT_EQ(gui.Pending(), 1);

    gui.RunAll();
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(seen, 5.0);
    EXPECT_EQ(gui.RunAll(), 0);
    EXPECT_EQ(listener.count, 1);

    proxy->GetValueChangedEventProvider().RemoveListener(&listener);
    EXPECT_TRUE(meta.DestroyObject(proxy, Ids::kConstCaptureParam));
}

TEST_F(ProxyFixture, WritableProxyPushesEveryWriteAndNotifiesOnlyRealChanges)
{
    auto* proxy = Create<ICaptureParam>(Ids::kCaptureParam, &gui);
    ASSERT_NE(proxy, nullptr);
    CCounter listener;
    CCounter pushes;
    proxy->GetValueChangedEventProvider().AddListener(&listener);
    gain->GetSetEventProvider().AddListener(&pushes);

    proxy->SetValue(1.0); // the cached value
    EXPECT_EQ(pushes.count, 1);
    EXPECT_EQ(listener.count, 0);

    proxy->SetValue(4.0);
    EXPECT_EQ(pushes.count, 2);
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(gain->GetValue(), 4.0);
    EXPECT_EQ(gui.Pending(), 0); // the proxy's own write is not posted back
    auto* update = dynamic_cast<IProxyValueUpdate*>(proxy);
    ASSERT_NE(update, nullptr);
    update->Update();
    EXPECT_EQ(listener.count, 2);

    // The source clamps: the proxy shows what the source holds.
    proxy->SetValue(50.0);
    EXPECT_EQ(gain->GetValue(), 10.0);
    EXPECT_EQ(proxy->GetValue(), 10.0);

    CCounter begun;
    proxy->GetBeginCaptureEventProvider().AddListener(&begun);
    proxy->BeginCapture();
    proxy->BeginCapture();
    EXPECT_TRUE(gain->IsCaptured());
    EXPECT_EQ(begun.count, 1);
    proxy->EndCapture();
    EXPECT_FALSE(gain->IsCaptured());
    EXPECT_EQ(gui.RunAll(), 0);
    proxy->GetBeginCaptureEventProvider().RemoveListener(&begun);

    gain->GetSetEventProvider().RemoveListener(&pushes);
    proxy->GetValueChangedEventProvider().RemoveListener(&listener);
    EXPECT_TRUE(meta.DestroyObject(proxy, Ids::kCaptureParam));
}

TEST_F(ProxyFixture, OwnerCaptureBracketsAreDeliveredOnlyWhenTheyOutlastThePump)
{
    auto* proxy = Create<IConstCaptureParam>(Ids::kConstCaptureParam, &gui);
    CCounter begun, ended;
    proxy->GetBeginCaptureEventProvider().AddListener(&begun);
    proxy->GetEndCaptureEventProvider().AddListener(&ended);

    gain->BeginCapture();
    gain->EndCapture();
    gui.RunAll();
    EXPECT_EQ(begun.count + ended.count, 0);
    EXPECT_FALSE(proxy->IsCaptured());

    gain->BeginCapture();
    gui.RunAll();
    EXPECT_EQ(begun.count, 1);
    EXPECT_TRUE(proxy->IsCaptured());
    gain->EndCapture();

    proxy->GetBeginCaptureEventProvider().RemoveListener(&begun);
    proxy->GetEndCaptureEventProvider().RemoveListener(&ended);
    EXPECT_TRUE(meta.DestroyObject(proxy, Ids::kConstCaptureParam));
}

TEST_F(ProxyFixture, ADestroyedProxyWhoseUpdateIsQueuedIsNeverTouched)
{
    auto* proxy = Create<IConstCaptureParam>(Ids::kConstCaptureParam, &gui);
    CCounter listener;
    proxy->GetValueChangedEventProvider().AddListener(&listener);
    gain->SetValue(7.0);
    gain->BeginCapture();
    EXPECT_EQ(gui.Pending(), 2);
    EXPECT_TRUE(meta.DestroyObject(proxy, Ids::kConstCaptureParam));
    EXPECT_EQ(gui.RunAll(), 2); // they run, and do nothing
    EXPECT_EQ(listener.count, 0);
    gain->SetValue(8.0); // the source no longer refers to the proxy
    EXPECT_EQ(gui.Pending(), 0);
}

TEST_F(ProxyFixture, ADetachedProxyKeepsItsOldValue)
{
    auto* proxy = Create<IConstParamProxy>(Ids::kConstCaptureParamProxy, nullptr);
    ASSERT_NE(proxy, nullptr);
    CCounter listener;
    proxy->GetValueChangedEventProvider().AddListener(&listener);
    proxy->SetAttached(false);
    gain->SetValue(9.0);
    EXPECT_EQ(proxy->GetValue(), 1.0);
    EXPECT_EQ(listener.count, 0);
    proxy->SetAttached(true);
    EXPECT_EQ(proxy->GetValue(), 9.0);
    EXPECT_EQ(listener.count, 1);
    char* text = proxy->GetValueAsText();
    ASSERT_NE(text, nullptr);
    char* again = proxy->GetValueAsText();
    EXPECT_NE(text, again);
    EXPECT_STREQ(text, again);
    delete[] text;
    delete[] again;
    proxy->GetValueChangedEventProvider().RemoveListener(&listener);
    EXPECT_TRUE(meta.DestroyObject(proxy, Ids::kConstCaptureParamProxy));
}

TEST_F(ProxyFixture, TheTableAnswersItsTwentySixIdsExactly)
{
    const char* ids[] = {
        Ids::kCaptureParam, Ids::kCaptureParamProxy, Ids::kConstCaptureParam, Ids::kConstCaptureParamProxy,
        Ids::kCaptureString, Ids::kCaptureStringProxy, Ids::kConstCaptureString, Ids::kConstCaptureStringProxy,
        Ids::kCaptureCurve, Ids::kCaptureCurveProxy, Ids::kConstCaptureCurve, Ids::kConstCaptureCurveProxy,
        Ids::kCaptureSurface, Ids::kCaptureSurfaceProxy, Ids::kConstCaptureSurface, Ids::kConstCaptureSurfaceProxy,
        Ids::kCaptureCustomProperty, Ids::kCaptureCustomPropertyProxy, Ids::kConstCaptureCustomProperty,
        Ids::kConstCaptureCustomPropertyProxy, Ids::kConstAction, Ids::kConstObjectInfo,
        Ids::kValueChangedEventProvider, Ids::kValueSerialize, Ids::kValueDeSerialize, Ids::kValueSerializable};
    EXPECT_EQ(GetMTProxyTableCount(), 26);
    for (const char* id : ids) {
        SCOPED_TRACE(id);
        MTProxyCreateFunction create = nullptr;
        MTProxyDestroyFunction destroy = nullptr;
        EXPECT_TRUE(FindMTProxyFunctions(id, create, destroy));
        EXPECT_TRUE(meta.DestroyObject(nullptr, id));
        std::string lower(id);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        std::string upper(id);
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        for (const std::string& variant : {lower, upper}) {
            if (variant == id)
                continue;
            EXPECT_FALSE(FindMTProxyFunctions(variant.c_str(), create, destroy));
            EXPECT_EQ(meta.CreateObject("gain", variant.c_str(), nullptr), nullptr);
            EXPECT_FALSE(meta.DestroyObject(nullptr, variant.c_str()));
        }
    }
    EXPECT_EQ(meta.CreateObject("gain", nullptr, nullptr), nullptr);
    EXPECT_EQ(meta.CreateObject("gain", "", nullptr), nullptr);
    EXPECT_EQ(meta.CreateObject("nothing", Ids::kCaptureParam, nullptr), nullptr);
    EXPECT_FALSE(meta.DestroyObject(nullptr, nullptr));

    // A read-only item has no writable proxy; its read-only one works.
    EXPECT_EQ(meta.CreateObject("max_slope", Ids::kCaptureParamProxy, nullptr), nullptr);
    EXPECT_EQ(meta.CreateObject("max_slope", Ids::kCaptureParam, nullptr), nullptr);
    auto* slope = Create<IConstParamProxy>(Ids::kConstCaptureParamProxy, nullptr, "max_slope");
    ASSERT_NE(slope, nullptr);
    EXPECT_EQ(slope->GetValue(), 1250.0);
    EXPECT_STREQ(slope->GetInfo().GetName(), "Max Parameter Slope");
    EXPECT_TRUE(meta.DestroyObject(slope, Ids::kConstCaptureParamProxy));
}

TEST_F(ProxyFixture, DescriptionProxyWithoutInvokerNotifiesWhenTheSourceChanges)
{
    auto* info = Create<IConstObjectInfo>(Ids::kConstObjectInfo, nullptr);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->GetName(), "Gain");
    CCounter listener;
    info->GetEventProvider()->AddListener(&listener);
    gain->GetWritableInfo().SetName("Volume");
    EXPECT_EQ(listener.count, 1);
    EXPECT_STREQ(info->GetName(), "Volume");
    info->GetEventProvider()->RemoveListener(&listener);
    EXPECT_TRUE(meta.DestroyObject(info, Ids::kConstObjectInfo));

    auto* queued = Create<IConstObjectInfo>(Ids::kConstObjectInfo, &gui);
    CCounter later;
    queued->GetEventProvider()->AddListener(&later);
    gain->GetWritableInfo().SetComment("Output gain");
    EXPECT_EQ(later.count, 0);
    gui.RunAll();
    EXPECT_EQ(later.count, 1);
    EXPECT_STREQ(queued->GetComment(), "Output gain");
    gain->GetWritableInfo().SetComment("again");
    queued->GetEventProvider()->RemoveListener(&later);
    EXPECT_TRUE(meta.DestroyObject(queued, Ids::kConstObjectInfo));
    gui.RunAll();
}

// Holds one double, as a value slot of a data object would.
class CDoubleSlot : public Velk::Serialization::IReadDataHolder, public Velk::Serialization::IWriteDataHolder
{
public:
    bool IsIncremental() const override { return false; }
    bool GetObject(Velk::Serialization::IDeSerialize&) const override { return false; }
    bool GetBytes(void**, unsigned*) const override { return false; }
    bool GetBytes(void**, int*) const override { return false; }
    bool GetString(char**) const override { return false; }
    bool GetDouble(double& v) const override
    {
        v = value;
        return has;
    }
    bool GetFloat(float&) const override { return false; }
    bool GetInt64(int64_t&) const override { return false; }
    bool GetInt(int&) const override { return false; }
    bool GetBool(bool&) const override { return false; }
    const Velk::Containers::IConstNamedAttributes* GetContext() const override { return nullptr; }
    bool SetObject(const Velk::Serialization::ISerialize&) override { return false; }
    bool SetBytes(const void*, unsigned) override { return false; }
    bool SetString(const char*) override { return false; }
    bool SetDouble(const double& v) override
    {
        value = v;
        has = true;
        return true;
    }
    bool SetFloat(const float&) override { return false; }
    bool SetInt64(const int64_t&) override { return false; }
    bool SetInt(const int&) override { return false; }
    bool SetBool(const bool&) override { return false; }
    double value = 0.0;
    bool has = false;
};

TEST_F(ProxyFixture, SerializationProxiesForwardToTheSourceUnderItsOwner)
{
    using Velk::Serialization::IValueSerializable;
    using Velk::Serialization::IValueSerialize;
    auto* serializable = Create<IValueSerializable>(Ids::kValueSerializable, nullptr);
    ASSERT_NE(serializable, nullptr);
    CDoubleSlot slot;
    slot.value = 2.5;
    slot.has = true;
    EXPECT_TRUE(serializable->DeSerialize(slot));
    EXPECT_EQ(gain->GetValue(), 2.5);
    CDoubleSlot empty;
    EXPECT_FALSE(serializable->DeSerialize(empty));
    EXPECT_TRUE(meta.DestroyObject(serializable, Ids::kValueSerializable));

    // A read-only item is written out but cannot be read back.
    auto* serializer = Create<IValueSerialize>(Ids::kValueSerialize, nullptr, "max_slope");
    ASSERT_NE(serializer, nullptr);
    CDoubleSlot out;
    EXPECT_TRUE(serializer->Serialize(out));
    EXPECT_EQ(out.value, 1250.0);
    EXPECT_TRUE(meta.DestroyObject(serializer, Ids::kValueSerialize));
    EXPECT_EQ(meta.CreateObject("max_slope", Ids::kValueDeSerialize, nullptr), nullptr);
}

TEST_F(ProxyFixture, ValueChangedEventProxyDeliversOnTheProxysThread)
{
    using Velk::Core::IValueChangedEventProvider;
    auto* events = Create<IValueChangedEventProvider>(Ids::kValueChangedEventProvider, &gui);
    ASSERT_NE(events, nullptr);
    CCounter listener;
    events->GetValueChangedEventProvider().AddListener(&listener);
    gain->SetValue(2.0);
    gain->SetValue(3.0);
    EXPECT_EQ(listener.count, 0);
    gui.RunAll();
    EXPECT_EQ(listener.count, 1);
    gain->SetValue(4.0);
    events->GetValueChangedEventProvider().RemoveListener(&listener);
    EXPECT_TRUE(meta.DestroyObject(events, Ids::kValueChangedEventProvider));
    gui.RunAll();
    EXPECT_EQ(listener.count, 1);
}

// An "audio" thread writes the item; a proxy made on a message loop's thread
// follows it there and writes back.
TEST_F(ProxyFixture, AProxyOnAMessageLoopFollowsAnAudioThreadAndWritesBack)
{
    Velk::System::CMessageLoop loop;
    ASSERT_TRUE(loop.Start(-1.0f));
    auto onLoop = [&](std::function<void()> f) {
        CFunctionCommand command(std::move(f));
        ASSERT_TRUE(loop.Invoke(&command, false));
    };
    ICaptureParam* proxy = nullptr;
    std::atomic<int> notifications {0};
    std::atomic<double> lastSeen {-1.0};
    std::atomic<bool> onLoopThread {true};
    CCounter listener([&] {
        ++notifications;
        lastSeen = proxy->GetValue();
        onLoopThread = onLoopThread && loop.IsInvokerThread();
    });
    onLoop([&] {
        proxy = Create<ICaptureParam>(Ids::kCaptureParam, &loop);
        ASSERT_NE(proxy, nullptr);
        proxy->GetValueChangedEventProvider().AddListener(&listener);
    });

    std::thread audio([&] {
        for (int i = 1; i <= 100; ++i)
            gain->SetValue(i * 0.05);
    });
    audio.join();
    ASSERT_TRUE(loop.WaitUntilIdle(5000));
    EXPECT_GE(notifications.load(), 1);
    EXPECT_EQ(lastSeen.load(), 5.0);
    EXPECT_TRUE(onLoopThread.load());

    onLoop([&] { proxy->SetValue(12.0); });
    EXPECT_EQ(gain->GetValue(), 10.0);
    onLoop([&] {
        EXPECT_EQ(proxy->GetValue(), 10.0);
        proxy->GetValueChangedEventProvider().RemoveListener(&listener);
        EXPECT_TRUE(meta.DestroyObject(proxy, Ids::kCaptureParam));
    });
    gain->SetValue(1.0);
    ASSERT_TRUE(loop.WaitUntilIdle(5000));
    loop.Stop();
}

} // namespace
