#include "core/runtime/CDynamicObject.h"
#include "core/serialization/IDataHolder.h"
#include "core/serialization/IValueSerialize.h"
#include "core/system/CMessageLoop.h"
#include "core/system/CMutexThreadInvoker.h"
#include "datamodel/actions/CAction.h"
#include "datamodel/capture/CMTCaptureObjects.h"
#include "datamodel/capture/TValue.h"
#include "core/events/CEventProvider.h"
#include "datamodel/metadata/CMTSharedMetadata.h"
#include "math/functions/CConstantFunction.h"
#include "datamodel/objects/CCurveInfo.h"
#include "datamodel/objects/CParamInfo.h"
#include "datamodel/objects/CStringInfo.h"
#include "datamodel/proxies/CNamedObjectsMTProxyFactory.h"
#include "datamodel/proxies/IProxyValueUpdate.h"
#include "datamodel/proxies/ProxyInterfaceIds.h"
#include "datamodel/runtime/CDynamicObjectsDictionary.h"
#include "tests/datamodel/ProxyTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <stdexcept>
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

// A source listener that throws during the proxy's own write must not leave
// the proxy deaf: later changes of the source are still posted and delivered.
TEST_F(ProxyFixture, AThrowingSourceListenerDuringAWriteDoesNotSilenceTheProxy)
{
    auto* proxy = Create<ICaptureParam>(Ids::kCaptureParam, &gui);
    ASSERT_NE(proxy, nullptr);
    bool armed = true;
    CCounter thrower([&] {
        if (armed) {
            armed = false;
            throw std::runtime_error("listener failed");
        }
    });
    gain->GetValueChangedEventProvider().AddListener(&thrower);
    EXPECT_THROW(proxy->SetValue(3.0), std::runtime_error);
    gui.RunAll();

    CCounter changed;
    proxy->GetValueChangedEventProvider().AddListener(&changed);
    gain->SetValue(5.0);
    EXPECT_EQ(gui.Pending(), 1);
    gui.RunAll();
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(proxy->GetValue(), 5.0);

    proxy->GetValueChangedEventProvider().RemoveListener(&changed);
    gain->GetValueChangedEventProvider().RemoveListener(&thrower);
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

// The cache-side names of the update switch and of the capture state.
TEST_F(ProxyFixture, EnableUpdatesAndIsCaptureEnabledAreTheAttachAndCaptureStates)
{
    auto* proxy = Create<IConstParamProxy>(Ids::kConstCaptureParamProxy, nullptr);
    ASSERT_NE(proxy, nullptr);
    proxy->EnableUpdates(false);
    gain->SetValue(4.0);
    EXPECT_EQ(proxy->GetValue(), 1.0);
    proxy->EnableUpdates(true);
    EXPECT_EQ(proxy->GetValue(), 4.0);
    EXPECT_FALSE(proxy->IsCaptureEnabled());
    gain->BeginCapture();
    EXPECT_TRUE(proxy->IsCaptureEnabled());
    gain->EndCapture();
    EXPECT_FALSE(proxy->IsCaptureEnabled());
    EXPECT_TRUE(meta.DestroyObject(proxy, Ids::kConstCaptureParamProxy));

    Velk::Core::TValue<const char*, Velk::Core::CEventProvider, StringEquals> text;
    CCounter changes;
    text.GetValueChangedEventProvider().AddListener(&changes);
    text.Assign("a");
    EXPECT_TRUE(text.Equals("a"));
    EXPECT_FALSE(text.Equals(nullptr));
    EXPECT_EQ(changes.count, 0);
    text.GetValueChangedEventProvider().RemoveListener(&changes);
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

// The other kinds travel as copies: a string proxy keeps its own text and a
// curve proxy its own clone, and writes reach the item.
TEST(ProxyKinds, StringAndCurveProxiesHoldCopiesAndWriteThrough)
{
    using ICaptureString = TICaptureObject<const char*, IConstStringInfo>;
    using ICaptureCurve = TICaptureObject<const Velk::Math::IFunction&, IConstCurveInfo>;
    using IConstCaptureCurve = TIConstCaptureObject<const Velk::Math::IFunction&, IConstCurveInfo>;
    CMTSharedMetadata meta;
    CMTCaptureString* label = meta.CreateStringItem("label", CStringInfo("Label", "", "first"));
    CMTCaptureCurve* curve = meta.CreateCurveItem("curve", CCurveInfo("Curve", ""));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(curve, nullptr);
    CPumpedInvoker gui;

    auto* text = static_cast<ICaptureString*>(meta.CreateObject("label", Ids::kCaptureString, &gui));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->GetValue(), "first");
    EXPECT_NE(text->GetValue(), label->GetValue());
    text->SetValue(nullptr);
    EXPECT_EQ(label->GetValue(), nullptr);
    EXPECT_EQ(text->GetValue(), nullptr);
    EXPECT_EQ(text->GetValueAsText(), nullptr);
    label->SetValue("second");
    gui.RunAll();
    EXPECT_STREQ(text->GetValue(), "second");
    EXPECT_TRUE(meta.DestroyObject(text, Ids::kCaptureString));

    auto* reader = static_cast<IConstCaptureCurve*>(meta.CreateObject("curve", Ids::kConstCaptureCurve, &gui));
    auto* writer = static_cast<ICaptureCurve*>(meta.CreateObject("curve", Ids::kCaptureCurve, &gui));
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(writer, nullptr);
    EXPECT_DOUBLE_EQ(reader->GetValue().Evaluate(0.25), curve->GetValue().Evaluate(0.25)); // the default
    EXPECT_NE(&reader->GetValue(), &curve->GetValue());
    CCounter readerChanges;
    reader->GetValueChangedEventProvider().AddListener(&readerChanges);
    writer->SetValue(Velk::Math::CConstantFunction(3.0));
    EXPECT_DOUBLE_EQ(curve->GetValue().Evaluate(0.0), 3.0);
    gui.RunAll();
    EXPECT_EQ(readerChanges.count, 1);
    EXPECT_DOUBLE_EQ(reader->GetValue().Evaluate(0.0), 3.0);
    reader->GetValueChangedEventProvider().RemoveListener(&readerChanges);
    EXPECT_TRUE(meta.DestroyObject(reader, Ids::kConstCaptureCurve));
    EXPECT_TRUE(meta.DestroyObject(writer, Ids::kCaptureCurve));
}

// Proxies come and go on the loop while the audio thread keeps writing: no
// queued update may reach a proxy that is gone.
TEST_F(ProxyFixture, ProxiesComeAndGoWhileTheAudioThreadWrites)
{
    Velk::System::CMessageLoop loop;
    ASSERT_TRUE(loop.Start(-1.0f));
    std::atomic<bool> stop {false};
    std::thread audio([&] {
        for (int i = 0; !stop && i < 200000; ++i)
            gain->SetValue((i % 100) * 0.1);
    });
    for (int round = 0; round < 50; ++round) {
        CFunctionCommand command([&] {
            auto* proxy = Create<ICaptureParam>(Ids::kCaptureParam, &loop);
            EXPECT_GE(proxy->GetValue(), 0.0);
            if (round % 5 == 0)
                proxy->SetValue(2.0);
            EXPECT_TRUE(meta.DestroyObject(proxy, Ids::kCaptureParam));
        });
        ASSERT_TRUE(loop.Invoke(&command, false));
    }
    stop = true;
    audio.join();
    ASSERT_TRUE(loop.WaitUntilIdle(5000));
    loop.Stop();
}

} // namespace


namespace {

using namespace Velk::DataModel::Objects;
using namespace VelkProxyTest;
namespace Ids = Velk::DataModel::ProxyInterfaceIds;

class ActionProxyFixture : public ::testing::Test
{
protected:
    ActionProxyFixture()
    {
        auto* object = new Velk::Runtime::CDynamicObject();
        object->AddMember(new Velk::Core::TOwnership<IConstAction>(&action, false), Ids::kConstAction);
        dictionary.AddObject("undo", object, true);
    }

    IConstAction* Create(Velk::System::IThreadInvoker* invoker)
    {
        return static_cast<IConstAction*>(factory.CreateObject("undo", Ids::kConstAction, invoker));
    }

    int executions = 0;
    bool failNext = false;
    CFunctionCommand work {[this] {
        ++executions;
        if (failNext) {
            failNext = false;
            throw std::runtime_error("action failed");
        }
    }};
    CAction action {&work, false};
    Velk::Runtime::CDynamicObjectsDictionary dictionary;
    Velk::System::CMutexThreadInvoker owner;
    CNamedObjectsMTProxyFactory factory {&dictionary, &owner};
    CPumpedInvoker gui;
};

// The enable relay posts: the owner never waits for the proxy's thread while
// the action's locks are held.
TEST_F(ActionProxyFixture, EnableChangesArePostedAndTheProxyStartsWithTheSourcesState)
{
    action.SetEnabled(false);
    IConstAction* proxy = Create(&gui);
    ASSERT_NE(proxy, nullptr);
    EXPECT_FALSE(proxy->IsEnabled());
    CCounter enabled;
    proxy->GetEnabledEventProvider()->AddListener(&enabled);

    action.SetEnabled(true);
    EXPECT_EQ(gui.Pending(), 1);
    EXPECT_EQ(enabled.count, 0);
    EXPECT_FALSE(proxy->IsEnabled());
    gui.RunAll();
    EXPECT_EQ(enabled.count, 1);
    EXPECT_TRUE(proxy->IsEnabled());

    action.SetEnabled(false);
    proxy->GetEnabledEventProvider()->RemoveListener(&enabled);
    EXPECT_TRUE(factory.DestroyObject(proxy, Ids::kConstAction));
    EXPECT_EQ(gui.RunAll(), 1); // queued for a proxy that is gone: nothing happens
}

TEST_F(ActionProxyFixture, ExecutionsRunOnTheOwnerSideAndReportRunningOnce)
{
    IConstAction* proxy = Create(&gui);
    ASSERT_NE(proxy, nullptr);
    CCounter running;
    proxy->GetRunningEventProvider().AddListener(&running);

    proxy->Execute();
    EXPECT_EQ(executions, 1);
    EXPECT_EQ(running.count, 2);
    EXPECT_EQ(gui.Pending(), 0); // its own run is not reported back
    EXPECT_FALSE(proxy->IsRunning());

    action.Execute(); // on the owner's side
    EXPECT_EQ(running.count, 2);
    gui.RunAll();
    EXPECT_EQ(running.count, 4);
    EXPECT_FALSE(proxy->IsRunning());

    action.SetEnabled(false);
    gui.RunAll();
    proxy->Execute();
    EXPECT_EQ(executions, 2);
    proxy->GetRunningEventProvider().RemoveListener(&running);
    EXPECT_TRUE(factory.DestroyObject(proxy, Ids::kConstAction));
}

// An action that throws on the owner's side must not leave the proxy running,
// nor deaf to the source's own runs.
TEST_F(ActionProxyFixture, AThrowingActionLeavesTheProxyIdleAndListening)
{
    IConstAction* proxy = Create(&gui);
    ASSERT_NE(proxy, nullptr);
    CCounter running;
    proxy->GetRunningEventProvider().AddListener(&running);

    failNext = true;
    EXPECT_THROW(proxy->Execute(), std::runtime_error);
    EXPECT_FALSE(proxy->IsRunning());
    EXPECT_EQ(running.count, 2);
    gui.RunAll();

    action.Execute(); // on the owner's side: reported again
    EXPECT_GT(gui.RunAll(), 0);
    EXPECT_EQ(running.count, 4);
    EXPECT_FALSE(proxy->IsRunning());
    proxy->GetRunningEventProvider().RemoveListener(&running);
    EXPECT_TRUE(factory.DestroyObject(proxy, Ids::kConstAction));
}

} // namespace

namespace {

// The description seen through a proxy carries the owner's own metadata set,
// so a write to a metadata item reaches the owner.
TEST(ProxyMetadata, MetadataReachedThroughAProxyIsTheOwnersOwn)
{
    CMTSharedMetadata itemMeta;
    itemMeta.AddLockedParam(false);
    CParamInfo info(kParamTypeContinuous, 0.0, 1.0, 0.5, "Level", "", "", nullptr, nullptr, &itemMeta);
    CMTSharedMetadata owner;
    CMTCaptureParam* level = owner.CreateParamItem("level", info);
    ASSERT_NE(level, nullptr);
    const auto* ownMeta = level->GetInfo().GetMetaDataFactory();
    ASSERT_NE(ownMeta, nullptr);

    auto* proxy = static_cast<IConstCaptureParam*>(owner.CreateObject("level", Ids::kConstCaptureParam, nullptr));
    ASSERT_NE(proxy, nullptr);
    const auto* seen = proxy->GetInfo().GetMetaDataFactory();
    EXPECT_EQ(seen, ownMeta);
    auto* locked = static_cast<ICaptureParam*>(seen->CreateObject("locked", Ids::kCaptureParam, nullptr));
    ASSERT_NE(locked, nullptr);
    locked->SetValue(1.0);
    seen->DestroyObject(locked, Ids::kCaptureParam);
    auto* check = static_cast<IConstCaptureParam*>(ownMeta->CreateObject("locked", Ids::kConstCaptureParam, nullptr));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->GetValue(), 1.0);
    ownMeta->DestroyObject(check, Ids::kConstCaptureParam);

    auto* infoProxy = static_cast<IConstObjectInfo*>(owner.CreateObject("level", Ids::kConstObjectInfo, nullptr));
    ASSERT_NE(infoProxy, nullptr);
    EXPECT_EQ(infoProxy->GetMetaDataFactory(), ownMeta);
    EXPECT_TRUE(owner.DestroyObject(infoProxy, Ids::kConstObjectInfo));
    EXPECT_TRUE(owner.DestroyObject(proxy, Ids::kConstCaptureParam));
}

} // namespace

namespace {

// The proxy's thread waits for the owner's thread while the owner changes the
// action: the relay posts, so neither thread waits for the other.
TEST(ActionProxyThreads, AnOwnerChangeWhileTheProxyThreadWaitsForTheOwnerDoesNotDeadlock)
{
    Velk::System::CMessageLoop owner, gui;
    ASSERT_TRUE(owner.Start(-1.0f));
    ASSERT_TRUE(gui.Start(-1.0f));
    CAction action;
    Velk::Runtime::CDynamicObjectsDictionary dictionary;
    auto* object = new Velk::Runtime::CDynamicObject();
    object->AddMember(new Velk::Core::TOwnership<IConstAction>(&action, false), Ids::kConstAction);
    dictionary.AddObject("undo", object, true);
    CNamedObjectsMTProxyFactory factory(&dictionary, &owner);

    IConstAction* proxy = nullptr;
    std::atomic<int> enabledChanges {0};
    CCounter listener([&] { ++enabledChanges; });
    bool enabledSeen = true;
    CFunctionCommand run([&] {
        proxy = static_cast<IConstAction*>(factory.CreateObject("undo", Ids::kConstAction, &gui));
        ASSERT_NE(proxy, nullptr);
        proxy->GetEnabledEventProvider()->AddListener(&listener);
        CFunctionCommand onOwner([&] { action.SetEnabled(false); });
        ASSERT_TRUE(owner.Invoke(&onOwner, false));
    });
    ASSERT_TRUE(gui.Invoke(&run, false));
    ASSERT_TRUE(gui.WaitUntilIdle(5000));
    CFunctionCommand read([&] {
        enabledSeen = proxy->IsEnabled();
        proxy->GetEnabledEventProvider()->RemoveListener(&listener);
        EXPECT_TRUE(factory.DestroyObject(proxy, Ids::kConstAction));
    });
    ASSERT_TRUE(gui.Invoke(&read, false));
    EXPECT_EQ(enabledChanges.load(), 1);
    EXPECT_FALSE(enabledSeen);
    gui.Stop();
    owner.Stop();
}

} // namespace
