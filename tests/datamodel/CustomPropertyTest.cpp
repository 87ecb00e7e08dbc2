#include "PersistencyTestSupport.h"

#include "core/serialization/CDataStreamAttribute.h"
#include "core/system/IThreadInvoker.h"
#include "math/functions/CConstantFunction.h"
#include "datamodel/values/CCustomPropertyLoading.h"
#include "datamodel/values/GenericPropertyValueWrapper.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <thread>

using namespace VelkPersistencyTest;
using Velk::Serialization::CMemDataObject;
using Velk::Serialization::CReadDataStreamAttribute;
using Velk::Serialization::CWriteDataStreamAttribute;

namespace {

TEST(CustomPropertyTest, FileHandlerNames)
{
    struct
    {
        const char* path;
        const char* name; // null: no name
    } cases[] = {{"/presets/Preset.WAV", "wav_file_loader"},
                 {"x.tar.GZ", "gz_file_loader"},
                 {"/a.b/file", "b/file_file_loader"},
                 {"/data/sound", nullptr},
                 {"name.", nullptr},
                 {"", nullptr},
                 {nullptr, nullptr}};
    for (const auto& c : cases) {
        Velk::Core::CCharString name;
        const bool made = MakeFileHandlerName(c.path, "_file_loader", name);
        EXPECT_EQ(made, c.name != nullptr) << (c.path ? c.path : "null");
        if (c.name && made) {
            EXPECT_STREQ(name.GetString(), c.name);
        }
    }
}

// A loader that returns a number value (or nothing) and counts its uses.
class CTestLoader : public IDynamicPropertyValueLoader
{
public:
    explicit CTestLoader(int number, bool returnsValue = true)
        : m_number(number)
        , m_returnsValue(returnsValue)
    {
    }
    IDynamicPropertyValue* Load(const char* path) override
    {
        lastPath = path ? path : "";
        return m_returnsValue ? new CNumberValue(m_number) : nullptr;
    }
    std::string lastPath;

private:
    int m_number;
    bool m_returnsValue;
};

class CTestSaver : public IDynamicPropertyValueSaver
{
public:
    bool Save(const IDynamicPropertyValue& value, const char*) override
    {
        saved = dynamic_cast<const CNumberValue&>(value).number;
        return true;
    }
    int saved = -1;
};

class CTestAdapter : public ICustomPropertyAdapter
{
public:
    explicit CTestAdapter(std::vector<std::string>& log)
        : m_log(log)
    {
    }
    void Prepare(const IConstCustomPropertyInfo&) override { m_log.push_back("prepare"); }
    void Adapt(IDynamicPropertyValue* value) override
    {
        auto* number = dynamic_cast<CNumberValue*>(value);
        m_log.push_back(number ? "adapt " + std::to_string(number->number) : "adapt null");
    }

private:
    std::vector<std::string>& m_log;
};

template <class T>
Velk::Runtime::IDynamicObject* Holding(T* object)
{
    auto* dynamic = new Velk::Runtime::CDynamicObject();
    dynamic->AddInterface<T>(object, true);
    return dynamic;
}

class CustomPropertyFileTest : public ::testing::Test
{
protected:
    CustomPropertyFileTest()
    {
        loader = new CTestLoader(7);
        meta.AddObject("gz_file_loader", Holding<IDynamicPropertyValueLoader>(loader));
        meta.AddObject("ANY_file_loader", Holding<IDynamicPropertyValueLoader>(new CTestLoader(0, false)));
        saver = new CTestSaver();
        meta.AddObject("ANY_file_saver", Holding<IDynamicPropertyValueSaver>(saver));
        property.GetWritableInfo().SetMetaDataFactory(&meta);
        property.SetValue(CNumberValue(1));
        meta.ClearRequested();
    }

    int Number() const { return dynamic_cast<const CNumberValue&>(property.GetValue()).number; }

    CTestMetaData meta;
    CTestLoader* loader;
    CTestSaver* saver;
    CCaptureCustomProperty property;
    std::vector<std::string> log;
};

TEST_F(CustomPropertyFileTest, LoaderIsChosenByExtensionThenAny)
{
    CCustomPropertyFileLoader fileLoader(&property, new CTestAdapter(log), nullptr);
    EXPECT_TRUE(fileLoader.Load("x.tar.GZ"));
    EXPECT_EQ(Number(), 7);
    EXPECT_EQ(loader->lastPath, "x.tar.GZ");
    ASSERT_GE(meta.Requested().size(), 1u);
    EXPECT_EQ(meta.Requested()[0], "gz_file_loader");
    EXPECT_EQ(log, (std::vector<std::string> {"prepare", "adapt 7"}));

    // Unknown extension: "ANY_file_loader", which returns nothing.
    meta.ClearRequested();
    log.clear();
    EXPECT_FALSE(fileLoader.Load("/a.b/file"));
    EXPECT_EQ(meta.Requested(), (std::vector<std::string> {"b/file_file_loader", "ANY_file_loader"}));
    EXPECT_EQ(log, (std::vector<std::string> {"prepare", "adapt null"}));
    EXPECT_EQ(Number(), 7);

    // No usable extension: the metadata is not even asked.
    meta.ClearRequested();
    EXPECT_FALSE(fileLoader.Load("/data/sound"));
    EXPECT_FALSE(fileLoader.Load("name."));
    EXPECT_TRUE(meta.Requested().empty());
}

TEST_F(CustomPropertyFileTest, SaverAndMissingMetadata)
{
    CCustomPropertyFileSaver fileSaver(&property);
    EXPECT_TRUE(fileSaver.Save("/tmp/out.bin"));
    EXPECT_EQ(saver->saved, 1);

    CCaptureCustomProperty bare;
    bare.SetValue(CNumberValue(2));
    CCustomPropertyFileLoader bareLoader(&bare, nullptr, nullptr);
    EXPECT_FALSE(bareLoader.Load("x.gz"));
    EXPECT_FALSE(CCustomPropertyFileSaver(&bare).Save("x.gz"));
}

// A value that finishes loading later.
class CLateValue : public CNumberValue, public IDelayedLoadValue
{
public:
    struct SState
    {
        Velk::Core::TIArgCommand<IDynamicPropertyValue*>* command = nullptr;
        int tokens = 0;
    };
    class CToken : public Velk::Core::IDestroy
    {
    public:
        explicit CToken(std::shared_ptr<SState> state)
            : m_state(std::move(state))
        {
            ++m_state->tokens;
        }
        ~CToken() override
        {
            --m_state->tokens;
            m_state->command = nullptr;
        }

    private:
        std::shared_ptr<SState> m_state;
    };

    CLateValue(int n, std::shared_ptr<SState> state)
        : CNumberValue(n)
        , m_state(std::move(state))
    {
    }
    void* GetInterface(const char* id) override
    {
        if (id && std::strcmp(id, IDelayedLoadValue::InterfaceId) == 0)
            return static_cast<IDelayedLoadValue*>(this);
        return CNumberValue::GetInterface(id);
    }
    IDynamicPropertyValue* Clone() const override { return new CLateValue(number, m_state); }
    Velk::Core::IDestroy* RegisterLoadedCommand(Velk::Core::TIArgCommand<IDynamicPropertyValue*>* command) override
    {
        m_state->command = command;
        return new CToken(m_state);
    }
    bool IsLoading() const override { return m_state->command != nullptr; }

private:
    std::shared_ptr<SState> m_state;
};

class CQueueInvoker : public Velk::System::IThreadInvoker
{
public:
    bool Invoke(Velk::Core::ICommand* command, bool owned) override
    {
        command->Execute();
        if (owned)
            delete command;
        return true;
    }
    bool Post(Velk::Core::ICommand* command, bool owned) override
    {
        queue.emplace_back(command, owned);
        return true;
    }
    bool IsInvokerThread() override { return onThread; }
    void Run()
    {
        while (!queue.empty()) {
            auto [command, owned] = queue.front();
            queue.pop_front();
            command->Execute();
            if (owned)
                delete command;
        }
    }
    ~CQueueInvoker() override { Run(); }
    std::deque<std::pair<Velk::Core::ICommand*, bool>> queue;
    bool onThread = true;
};

class CCount : public Velk::Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

TEST_F(CustomPropertyFileTest, LateValuesArriveThroughTheOwnersInvoker)
{
    auto state = std::make_shared<CLateValue::SState>();
    CQueueInvoker invoker;
    CCustomPropertyDeSerializer deserializer(&property, new CTestAdapter(log), &invoker);
    CCount applied;
    deserializer.GetDelayLoadHandler().GetEventProvider().AddListener(&applied);

    // Stored value whose loading completes later.
    CCaptureCustomProperty source;
    source.SetValue(CLateValue(3, state));
    CMemDataObject data;
    CWriteDataStreamAttribute slot(data, "v");
    ASSERT_TRUE(CCustomPropertyValueSerializer(&source).Serialize(slot));
    // The stored class is a plain number value; make the read produce a late
    // one by reading into a property that holds the late class as reference.
    meta.AddParam("is_reference", 1.0);
    property.GetWritableInfo().SetMetaDataFactory(&meta);
    property.SetValue(CLateValue(0, state));
    state->tokens = 0;
    ASSERT_TRUE(deserializer.DeSerialize(CReadDataStreamAttribute(data, "v")));
    EXPECT_EQ(Number(), 3);
    ASSERT_NE(state->command, nullptr);
    EXPECT_EQ(state->tokens, 1);

    // On the owner's thread: applied before Execute returns.
    state->command->Execute(new CNumberValue(42));
    EXPECT_EQ(Number(), 42);
    EXPECT_EQ(applied.count, 1);
    EXPECT_TRUE(deserializer.GetDelayLoadHandler().IsLoaded());
    EXPECT_EQ(state->tokens, 0);

    // From another thread: applied when the invoker runs the posted command.
    property.SetValue(CLateValue(0, state));
    ASSERT_TRUE(deserializer.DeSerialize(CReadDataStreamAttribute(data, "v")));
    ASSERT_NE(state->command, nullptr);
    invoker.onThread = false;
    state->command->Execute(new CNumberValue(43));
    EXPECT_EQ(Number(), 3);
    EXPECT_EQ(invoker.queue.size(), 1u);
    invoker.Run();
    EXPECT_EQ(Number(), 43);
    EXPECT_EQ(applied.count, 2);

    // A posted value for a handler that went meanwhile is dropped safely.
    invoker.onThread = false;
    {
        CCustomPropertyDeSerializer temporary(&property, nullptr, &invoker);
        property.SetValue(CLateValue(0, state));
        ASSERT_TRUE(temporary.DeSerialize(CReadDataStreamAttribute(data, "v")));
        ASSERT_NE(state->command, nullptr);
        state->command->Execute(new CNumberValue(44));
    }
    invoker.Run();
    EXPECT_EQ(Number(), 3);
    EXPECT_EQ(state->tokens, 0);
    deserializer.GetDelayLoadHandler().GetEventProvider().RemoveListener(&applied);
}

TEST_F(CustomPropertyFileTest, AdapterSeesNewValuesBeforeTheirContent)
{
    CCaptureCustomProperty source;
    source.SetValue(CNumberValue(5));
    CMemDataObject data;
    CWriteDataStreamAttribute slot(data, "v");
    ASSERT_TRUE(CCustomPropertyValueSerializer(&source).Serialize(slot));
    CCustomPropertyDeSerializer deserializer(&property, new CTestAdapter(log), nullptr);
    ASSERT_TRUE(deserializer.DeSerialize(CReadDataStreamAttribute(data, "v")));
    EXPECT_EQ(Number(), 5);
    // Created by type, adapted while still empty.
    EXPECT_EQ(log, (std::vector<std::string> {"prepare", "adapt 0"}));
}

using Velk::DataModel::Objects::CFunctionPropertyValue;

TEST(GenericPropertyValueTest, FactoryMadeWrapperIsEmpty)
{
    std::unique_ptr<IDynamicPropertyValue> value(static_cast<IDynamicPropertyValue*>(
        Velk::Runtime::CreateObject(CFunctionPropertyValue::ClassId, IDynamicPropertyValue::InterfaceId)));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetInterface(Velk::Math::IFunction::InterfaceId), nullptr);
    EXPECT_EQ(value->GetInterface(CFunctionPropertyValue::ClassId), value.get());
    EXPECT_EQ(value->GetInterface(nullptr), nullptr);
    EXPECT_EQ(Velk::Runtime::CreateObject(CFunctionPropertyValue::ClassId, Velk::Math::IFunction::InterfaceId), nullptr);
    CMemDataObject data;
    ASSERT_TRUE(value->SerializeTo(data));
    class CProbe : public Velk::Serialization::IDeSerialize
    {
    public:
        bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& s) override
        {
            return s.ReadBool("isNull", isNull);
        }
        bool isNull = false;
    } probe;
    ASSERT_TRUE(data.ReadObject("object", probe));
    EXPECT_TRUE(probe.isNull);
}

TEST(GenericPropertyValueTest, RoundTripCloneAndPartialSources)
{
    CFunctionPropertyValue wrapper(Velk::Math::CConstantFunction(3.0));
    std::unique_ptr<IDynamicPropertyValue> clone(wrapper.Clone());
    EXPECT_TRUE(wrapper.IsEqual(clone.get()));
    EXPECT_FALSE(wrapper.IsEqual(nullptr));
    CFunctionPropertyValue separate(Velk::Math::CConstantFunction(3.0));
    EXPECT_FALSE(wrapper.IsEqual(&separate));

    CMemDataObject data;
    ASSERT_TRUE(wrapper.SerializeTo(data));
    CFunctionPropertyValue empty;
    ASSERT_TRUE(empty.DeSerializeFrom(data));
    ASSERT_NE(empty.GetFunction(), nullptr);
    EXPECT_STREQ(empty.GetFunction()->GetTypeId(), Velk::Math::CConstantFunction::ClassId);
    EXPECT_EQ(empty.GetFunction()->Evaluate(0.0), 3.0);

    // Reading replaces the holder: the clone keeps the old function.
    ASSERT_TRUE(wrapper.DeSerializeFrom(data));
    EXPECT_FALSE(wrapper.IsEqual(clone.get()));

    // A partial source without "object" keeps the function.
    CXmlView partial(nullptr, true);
    EXPECT_TRUE(wrapper.DeSerializeFrom(partial.View()));
    ASSERT_NE(wrapper.GetFunction(), nullptr);
    // A complete one empties it and fails.
    CMemDataObject nothing;
    EXPECT_FALSE(wrapper.DeSerializeFrom(nothing));
    EXPECT_EQ(wrapper.GetFunction(), nullptr);

    // A stored "isNull" true empties and succeeds.
    CMemDataObject nulls;
    ASSERT_TRUE(CFunctionPropertyValue().SerializeTo(nulls));
    ASSERT_TRUE(empty.DeSerializeFrom(nulls));
    EXPECT_EQ(empty.GetFunction(), nullptr);
}

} // namespace

namespace {

// Runs posted commands on the thread that created it.
class CThreadQueueInvoker : public Velk::System::IThreadInvoker
{
public:
    bool Invoke(Velk::Core::ICommand*, bool) override { return false; }
    bool Post(Velk::Core::ICommand* command, bool owned) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.emplace_back(command, owned);
        return true;
    }
    bool IsInvokerThread() override { return std::this_thread::get_id() == m_owner; }
    int Run()
    {
        std::deque<std::pair<Velk::Core::ICommand*, bool>> queue;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            queue.swap(m_queue);
        }
        for (auto& [command, owned] : queue) {
            command->Execute();
            if (owned)
                delete command;
        }
        return int(queue.size());
    }
    ~CThreadQueueInvoker() override { Run(); }

private:
    std::thread::id m_owner = std::this_thread::get_id();
    std::mutex m_mutex;
    std::deque<std::pair<Velk::Core::ICommand*, bool>> m_queue;
};

TEST_F(CustomPropertyFileTest, LateValueFromAnotherThreadIsAppliedByTheOwner)
{
    auto state = std::make_shared<CLateValue::SState>();
    CThreadQueueInvoker invoker;
    CCustomPropertyDelayLoadHandler handler(&property, &invoker);
    CCount applied;
    handler.GetEventProvider().AddListener(&applied);
    CLateValue late(0, state);
    handler.Attach(&late);
    ASSERT_NE(state->command, nullptr);
    auto* command = state->command;
    std::thread loader([command] { command->Execute(new CNumberValue(77)); });
    loader.join();
    EXPECT_EQ(Number(), 1);
    EXPECT_EQ(applied.count, 0);
    EXPECT_EQ(invoker.Run(), 1);
    EXPECT_EQ(Number(), 77);
    EXPECT_EQ(applied.count, 1);
    EXPECT_TRUE(handler.IsLoaded());
    EXPECT_FALSE(handler.IsRegistered());
    handler.GetEventProvider().RemoveListener(&applied);
}

} // namespace
