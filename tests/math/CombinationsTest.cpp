#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "core/runtime/CObjectsFactory.h"
#include "core/serialization/CMemDataObject.h"
#include "core/serialization/CTypeSerializer.h"
#include "math/functions/CConstantFunction.h"
#include "math/functions/CConstant.h"
#include "math/functions/CFunctionsComposition.h"
#include "math/functions/FunctionSerialization.h"
#include "math/functions/TBinaryFunction.h"
#include "math/functions/TFunction.h"
#include "math/functions/TIfFunction.h"
#include "math/functions/TNFunctionsCombination.h"
#include "tests/math/MathTestStreams.h"

using namespace Velk::Math;
using Velk::Serialization::CMemDataObject;

namespace {

IFunction* Shared(UnaryLibraryFunction f)
{
    if (f == &FunctionsLibrary::Identity)
        return TFunction<&FunctionsLibrary::Identity>::GetInstance();
    if (f == &FunctionsLibrary::Square)
        return TFunction<&FunctionsLibrary::Square>::GetInstance();
    return TFunction<&FunctionsLibrary::Negate>::GetInstance();
}

IBinaryFunction* Difference() { return TBinaryFunction<&FunctionsLibrary::Difference>::GetInstance()->Clone(); }

} // namespace

TEST(CombinationTest, LeftOperandComesFirst)
{
    CConstantsCombination c(new CConstant(2.0), new CConstant(3.0), Difference(), true);
    EXPECT_EQ(-1.0, c.Evaluate());
    CFunctionsCombination f(Shared(&FunctionsLibrary::Square)->Clone(), new CConstantFunction(1.0), Difference(), true);
    EXPECT_EQ(8.0, f.Evaluate(3.0));
    CBinaryFunctionsCombination b(TBinaryFunction<&FunctionsLibrary::X>::GetInstance()->Clone(),
                                  TBinaryFunction<&FunctionsLibrary::Y>::GetInstance()->Clone(), Difference(), true);
    EXPECT_EQ(-4.0, b.Evaluate(3.0, 7.0));
}

TEST(CombinationTest, MissingCombineFunctionAveragesAndFails)
{
    CMemDataObject stream;
    WriteTypedObject(stream, "func1", std::unique_ptr<IConstant>(new CConstant(2.0)).get());
    WriteTypedObject(stream, "func2", std::unique_ptr<IConstant>(new CConstant(4.0)).get());
    CConstantsCombination c(new CConstant(0.0), new CConstant(0.0), Difference(), true);
    EXPECT_FALSE(c.DeSerializeFrom(stream));
    EXPECT_EQ(3.0, c.Evaluate());
}

TEST(CombinationTest, FactoryObjectsNeverDestroySharedMembers)
{
    // Created by the registry: shared identities, not owned.
    std::unique_ptr<IFunction> f(static_cast<IFunction*>(
        Velk::Runtime::CreateObject(CFunctionsCombination::ClassId, IFunction::InterfaceId)));
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(2.0, f->Evaluate(2.0));
    std::unique_ptr<IFunction> copy(f->Clone());
    copy.reset();

    // A complete stream with a null operand: the shared member is replaced by
    // a private copy, never taken over.
    CMemDataObject stream;
    WriteTypedObject(stream, "func1", static_cast<const IFunction*>(nullptr));
    WriteTypedObject(stream, "func2", Shared(&FunctionsLibrary::Square));
    WriteTypedObject(stream, "combineFunction", TBinaryFunction<&FunctionsLibrary::Sum>::GetInstance());
    EXPECT_TRUE(f->DeSerializeFrom(stream));
    EXPECT_EQ(2.0 + 4.0, f->Evaluate(2.0));
    auto* combination = dynamic_cast<CFunctionsCombination*>(f.get());
    ASSERT_NE(nullptr, combination);
    EXPECT_NE(Shared(&FunctionsLibrary::Identity), combination->GetFunc1());
    f.reset();
    EXPECT_EQ(5.0, Shared(&FunctionsLibrary::Identity)->Evaluate(5.0));
}

TEST(CombinationTest, IncrementalUpdateChangesOnlyWhatItCarries)
{
    CFunctionsCombination f(Shared(&FunctionsLibrary::Identity), Shared(&FunctionsLibrary::Identity),
                            TBinaryFunction<&FunctionsLibrary::Product>::GetInstance(), false);
    CMemDataObject changes;
    WriteTypedObject(changes, "func2", Shared(&FunctionsLibrary::Square));
    VelkMathTest::CIncrementalView view(changes);
    EXPECT_TRUE(f.DeSerializeFrom(view));
    EXPECT_EQ(3.0 * 9.0, f.Evaluate(3.0));
    EXPECT_TRUE(f.IsOwned());
    EXPECT_NE(Shared(&FunctionsLibrary::Identity), f.GetFunc1());
}

TEST(CompositionTest, ListAppliesInOrder)
{
    CFunctionsComposition empty;
    EXPECT_EQ(1.5, empty.Evaluate(1.5));
    CFunctionsComposition blanks(3, true);
    EXPECT_EQ(1.5, blanks.Evaluate(1.5));
    CFunctionsComposition list(2, true);
    list.SetFunction(0, Shared(&FunctionsLibrary::Square)->Clone());
    list.SetFunction(1, Shared(&FunctionsLibrary::Negate)->Clone());
    EXPECT_EQ(-9.0, list.Evaluate(3.0));  // g(f(x))

    CMemDataObject stream;
    ASSERT_TRUE(list.SerializeTo(stream));
    CFunctionsComposition read;
    ASSERT_TRUE(read.DeSerializeFrom(stream));
    EXPECT_EQ(2, read.GetCount());
    EXPECT_EQ(-9.0, read.Evaluate(3.0));
    read.SetCount(1);
    EXPECT_EQ(9.0, read.Evaluate(3.0));
}

TEST(CompositionTest, MissingEntriesTakeDefaults)
{
    CMemDataObject empty;
    CConstantComposition c;
    EXPECT_FALSE(c.DeSerializeFrom(empty));
    EXPECT_EQ(0.0, c.Evaluate());
    VelkMathTest::CIncrementalView incremental(empty);
    CConstantComposition c2;
    EXPECT_FALSE(c2.DeSerializeFrom(incremental));

    CBinaryFunctionComposition b;
    EXPECT_FALSE(b.DeSerializeFrom(empty));
    EXPECT_EQ(2.5, b.Evaluate(2.0, 3.0));
    EXPECT_TRUE(b.DeSerializeFrom(incremental));

    CConstantComposition full(Shared(&FunctionsLibrary::Negate)->Clone(), new CConstant(4.0), true);
    CMemDataObject stream;
    ASSERT_TRUE(full.SerializeTo(stream));
    CConstantComposition read;
    ASSERT_TRUE(read.DeSerializeFrom(stream));
    EXPECT_EQ(-4.0, read.Evaluate());
}

TEST(ProxyTest, DefaultsAndReplacement)
{
    CFunctionProxy proxy;
    EXPECT_EQ(2.0, proxy.Evaluate(2.0));
    proxy.SetValue(Shared(&FunctionsLibrary::Square)->Clone(), true);
    EXPECT_EQ(4.0, proxy.Evaluate(2.0));
    CMemDataObject stream;
    ASSERT_TRUE(proxy.SerializeTo(stream));
    CFunctionProxy read;
    ASSERT_TRUE(read.DeSerializeFrom(stream));
    EXPECT_EQ(9.0, read.Evaluate(3.0));
    CMemDataObject empty;
    EXPECT_FALSE(read.DeSerializeFrom(empty));
    EXPECT_EQ(3.0, read.Evaluate(3.0));

    CBinaryFunctionProxy binary;
    EXPECT_EQ(2.5, binary.Evaluate(2.0, 3.0));
    CMemDataObject nullValue;
    WriteTypedObject(nullValue, "value", static_cast<const IBinaryFunction*>(nullptr));
    EXPECT_TRUE(binary.DeSerializeFrom(nullValue));
    EXPECT_EQ(2.5, binary.Evaluate(2.0, 3.0));  // a null value falls back to the average
}

TEST(ConditionalTest, ConditionSelectsOneBranch)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::pair<double, double> cases[] = {{0.5, 2.0}, {0.0, 3.0}, {-0.0, 3.0}, {nan, 2.0}, {-1.0, 2.0}};
    for (const auto& [condition, expected] : cases) {
        CConstantsIf c(new CConstant(condition), new CConstant(2.0), new CConstant(3.0), true);
        EXPECT_EQ(expected, c.Evaluate()) << condition;
    }
    CFunctionsIf f(Shared(&FunctionsLibrary::Identity)->Clone(), Shared(&FunctionsLibrary::Square)->Clone(),
                   Shared(&FunctionsLibrary::Negate)->Clone(), true);
    EXPECT_EQ(9.0, f.Evaluate(3.0));
    EXPECT_EQ(0.0, f.Evaluate(0.0));
    std::unique_ptr<IFunction> copy(f.Clone());
    EXPECT_EQ(9.0, copy->Evaluate(3.0));
}

TEST(ConditionalTest, MissingThirdMemberTakesKindDefault)
{
    CMemDataObject stream;
    CConstant zero(0.0), two(2.0);
    WriteTypedObject(stream, "func1", &zero);
    WriteTypedObject(stream, "func2", &two);
    CConstantsIf c;
    EXPECT_FALSE(c.DeSerializeFrom(stream));
    EXPECT_EQ(0.0, c.Evaluate());

    CMemDataObject fstream;
    WriteTypedObject(fstream, "func1", std::unique_ptr<IFunction>(new CConstantFunction(0.0)).get());
    WriteTypedObject(fstream, "func2", Shared(&FunctionsLibrary::Square));
    std::unique_ptr<IFunction> f(static_cast<IFunction*>(
        Velk::Runtime::CreateObject(CFunctionsIf::ClassId, IFunction::InterfaceId)));
    ASSERT_NE(nullptr, f);
    EXPECT_FALSE(f->DeSerializeFrom(fstream));
    EXPECT_EQ(7.0, f->Evaluate(7.0));  // identity

    CMemDataObject bstream;
    WriteTypedObject(bstream, "func1", std::unique_ptr<IBinaryFunction>(new CConstantBinaryFunction(0.0)).get());
    CBinaryFunctionsIf b;
    EXPECT_FALSE(b.DeSerializeFrom(bstream));
    EXPECT_EQ(2.5, b.Evaluate(2.0, 3.0));  // average

    // A class of the wrong interface in a slot fails and takes the default.
    CMemDataObject wrong;
    WriteTypedObject(wrong, "func1", &two);
    WriteTypedObject(wrong, "func2", Shared(&FunctionsLibrary::Square));
    WriteTypedObject(wrong, "func3", Shared(&FunctionsLibrary::Square));
    CFunctionsIf g;
    EXPECT_FALSE(g.DeSerializeFrom(wrong));
    EXPECT_EQ(16.0, g.Evaluate(4.0));
}

TEST(ProxyTest, IncrementalUpdateOfBorrowedValueEditsAClone)
{
    CConstantFunction borrowed(1.0);
    CFunctionProxy proxy(&borrowed, false);

    // An incremental entry without "isNull" and "type": only the changed content.
    struct CEntry : Velk::Serialization::ISerialize
    {
        bool SerializeTo(Velk::Serialization::IWriteDataStream& s) const override
        {
            CConstantFunction changed(5.0);
            return s.WriteObject(Velk::Serialization::MakeTypeContentKey(CConstantFunction::ClassId).c_str(), changed);
        }
    } entry;
    CMemDataObject changes;
    changes.WriteObject("value", entry);
    VelkMathTest::CIncrementalView view(changes);

    EXPECT_TRUE(proxy.DeSerializeFrom(view));
    EXPECT_EQ(5.0, proxy.Evaluate(0.0));
    EXPECT_EQ(1.0, borrowed.Evaluate(0.0));
    EXPECT_NE(static_cast<IFunction*>(&borrowed), proxy.GetValue());
}

TEST(CompositionTest, StoredNullEntryReplacesTheOldOneUnlessIncremental)
{
    CFunctionsComposition stored(2, true);
    stored.SetFunction(0, TFunction<&FunctionsLibrary::Sin>::GetInstance()->Clone());
    CMemDataObject stream;
    ASSERT_TRUE(stored.SerializeTo(stream));

    auto squares = [] {
        auto list = std::make_unique<CFunctionsComposition>(2, true);
        list->SetFunction(0, Shared(&FunctionsLibrary::Square)->Clone());
        list->SetFunction(1, Shared(&FunctionsLibrary::Square)->Clone());
        return list;
    };
    auto read = squares();
    ASSERT_TRUE(read->DeSerializeFrom(stream));
    ASSERT_EQ(2, read->GetCount());
    EXPECT_EQ(std::sin(0.5), read->GetFunction(0)->Evaluate(0.5));
    EXPECT_EQ(nullptr, read->GetFunction(1));
    EXPECT_EQ(std::sin(0.5), read->Evaluate(0.5));

    // An incremental stream keeps what is in place where nothing is read.
    auto kept = squares();
    VelkMathTest::CIncrementalView incremental(stream);
    ASSERT_TRUE(kept->DeSerializeFrom(incremental));
    ASSERT_NE(nullptr, kept->GetFunction(1));
    EXPECT_EQ(0.25, kept->GetFunction(1)->Evaluate(0.5));
}
