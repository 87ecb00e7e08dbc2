#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "core/runtime/CObjectsFactory.h"
#include "core/runtime/TObjectFactory.h"
#include "core/serialization/CMemDataObject.h"
#include "math/functions/CConstant.h"
#include "math/functions/FunctionSerialization.h"
#include "math/functions/TBinaryFunction.h"
#include "math/functions/TFunction.h"
#include "math/functions/TFunctionsOperation.h"

using namespace Velk::Math;
using Velk::Serialization::CMemDataObject;

namespace {

template <class T>
std::unique_ptr<T> Create(const char* classId)
{
    return std::unique_ptr<T>(static_cast<T*>(Velk::Runtime::CreateObject(classId, T::InterfaceId)));
}

} // namespace

TEST(FunctionClassesTest, SharedInstancesAndClones)
{
    IFunction* shared = TFunction<&FunctionsLibrary::Sin>::GetInstance();
    EXPECT_EQ(shared, TFunction<&FunctionsLibrary::Sin>::GetInstance());
    std::unique_ptr<IFunction> clone(shared->Clone());
    EXPECT_NE(shared, clone.get());
    EXPECT_STREQ(shared->GetTypeId(), clone->GetTypeId());
    clone.reset();
    EXPECT_DOUBLE_EQ(std::sin(0.3), shared->Evaluate(0.3));

    EXPECT_EQ(3.0, TBinaryFunction<&FunctionsLibrary::X>::GetInstance()->Evaluate(3.0, 7.0));
    EXPECT_EQ(7.0, TBinaryFunction<&FunctionsLibrary::Y>::GetInstance()->Evaluate(3.0, 7.0));
    EXPECT_EQ(3.0, TFunction<&FunctionsLibrary::Identity>::GetInstance()->Evaluate(3.0));
    EXPECT_EQ(1.0, TBinaryFunction<&FunctionsLibrary::BitValue>::GetInstance()->Evaluate(5.0, 2.0));
    EXPECT_EQ(0.0, TBinaryFunction<&FunctionsLibrary::BitValue>::GetInstance()->Evaluate(5.0, 1.0));
}

TEST(FunctionClassesTest, FactoriesCheckBothIdsExactly)
{
    using AbsFactory = Velk::Runtime::TObjectFactory<TFunction<&FunctionsLibrary::Abs>, IFunction>;
    Velk::Runtime::IObjectFactory* factory = AbsFactory::GetInstance();
    const char* absId = TFunction<&FunctionsLibrary::Abs>::ClassId;
    void* made = factory->Create(absId, IFunction::InterfaceId);
    ASSERT_NE(nullptr, made);
    delete static_cast<IFunction*>(made);
    EXPECT_EQ(nullptr, factory->Create(absId, IBinaryFunction::InterfaceId));
    EXPECT_EQ(nullptr, factory->Create(TFunction<&FunctionsLibrary::Ceil>::ClassId, IFunction::InterfaceId));
    EXPECT_EQ(nullptr, factory->Create("{7d162f87-5903-4052-9de6-1a40211a5812}", IFunction::InterfaceId));

    EXPECT_EQ(nullptr, Velk::Runtime::CreateObject(TBinaryFunction<&FunctionsLibrary::Sum>::ClassId,
                                                   IFunction::InterfaceId));
    EXPECT_EQ(nullptr, Velk::Runtime::CreateObject(TFunctionsOperation<&FunctionsLibrary::Sum>::ClassId,
                                                   IBinaryFunction::InterfaceId));
    auto constant = Create<IConstant>(CConstant::ClassId);
    ASSERT_NE(nullptr, constant);
    EXPECT_EQ(0.0, constant->Evaluate());
}

TEST(FunctionClassesTest, EveryMathClassIsRegistered)
{
    const char* functions[] = {
        "{7D162F87-5903-4052-9DE6-1A40211A5812}", "{BC7532AE-67AC-4498-9173-B49FBADBBCD8}",
        "{8D84EA0E-1D78-4169-96A2-A6C37A8ACD46}", "{83C7C189-D7BB-4b92-899F-892D82545E44}",
        "{40211AEA-B310-4254-BE94-B7E5B99CE707}", "{D40F8690-718C-4618-8C0F-0557C0DE4093}",
        "{18C4A2D7-BD79-486a-B12E-B21F32FBBF0F}", "{83A9F6B1-2360-44f2-9EA2-C0A75A47A554}",
        "{7367BBAB-A156-48b9-A512-4F1912C56839}", "{69196412-EAD8-45aa-B0F6-BD128B2E5E8E}",
        "{8D0E0F88-5C79-4f48-AD24-1C6BE1A8904B}", "{47C095AC-4502-4b60-97D3-B3D3F3A7A87A}",
        "{F9CA1474-22AE-400b-AFC8-D9A077738A81}", "{FB1F81BF-F8E7-40ba-8EBE-403988A2E994}",
        "{10DF14BD-357A-4458-905B-369AD2FD8B21}", "{716AB1B3-FEA8-4dec-B3EA-99B1CCDF852D}",
        "{7F4CF089-3DF2-40e4-83F3-736603B40160}", "{94E073D9-BACD-49be-B08C-A70980F5E84E}",
        "{A5C847A7-CAE4-4950-AE75-F03245ACDAD9}", "{4C6119FA-911C-4C11-80D8-9BA9BBE844DA}",
        "{F6D3F1CB-9FC7-414e-A0EF-A5D60928AC52}", "{D5FB4F0A-614D-422e-877F-87FB9894ADCB}",
        "{9753A270-3E4D-48B8-AA98-37483A960268}", "{44A1E876-9610-4AF3-8684-D90A779E2E7B}",
        "{50F1B4E0-13CD-42b1-AD49-4D63F0CF2432}", "{07429AE8-D018-4df8-B2F3-C9534773818F}",
        "{F31A0DDB-1670-420a-AA0B-4AED41271DBC}", "{9BA5267D-D300-4315-8C25-BDF46423F139}",
        "{4E0F4888-B561-4e5a-9563-315B667D1E18}", "{37350F24-0D6A-43ac-BAF2-EC78838DA237}",
        "{9C5BC273-DBD2-4900-B2C7-BAA8A4284487}", "{73BD765D-A0CB-4069-8B58-A08ABA3A88F7}",
        "{B8280134-87FF-44ae-809E-1B645160B214}", "{3D5E106B-C306-476c-8817-24E755168A5C}",
        "{F95377FF-6828-4a2d-8CB9-2A63C47EA65D}", "{41B8F3B2-540C-4c85-B874-FFA435C71129}",
        "{852FDB81-5DDA-4440-9598-AF98A8CFBC3D}", "{FA439331-DF20-4e00-8922-1FEEE83F9B39}",
        "{C6B18AB7-10C4-46c3-975E-91255060ECA9}", "{709DCE8B-8C2B-44c4-AF00-EF02D7F53121}",
    };
    const char* binaryFunctions[] = {
        "{3CBEA486-8961-436A-8448-1A70D5E80E37}", "{D4E5AB2C-72BD-446e-BC18-BA7745DCA94A}",
        "{CB069C1A-0CF5-46e2-B43F-E0DDDCDC739F}", "{9038848C-7E52-4f6e-AE4A-ED90434DA85A}",
        "{4DBEFED1-6F7A-4A1A-9611-87AC7CB54F66}", "{B32E9916-D75D-4a9f-B240-C07B49A87E16}",
        "{9704DD1D-629D-45ea-AB62-D54657D47EC9}", "{B5669294-5F80-4c67-B405-5D4B61363532}",
        "{63B8D979-D152-438a-87B6-B48231AA2B6E}", "{7C4EE5B2-03D0-4d5c-A040-35E565535C0A}",
        "{1840E00F-B2A7-46e7-B48B-79ECC2E61AEA}", "{A8DC6D2E-36B4-4c13-859A-A79594E40ABA}",
        "{AEE0F237-8EEC-43fc-B440-EFA3DC05AA2E}", "{B48E24EF-CB0D-4bc6-B55E-370474A89CE7}",
        "{95C6E20A-3D3C-4087-AE9E-33900A0BE55C}", "{5300A115-1DD0-4694-B21A-6D6E1232AF8A}",
        "{531FD5C1-F795-41af-8E20-BB3B4C1DAEA4}", "{BA4B3571-18B4-41af-90BE-C43889CFB186}",
        "{31547569-62DE-4f2d-817B-E272ACD7E188}", "{F9BD87B6-6B43-4678-BF35-84EB34DC47C2}",
        "{6CD1764A-CCA1-4872-B522-E5D286388A08}", "{A5E6BA89-DBC5-4659-BCAB-6CAD11C0FDB3}",
        "{665E9CCB-3130-40d1-A010-CF45501EF826}", "{5B8476AC-CC3B-4cd5-9F3B-3AB71CE7E2D0}",
        "{A8FBFEF4-0FFE-41a6-83AC-D8B94B84AABF}", "{D9BEEC6F-C530-46c7-A19C-FF009E5E2C26}",
        "{3F409A8F-20F5-4531-80DA-99441215C125}",
    };
    const char* constants[] = {
        "{549EE09F-9F56-4242-88D7-AE4A6F915E8B}", "{8794ACBA-1CC8-4ab8-902F-3A2C352E66CE}",
        "{5145420A-1DCF-449e-8AC4-0006CF96D0F2}", "{83F37E7C-0ABF-4083-9F35-DD6310CC0951}",
    };
    for (const char* id : functions) {
        auto f = Create<IFunction>(id);
        ASSERT_NE(nullptr, f) << id;
        EXPECT_STREQ(id, f->GetTypeId());
        (void)f->Evaluate(0.5);
    }
    for (const char* id : binaryFunctions) {
        auto f = Create<IBinaryFunction>(id);
        ASSERT_NE(nullptr, f) << id;
        EXPECT_STREQ(id, f->GetTypeId());
        (void)f->Evaluate(0.5, 0.25);
    }
    for (const char* id : constants) {
        auto f = Create<IConstant>(id);
        ASSERT_NE(nullptr, f) << id;
        EXPECT_STREQ(id, f->GetTypeId());
        (void)f->Evaluate();
    }
}

TEST(FunctionClassesTest, TypedObjectRoundTripAndKeyEncoding)
{
    CMemDataObject stream;
    CConstant constant(2.5);
    ASSERT_TRUE(WriteTypedObject(stream, "c", &constant));

    // The content key is "content" + class id in Base64 over "A-Za-z0-9._", unpadded.
    struct CProbe : Velk::Serialization::IDeSerialize
    {
        bool hasEncoded = false;
        bool isNull = true;
        char* type = nullptr;
        bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& s) override
        {
            double v = 0;
            hasEncoded = s.ReadDouble("Y29udGVudHs4Nzk0QUNCQS0xQ0M4LTRhYjgtOTAyRi0zQTJDMzUyRTY2Q0V9", v) ||
                         dynamic_cast<const CMemDataObject&>(s).Has(
                             "Y29udGVudHs4Nzk0QUNCQS0xQ0M4LTRhYjgtOTAyRi0zQTJDMzUyRTY2Q0V9");
            s.ReadBool("isNull", isNull);
            s.ReadString("type", &type);
            return true;
        }
    } probe;
    ASSERT_TRUE(stream.ReadObject("c", probe));
    EXPECT_TRUE(probe.hasEncoded);
    EXPECT_FALSE(probe.isNull);
    ASSERT_NE(nullptr, probe.type);
    EXPECT_STREQ(CConstant::ClassId, probe.type);
    delete[] probe.type;

    IConstant* read = nullptr;
    ASSERT_TRUE(ReadTypedObject(stream, "c", read));
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(2.5, read->Evaluate());
    delete read;

    // A null object reads back as null and succeeds.
    ASSERT_TRUE(WriteTypedObject(stream, "n", static_cast<const IConstant*>(nullptr)));
    IConstant* placeholder = nullptr;
    EXPECT_TRUE(ReadTypedObject(stream, "n", placeholder));
    EXPECT_EQ(nullptr, placeholder);

    // A class of another interface creates nothing and fails.
    ASSERT_TRUE(WriteTypedObject(stream, "f", TFunction<&FunctionsLibrary::Sin>::GetInstance()));
    IConstant* wrong = nullptr;
    EXPECT_FALSE(ReadTypedObject(stream, "f", wrong));
    EXPECT_EQ(nullptr, wrong);

    // A stateless function reads back through the registry and evaluates the same.
    IFunction* sin = nullptr;
    ASSERT_TRUE(ReadTypedObject(stream, "f", sin));
    ASSERT_NE(nullptr, sin);
    for (double x : {-2.0, 0.0, 0.7, 3.0})
        EXPECT_EQ(std::sin(x), sin->Evaluate(x));
    delete sin;
}

TEST(FunctionClassesTest, StatelessFunctionsIgnoreForeignStreams)
{
    CMemDataObject stream;
    stream.WriteInt("unrelated", 3);
    std::unique_ptr<IFunction> f(TFunction<&FunctionsLibrary::Abs>::GetInstance()->Clone());
    EXPECT_TRUE(f->DeSerializeFrom(stream));
    EXPECT_EQ(1u, stream.GetCount());
}

TEST(FunctionClassesTest, ConstantReadsAndDefaults)
{
    CMemDataObject stream;
    CConstant c(4.0);
    ASSERT_TRUE(c.SerializeTo(stream));
    CConstant d;
    EXPECT_TRUE(d.DeSerializeFrom(stream));
    EXPECT_EQ(4.0, d.Evaluate());
    CMemDataObject empty;
    EXPECT_FALSE(d.DeSerializeFrom(empty));
    EXPECT_EQ(0.0, d.Evaluate());
}

TEST(FunctionClassesTest, FunctionsOperationAppliesInOrder)
{
    TFunctionsOperation<&FunctionsLibrary::Difference> op(3, true);
    EXPECT_EQ(0.0, op.Evaluate(5.0));
    op.SetFunction(0, TFunction<&FunctionsLibrary::Square>::GetInstance()->Clone());
    op.SetFunction(2, TFunction<&FunctionsLibrary::Identity>::GetInstance()->Clone());
    EXPECT_EQ(20.0, op.Evaluate(5.0));  // 25 - 5, the null entry skipped

    std::unique_ptr<IFunction> copy(op.Clone());
    CMemDataObject stream;
    ASSERT_TRUE(copy->SerializeTo(stream));
    auto read = Create<IFunction>(TFunctionsOperation<&FunctionsLibrary::Difference>::ClassId);
    ASSERT_TRUE(read->DeSerializeFrom(stream));
    EXPECT_EQ(20.0, read->Evaluate(5.0));

    CMemDataObject empty;
    EXPECT_FALSE(read->DeSerializeFrom(empty));
    EXPECT_EQ(0.0, read->Evaluate(5.0));
}
