#include "core/runtime/CObjectsFactory.h"
#include "core/runtime/TStaticFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Velk::Runtime;

class ITestShape
{
public:
    static constexpr const char* InterfaceId = "{5A1C0E21-7B3d-4e8F-9a10-2C3d4E5f6A70}";
    virtual int Corners() const = 0;
    virtual ~ITestShape() = default;
};

class ITestNamed
{
public:
    static constexpr const char* InterfaceId = "{5A1C0E22-7B3d-4e8F-9a10-2C3d4E5f6A70}";
    virtual const char* Name() const = 0;
    virtual ~ITestNamed() = default;
};

class ITestUnrelated
{
public:
    static constexpr const char* InterfaceId = "{5A1C0E23-7B3d-4e8F-9a10-2C3d4E5f6A70}";
    virtual ~ITestUnrelated() = default;
};

int g_squaresAlive = 0;

class CTestSquare : public ITestShape, public ITestNamed
{
public:
    static constexpr const char* ClassId = "{6B2D1F31-8C4e-4f90-Ab21-3D4e5F607B81}";
    CTestSquare() { ++g_squaresAlive; }
    ~CTestSquare() override { --g_squaresAlive; }
    int Corners() const override { return 4; }
    const char* Name() const override { return "square"; }
};

VELK_REGISTER_CLASS(CTestSquare, ITestShape);
VELK_REGISTER_CLASS(CTestSquare, ITestNamed);

std::string Lowered(const char* id)
{
    std::string s(id);
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

TEST(RuntimeRegistry, StartupRegistrationsSetTheirFlags)
{
    EXPECT_TRUE((TStaticFactory<CTestSquare, ITestShape>::registered));
    EXPECT_TRUE((TStaticFactory<CTestSquare, ITestNamed>::registered));
    EXPECT_TRUE((TStaticFactory<char, char>::registered));
    EXPECT_TRUE((TStaticFactory<float, float>::registered));
    EXPECT_TRUE((TStaticFactory<double, double>::registered));
}

TEST(RuntimeRegistry, CreatesAClassThroughEachOfItsInterfaces)
{
    std::unique_ptr<ITestShape> shape(
        static_cast<ITestShape*>(CreateObject(CTestSquare::ClassId, ITestShape::InterfaceId)));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->Corners(), 4);

    // The untyped result is the object already converted to the interface
    // asked for (ITestNamed is not the first base).
    std::unique_ptr<ITestNamed> named(
        static_cast<ITestNamed*>(CreateObject(CTestSquare::ClassId, ITestNamed::InterfaceId)));
    ASSERT_NE(named, nullptr);
    EXPECT_STREQ(named->Name(), "square");
    EXPECT_EQ(g_squaresAlive, 2);

    EXPECT_EQ(CreateObject(CTestSquare::ClassId, ITestUnrelated::InterfaceId), nullptr);
    EXPECT_FALSE(IsFactoryRegistered(CTestSquare::ClassId, ITestUnrelated::InterfaceId));
    EXPECT_EQ(CreateObject("{00000000-0000-0000-0000-000000000000}", ITestShape::InterfaceId), nullptr);
    EXPECT_EQ(CreateObject(nullptr, nullptr), nullptr);
    EXPECT_FALSE(IsFactoryRegistered(nullptr, ITestShape::InterfaceId));
}

TEST(RuntimeRegistry, IdsAreCaseSensitive)
{
    const std::string lowerInterface = Lowered(ITestShape::InterfaceId);
    const std::string lowerClass = Lowered(CTestSquare::ClassId);
    EXPECT_TRUE(IsFactoryRegistered(CTestSquare::ClassId, ITestShape::InterfaceId));
    EXPECT_FALSE(IsFactoryRegistered(CTestSquare::ClassId, lowerInterface.c_str()));
    EXPECT_FALSE(IsFactoryRegistered(lowerClass.c_str(), ITestShape::InterfaceId));
    EXPECT_EQ(CreateObject(CTestSquare::ClassId, lowerInterface.c_str()), nullptr);
    EXPECT_EQ(CreateObject(lowerClass.c_str(), ITestShape::InterfaceId), nullptr);

    // The same holds for the mixed-case ids of the plain types.
    const std::string lowerChar = Lowered(kCharTypeId);
    EXPECT_FALSE(IsFactoryRegistered(lowerChar.c_str(), lowerChar.c_str()));
}

// A factory that counts its calls and makes squares; destroyable so that the
// every-class test can clean up after it.
class CCountingFactory : public IObjectFactory, public IObjectDestroyer
{
public:
    void* Create(const char*, const char*) override
    {
        ++calls;
        return static_cast<ITestShape*>(new CTestSquare);
    }
    bool Destroy(const char*, void* object) override
    {
        delete static_cast<ITestShape*>(object);
        return true;
    }
    int calls = 0;
};

TEST(RuntimeRegistry, FirstRegistrationWins)
{
    static CCountingFactory first;
    static CCountingFactory second;
    const char* classId = "{7C3E2A41-9D5f-4a01-Bc32-4E5f60718C92}";
    ASSERT_TRUE(RegisterFactory(classId, ITestShape::InterfaceId, &first));
    EXPECT_FALSE(RegisterFactory(classId, ITestShape::InterfaceId, &second));

    // A pair already taken at start-up also refuses a second factory.
    EXPECT_FALSE(RegisterFactory(CTestSquare::ClassId, ITestShape::InterfaceId, &second));

    void* object = CreateObject(classId, ITestShape::InterfaceId);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);
    EXPECT_TRUE(DestroyObject(classId, ITestShape::InterfaceId, object));

    // A differently cased class id is a different pair, so it registers.
    const std::string lowered = Lowered(classId);
    EXPECT_TRUE(RegisterFactory(lowered.c_str(), ITestShape::InterfaceId, &second));
    delete static_cast<ITestShape*>(CreateObject(lowered.c_str(), ITestShape::InterfaceId));
    EXPECT_EQ(second.calls, 1);
}

TEST(RuntimeRegistry, RefusesUnusableRegistrations)
{
    static CCountingFactory factory;
    EXPECT_FALSE(RegisterFactory(nullptr, ITestShape::InterfaceId, &factory));
    EXPECT_FALSE(RegisterFactory("", ITestShape::InterfaceId, &factory));
    EXPECT_FALSE(RegisterFactory("{7C3E2A42-9D5f-4a01-Bc32-4E5f60718C92}", "", &factory));
    EXPECT_FALSE(RegisterFactory("{7C3E2A42-9D5f-4a01-Bc32-4E5f60718C92}", ITestShape::InterfaceId, nullptr));
    EXPECT_FALSE(IsFactoryRegistered("{7C3E2A42-9D5f-4a01-Bc32-4E5f60718C92}", ITestShape::InterfaceId));
}

TEST(RuntimeRegistry, PlainTypesAreCreatedZeroed)
{
    char* c = static_cast<char*>(CreateObject(kCharTypeId, kCharTypeId));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(*c, 0);
    EXPECT_TRUE(DestroyObject(kCharTypeId, kCharTypeId, c));

    float* f = static_cast<float*>(CreateObject(kFloatTypeId, kFloatTypeId));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(*f, 0.0f);
    EXPECT_TRUE(DestroyObject(kFloatTypeId, kFloatTypeId, f));

    double* d = static_cast<double*>(CreateObject(kDoubleTypeId, kDoubleTypeId));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(*d, 0.0);
    EXPECT_TRUE(DestroyObject(kDoubleTypeId, kDoubleTypeId, d));

    // Plain ids only pair with themselves.
    EXPECT_EQ(CreateObject(kCharTypeId, kDoubleTypeId), nullptr);
}

TEST(RuntimeRegistry, TypedFactoryChecksItsOwnIds)
{
    using Factory = TObjectFactory<CTestSquare, ITestShape>;
    IObjectFactory* factory = Factory::GetInstance();
    EXPECT_EQ(factory, Factory::GetInstance());
    EXPECT_EQ(factory, CObjectsFactory::Instance().Find(CTestSquare::ClassId, ITestShape::InterfaceId));

    EXPECT_EQ(factory->Create(CTestSquare::ClassId, ITestNamed::InterfaceId), nullptr);
    EXPECT_EQ(factory->Create(ITestShape::InterfaceId, ITestShape::InterfaceId), nullptr);
    EXPECT_EQ(factory->Create(nullptr, ITestShape::InterfaceId), nullptr);

    auto* destroyer = dynamic_cast<IObjectDestroyer*>(factory);
    ASSERT_NE(destroyer, nullptr);
    EXPECT_TRUE(destroyer->Destroy(ITestShape::InterfaceId, nullptr));

    void* object = factory->Create(CTestSquare::ClassId, ITestShape::InterfaceId);
    ASSERT_NE(object, nullptr);
    const int alive = g_squaresAlive;
    EXPECT_FALSE(destroyer->Destroy(ITestNamed::InterfaceId, object));
    EXPECT_EQ(g_squaresAlive, alive);
    EXPECT_TRUE(destroyer->Destroy(ITestShape::InterfaceId, object));
    EXPECT_EQ(g_squaresAlive, alive - 1);
}

// After start-up the registry is only read, from any thread, without a lock.
TEST(RuntimeRegistry, ConcurrentReadersCreateIndependently)
{
    std::atomic<int> failures {0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&failures] {
            for (int i = 0; i < 500; ++i) {
                void* value = CreateObject(kDoubleTypeId, kDoubleTypeId);
                if (value == nullptr || *static_cast<double*>(value) != 0.0 ||
                    !IsFactoryRegistered(kFloatTypeId, kFloatTypeId) ||
                    !DestroyObject(kDoubleTypeId, kDoubleTypeId, value))
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

// Whatever the module registers at start-up must be creatable by its pair and
// destroyable again; this keeps covering classes as they are added.
TEST(RuntimeRegistry, EveryRegisteredClassCanBeCreated)
{
    for (const std::string& refused : CObjectsFactory::Instance().GetRefusedStartupRegistrations())
        ADD_FAILURE() << "start-up registration refused: " << refused;

    const auto registrations = CObjectsFactory::Instance().GetRegistrations();
    EXPECT_EQ(static_cast<int>(registrations.size()), CObjectsFactory::Instance().GetCount());
    EXPECT_GE(registrations.size(), 5u);
    for (const SFactoryRegistration& r : registrations) {
        SCOPED_TRACE(std::string(r.classId) + "-" + r.interfaceId);
        EXPECT_TRUE(IsFactoryRegistered(r.classId, r.interfaceId));
        void* object = CreateObject(r.classId, r.interfaceId);
        EXPECT_NE(object, nullptr);
        if (object != nullptr) {
            EXPECT_TRUE(DestroyObject(r.classId, r.interfaceId, object));
        }
    }
}

} // namespace
