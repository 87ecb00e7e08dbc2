#include "AppEngineTestSupport.h"
#include "../support/QueuedInvoker.h"

#include "appengine/objects/TActionWrapper.h"
#include "appengine/objects/TParametrizedCaptureObject.h"
#include "core/runtime/CObjectsFactory.h"
#include "math/formula/FormulaBuilders.h"
#include "math/functions/TFunctionsOperation.h"

using namespace AppEngineTest;
using namespace Velk::Math;
using VelkTestSupport::CFunctionCommand;

namespace {

// An owner with an action member (which may run its own action again) and an
// enable state with its own change event.
class CActionOwner
{
public:
    void Run()
    {
        if (++runs == 1 && reenter && wrapper)
            wrapper->Execute();
    }
    bool IsOn() const { return on; }
    void SetOn(bool value)
    {
        on = value;
        changed.Notify();
    }
    Velk::Core::IEventProvider* GetChanged() { return &changed; }

    int runs = 0;
    bool on = true;
    bool reenter = false;
    IAction* wrapper = nullptr;
    Velk::Core::CEventProvider changed;
};

TEST(ActionWrapperTest, RunsEvenWhenDisabledAndReportsOnlyTheOutermostRun)
{
    for (bool reenter : {false, true}) {
        CActionOwner owner;
        TActionWrapper<CActionOwner> action(&owner, &CActionOwner::Run);
        owner.wrapper = &action;
        owner.reenter = reenter;
        CFunctionCommand running;
        action.GetRunningEventProvider().AddListener(&running);
        action.Enable(false);
        action.Execute();
        EXPECT_EQ(owner.runs, reenter ? 2 : 1);
        EXPECT_EQ(running.runs, 2);
        EXPECT_FALSE(action.IsRunning());
        action.GetRunningEventProvider().RemoveListener(&running);
    }
}

TEST(ActionWrapperTest, EnableFollowsTheOwnerWhenItHasOne)
{
    CActionOwner owner;
    CFunctionCommand changed;
    {
        TActionWrapper<CActionOwner> plain(&owner, &CActionOwner::Run);
        plain.GetEnabledEventProvider()->AddListener(&changed);
        plain.Enable(false);
        plain.Enable(false);
        EXPECT_EQ(changed.runs, 1);
        EXPECT_FALSE(plain.IsEnabled());
    }
    changed.runs = 0;
    TActionWrapper<CActionOwner> full(&owner, &CActionOwner::Run, &CActionOwner::IsOn, &CActionOwner::GetChanged,
                                      &CActionOwner::SetOn);
    full.GetEnabledEventProvider()->AddListener(&changed);
    full.Enable(false);
    EXPECT_FALSE(owner.on);
    EXPECT_EQ(changed.runs, 1);
    owner.SetOn(true);
    EXPECT_TRUE(full.IsEnabled());
    EXPECT_EQ(changed.runs, 2);
}

TEST(CurveCaptureObjectTest, SameFunctionObjectChangesNothing)
{
    CCaptureCurve curve(new CConstantFunction(1.0), true);
    curve.GetWritableInfo().SetName("Curve name");
    CFunctionCommand changed;
    CFunctionCommand began;
    CFunctionCommand ended;
    curve.GetValueChangedEventProvider().AddListener(&changed);
    curve.GetBeginCaptureEventProvider().AddListener(&began);
    curve.GetEndCaptureEventProvider().AddListener(&ended);
    curve.SetValue(curve.GetValue());
    EXPECT_EQ(changed.runs, 0);
    CConstantFunction same(1.0);
    curve.SetValue(same);
    EXPECT_EQ(changed.runs, 1);
    EXPECT_NE(&curve.GetValue(), &same);
    curve.EndCapture();
    curve.BeginCapture();
    curve.BeginCapture();
    EXPECT_EQ(began.runs, 1);
    EXPECT_EQ(ended.runs, 0);
    curve.EndCapture();
    std::unique_ptr<char[]> text(curve.GetValueAsText());
    EXPECT_STREQ(text.get(), "Curve name");
    curve.SetValueFromText("2");
    EXPECT_EQ(curve.GetValue().Evaluate(0), 1.0);
    curve.GetValueChangedEventProvider().RemoveListener(&changed);
    curve.GetBeginCaptureEventProvider().RemoveListener(&began);
    curve.GetEndCaptureEventProvider().RemoveListener(&ended);
}

TEST(FormulaObjectTest, FollowsItsSourcesAndCapturesOnceForAll)
{
    std::unique_ptr<CCaptureParam> a(MakeParam("a", -10, 10, 1));
    std::unique_ptr<CCaptureParam> b(MakeParam("b", -10, 10, 2));
    CFormulaParam formula(BuildParametrizedConstantFormula("a*10+b"));
    CFunctionCommand changed;
    CFunctionCommand began;
    CFunctionCommand ended;
    formula.GetValueChangedEventProvider().AddListener(&changed);
    formula.GetBeginCaptureEventProvider().AddListener(&began);
    formula.GetEndCaptureEventProvider().AddListener(&ended);
    formula.ConnectParameter("a", *a);
    formula.ConnectParameter("b", *b);
    EXPECT_EQ(formula.GetValue(), 12.0);
    EXPECT_EQ(changed.runs, 2);
    a->SetValue(3.0);
    EXPECT_EQ(formula.GetValue(), 32.0);
    EXPECT_EQ(changed.runs, 3);
    // A write of the current value is no change.
    a->SetValue(3.0);
    EXPECT_EQ(changed.runs, 3);

    a->BeginCapture();
    b->BeginCapture();
    a->EndCapture();
    EXPECT_EQ(began.runs, 1);
    EXPECT_EQ(ended.runs, 0);
    EXPECT_TRUE(formula.IsCaptured());
    b->EndCapture();
    EXPECT_EQ(ended.runs, 1);
    EXPECT_FALSE(formula.IsCaptured());

    // Disconnecting a source that captures ends the formula's capture.
    b->BeginCapture();
    formula.Disconnect();
    EXPECT_EQ(ended.runs, 2);
    b->EndCapture();
    a->SetValue(4.0);
    EXPECT_EQ(formula.GetValue(), 32.0);
    formula.GetValueChangedEventProvider().RemoveListener(&changed);
    formula.GetBeginCaptureEventProvider().RemoveListener(&began);
    formula.GetEndCaptureEventProvider().RemoveListener(&ended);
}

TEST(FormulaObjectTest, CurveFormulaTakesFunctionParameters)
{
    std::unique_ptr<CCaptureCurve> shape(new CCaptureCurve(new CConstantFunction(2.0), true));
    std::unique_ptr<CCaptureParam> gain(MakeParam("gain", 0, 10, 3));
    CFormulaCurve formula(BuildParametrizedFunctionFormula("shape(x)*gain+x", "x"));
    formula.ConnectParameter("shape", *shape);
    formula.ConnectParameter("gain", *gain);
    EXPECT_EQ(formula.GetValue().Evaluate(1.0), 7.0);
    CFunctionCommand changed;
    formula.GetValueChangedEventProvider().AddListener(&changed);
    shape->SetValue(CConstantFunction(4.0));
    EXPECT_EQ(changed.runs, 1);
    EXPECT_EQ(formula.GetValue().Evaluate(1.0), 13.0);
    formula.GetValueChangedEventProvider().RemoveListener(&changed);
}

TEST(FunctionOperationTest, CombinesSlotsInOrderSkippingEmptyOnes)
{
    TFunctionsOperation<&FunctionsLibrary::Product> product(3, true);
    product.SetFunction(1, new CConstantFunction(5.0));
    product.SetFunction(2, new CConstantFunction(7.0));
    EXPECT_EQ(product.Evaluate(1.0), 0.0);

    TFunctionsOperation<&FunctionsLibrary::Difference> difference(4, true);
    difference.SetFunction(0, new CConstantFunction(10.0));
    difference.SetFunction(1, new CConstantFunction(3.0));
    difference.SetFunction(3, new CConstantFunction(2.0));
    EXPECT_EQ(difference.Evaluate(0.0), 5.0);

    TFunctionsOperation<&FunctionsLibrary::Sum> empty;
    EXPECT_EQ(empty.Evaluate(3.0), 0.0);

    TFunctionsOperation<&FunctionsLibrary::Division> division(2, true);
    division.SetFunction(0, new CConstantFunction(1.0));
    division.SetFunction(1, new CConstantFunction(0.0));
    EXPECT_TRUE(std::isinf(division.Evaluate(0.0)));
}

TEST(FunctionOperationTest, RegisteredUnderTheirTypeIdentifiers)
{
    struct SCase
    {
        const char* id;
        double expected;
    };
    for (const SCase& c : {SCase {"{B8280134-87FF-44ae-809E-1B645160B214}", 5.0},
                           SCase {"{F95377FF-6828-4a2d-8CB9-2A63C47EA65D}", -1.0},
                           SCase {"{3D5E106B-C306-476c-8817-24E755168A5C}", 6.0},
                           SCase {"{41B8F3B2-540C-4c85-B874-FFA435C71129}", 2.0 / 3.0}}) {
        std::unique_ptr<IFunction> created(
            static_cast<IFunction*>(Velk::Runtime::CreateObject(c.id, IFunction::InterfaceId)));
        auto* operation = dynamic_cast<TNFunctionsAggregate<IFunction>*>(created.get());
        ASSERT_NE(operation, nullptr) << c.id;
        EXPECT_STREQ(created->GetTypeId(), c.id);
        // Made by the registry, it does not own the functions it is given.
        EXPECT_FALSE(operation->IsOwned());
        CConstantFunction two(2.0);
        CConstantFunction three(3.0);
        operation->SetCount(2);
        operation->SetFunction(0, &two);
        operation->SetFunction(1, &three);
        EXPECT_DOUBLE_EQ(created->Evaluate(0.0), c.expected) << c.id;
    }
}

TEST(FunctionOperationTest, ReadingFewerItemsDropsTheRest)
{
    TFunctionsOperation<&FunctionsLibrary::Sum> three(3, true);
    for (int i = 0; i < 3; ++i)
        three.SetFunction(i, new CConstantFunction(i + 1.0));
    CMemDataObject stream;
    ASSERT_TRUE(three.SerializeTo(stream));
    TFunctionsOperation<&FunctionsLibrary::Sum> five(5, true);
    for (int i = 0; i < 5; ++i)
        five.SetFunction(i, new CConstantFunction(100.0));
    ASSERT_TRUE(five.DeSerializeFrom(stream));
    EXPECT_EQ(five.GetCount(), 3);
    EXPECT_EQ(five.Evaluate(0.0), 6.0);
}

} // namespace
