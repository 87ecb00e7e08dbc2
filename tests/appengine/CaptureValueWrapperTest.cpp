#include "AppEngineTestSupport.h"

#include "appengine/wrappers/TCaptureValueWrapper.h"
#include "core/color/CColor.h"
#include "core/geometry/C2DPoint.h"
#include "core/geometry/C2DSize.h"

#include <climits>
#include <cmath>
#include <limits>

using namespace AppEngineTest;

namespace {

// An owner with a bool, an int and a text property and its own change event.
class COwner
{
public:
    bool GetFlag() const
    {
        ++reads;
        return flag;
    }
    void SetFlag(bool value)
    {
        flag = value;
        ++writes;
        changed.Notify();
    }
    int GetNumber() const { return number; }
    void SetNumber(int value) { number = value; }
    const char* GetText() const { return text.c_str(); }
    void SetText(const char* value) { text = value ? value : ""; }

    bool flag = false;
    int number = 0;
    std::string text;
    mutable int reads = 0;
    int writes = 0;
    Velk::Core::CEventProvider changed;
};

using CBoolWrapper =
    TCaptureValueWrapper<COwner, IConstParamInfo, CParamInfo, bool, bool, DefaultGetValueConverter<bool, double, bool>>;
using CIntWrapper = TCaptureValueWrapper<COwner, IConstParamInfo, CParamInfo, int, int, DefaultGetValueConverter<int, double, int>>;
using CTextWrapper = TCaptureValueWrapper<COwner, IConstStringInfo, CStringInfo, const char*, const char*,
                                          DefaultGetValueConverter<const char*, const char*, const char*>>;

struct CCounter : Velk::Core::ICommand
{
    void Execute() override { ++count; }
    int count = 0;
};

TEST(CaptureValueWrapperTest, ConvertsToAndFromTheOwnersTypes)
{
    COwner owner;
    CBoolWrapper flag(&owner, &COwner::GetFlag, &COwner::SetFlag, nullptr, nullptr);
    CIntWrapper number(&owner, &COwner::GetNumber, &COwner::SetNumber, nullptr, nullptr);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct SBool
    {
        double written;
        bool stored;
    };
    for (const SBool& c : {SBool {0.5, true}, SBool {-0.0, false}, SBool {nan, true}, SBool {0.0, false}, SBool {-3.0, true},
                           SBool {0.0001, true}}) {
        owner.flag = !c.stored;
        flag.SetValue(c.written);
        EXPECT_EQ(owner.flag, c.stored) << c.written;
        EXPECT_EQ(flag.GetValue(), c.stored ? 1.0 : 0.0);
    }
    struct SInt
    {
        double written;
        int stored;
    };
    for (const SInt& c : {SInt {2.99, 2}, SInt {-2.99, -2}, SInt {0.4, 0}, SInt {-1.9, -1}, SInt {1e300, INT_MAX}, SInt {-inf, INT_MIN}, SInt {inf, INT_MAX}}) {
        number.SetValue(c.written);
        EXPECT_EQ(owner.number, c.stored) << c.written;
        EXPECT_EQ(number.GetValue(), double(c.stored));
    }
    // A NaN has no integer: the write is ignored.
    owner.number = 7;
    number.SetValue(nan);
    EXPECT_EQ(owner.number, 7);
}

TEST(CaptureValueWrapperTest, ReadsThroughTheGetterEveryTime)
{
    COwner owner;
    CBoolWrapper flag(&owner, &COwner::GetFlag, &COwner::SetFlag, nullptr, nullptr);
    EXPECT_EQ(flag.GetValue(), 0.0);
    owner.flag = true;
    EXPECT_EQ(flag.GetValue(), 1.0);
    EXPECT_EQ(owner.reads, 2);
}

TEST(CaptureValueWrapperTest, NullOwnerReadsTheDefaultAndNotifiesPrivately)
{
    CIntWrapper wrapper(nullptr, &COwner::GetNumber, &COwner::SetNumber, nullptr, nullptr);
    const CParamInfo info(kParamTypeInteger, -5, 5, 3);
    wrapper.GetWritableInfo().CopyFrom(static_cast<const IConstParamInfo*>(&info));
    CCounter counter;
    wrapper.GetValueChangedEventProvider().AddListener(&counter);
    EXPECT_EQ(wrapper.GetValue(), 3.0);
    wrapper.SetValue(4.0);
    wrapper.SetValue(4.0);
    EXPECT_EQ(counter.count, 2);
    EXPECT_EQ(wrapper.GetValue(), 3.0);
    wrapper.GetValueChangedEventProvider().RemoveListener(&counter);
}

TEST(CaptureValueWrapperTest, GivenEventProviderAndCaptureAreTheOwners)
{
    COwner owner;
    Velk::Core::CCapture capture;
    CCounter counter;
    {
        CBoolWrapper flag(&owner, &COwner::GetFlag, &COwner::SetFlag, &owner.changed, &capture);
        flag.GetValueChangedEventProvider().AddListener(&counter);
        flag.SetValue(1.0);
        EXPECT_EQ(counter.count, 1);
        flag.BeginCapture();
        EXPECT_TRUE(capture.IsCaptured());
        EXPECT_TRUE(flag.IsCaptured());
        flag.EndCapture();
        owner.changed.RemoveListener(&counter);
    }
    // The given objects outlive the wrapper untouched.
    owner.changed.AddListener(&counter);
    owner.SetFlag(false);
    EXPECT_EQ(counter.count, 2);
    owner.changed.RemoveListener(&counter);
}

TEST(CaptureValueWrapperTest, ValueAsTextUsesTheConverterAndTheUnit)
{
    COwner owner;
    owner.number = 250;
    CIntWrapper number(&owner, &COwner::GetNumber, &COwner::SetNumber, nullptr, nullptr);
    CParamInfo info(kParamTypeInteger, 0, 1000, 0, "Refresh", "ms");
    number.GetWritableInfo().CopyFrom(static_cast<const IConstParamInfo*>(&info));
    std::unique_ptr<char[]> text(number.GetValueAsText());
    EXPECT_STREQ(text.get(), "250 ms");
    info.SetUnit("");
    number.GetWritableInfo().CopyFrom(static_cast<const IConstParamInfo*>(&info));
    text.reset(number.GetValueAsText());
    EXPECT_STREQ(text.get(), "250");

    CTextWrapper string(&owner, &COwner::GetText, &COwner::SetText, nullptr, nullptr);
    string.SetValueFromText("%.2f");
    EXPECT_EQ(owner.text, "%.2f");
    text.reset(string.GetValueAsText());
    EXPECT_STREQ(text.get(), "%.2f");
}

// A property owner of the shapes builders publish: a number, an enumeration,
// a float, a long long and struct-valued properties, each setter counted.
enum class EMode
{
    kOff,
    kOn,
    kAuto
};

class CWidgetLike
{
public:
    virtual ~CWidgetLike() = default;
    virtual double GetLevel() const { return level; }
    virtual void SetLevel(double value)
    {
        level = value;
        ++levelWrites;
    }
    EMode GetMode() const { return mode; }
    void SetMode(int value) { mode = static_cast<EMode>(value); }
    float GetOpacity() const { return opacity; }
    void SetOpacity(float value) { opacity = value; }
    long long GetTicks() const { return ticks; }
    void SetTicks(long long value) { ticks = value; }
    Velk::Core::CColor GetColor() const { return color; }
    void SetColor(const Velk::Core::CColor& value)
    {
        color = value;
        ++colorWrites;
    }
    Velk::Core::C2DSize GetSize() const { return size; }
    void SetSize(const Velk::Core::C2DSize& value) { size = value; }
    Velk::Core::C2DVector GetOffset() const { return offset; }
    void SetOffset(const Velk::Core::C2DVector& value) { offset = value; }
    Velk::Core::C2DPoint GetPosition() const { return position; }

    double level = 0;
    int levelWrites = 0;
    EMode mode = EMode::kOff;
    float opacity = 1.0f;
    long long ticks = 0;
    Velk::Core::CColor color {10, 20, 30};
    int colorWrites = 0;
    Velk::Core::C2DSize size {100, 50};
    Velk::Core::C2DVector offset {3, -4};
    Velk::Core::C2DPoint position {7, 9};
};

// A subclass with the owner as a virtual base: member functions are reached
// through it.
class CDerivedWidget : public virtual CWidgetLike
{
};

TEST(CaptureValueWrapperTest, CreatorsCopyTheDescriptionAndPassValuesUnclamped)
{
    CDerivedWidget owner;
    IParam* level = nullptr;
    {
        const CParamInfo builder(kParamTypeContinuous, 0, 100, 50, "Level");
        level = CreateCaptureValueWrapper<IConstParamInfo, CWidgetLike, double, double>(
            &owner, builder, &CWidgetLike::GetLevel, &CWidgetLike::SetLevel);
    }
    std::unique_ptr<IParam> lifetime(level);
    EXPECT_STREQ(level->GetInfo().GetName(), "Level");
    CCounter changes;
    level->GetValueChangedEventProvider().AddListener(&changes);
    level->SetValue(500);
    EXPECT_EQ(owner.level, 500);
    level->SetValue(500);
    EXPECT_EQ(owner.levelWrites, 2);
    EXPECT_EQ(changes.count, 2);

    // Text is parsed with the description and limited to its range.
    auto* wrapper = dynamic_cast<TCaptureValueWrapper<CWidgetLike, IConstParamInfo, CParamInfo, double, double,
                                                      DefaultGetValueConverter<double, double, double>>*>(level);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_TRUE(wrapper->TrySetValueFromText("500"));
    EXPECT_EQ(owner.level, 100);
    EXPECT_EQ(changes.count, 3);
    EXPECT_FALSE(wrapper->TrySetValueFromText("loud"));
    EXPECT_FALSE(wrapper->TrySetValueFromText(nullptr));
    EXPECT_EQ(owner.levelWrites, 3);
    EXPECT_EQ(changes.count, 3);
    level->GetValueChangedEventProvider().RemoveListener(&changes);

    // Capture is private: begin twice tells once, an end without begin
    // tells nobody.
    CCounter begins;
    CCounter ends;
    level->GetBeginCaptureEventProvider().AddListener(&begins);
    level->GetEndCaptureEventProvider().AddListener(&ends);
    level->EndCapture();
    level->BeginCapture();
    level->BeginCapture();
    EXPECT_TRUE(level->IsCaptured());
    level->EndCapture();
    EXPECT_EQ(begins.count, 1);
    EXPECT_EQ(ends.count, 1);
    level->GetBeginCaptureEventProvider().RemoveListener(&begins);
    level->GetEndCaptureEventProvider().RemoveListener(&ends);
}

TEST(CaptureValueWrapperTest, EnumerationsFloatsAndLongLongsConvert)
{
    CWidgetLike owner;
    const CParamInfo info(kParamTypeInteger, 0, 2, 0, "Mode");
    std::unique_ptr<IParam> mode(CreateCaptureValueWrapper<IConstParamInfo, CWidgetLike, EMode, int>(
        &owner, info, &CWidgetLike::GetMode, &CWidgetLike::SetMode));
    mode->SetValue(2.99);
    EXPECT_EQ(owner.mode, EMode::kAuto);
    EXPECT_EQ(mode->GetValue(), 2.0);

    std::unique_ptr<IParam> opacity(CreateCaptureValueWrapper<IConstParamInfo, CWidgetLike, float, float>(
        &owner, info, &CWidgetLike::GetOpacity, &CWidgetLike::SetOpacity));
    opacity->SetValue(0.1);
    EXPECT_EQ(owner.opacity, 0.1f);
    EXPECT_EQ(opacity->GetValue(), static_cast<double>(0.1f));
    EXPECT_NE(opacity->GetValue(), 0.1);

    std::unique_ptr<IParam> ticks(CreateCaptureValueWrapper<IConstParamInfo, CWidgetLike, long long, long long>(
        &owner, info, &CWidgetLike::GetTicks, &CWidgetLike::SetTicks));
    ticks->SetValue(-5e12 - 0.5);
    EXPECT_EQ(owner.ticks, -5000000000000LL);
    ticks->SetValue(1e300);
    EXPECT_EQ(owner.ticks, std::numeric_limits<long long>::max());
}

TEST(CaptureValueWrapperTest, SubStructFormsChangeOneComponent)
{
    using Velk::Core::C2DPoint;
    using Velk::Core::C2DSize;
    using Velk::Core::C2DVector;
    using Velk::Core::CColor;
    CWidgetLike owner;
    const CParamInfo info(kParamTypeContinuous, 0, 1, 0.25, "g");
    std::unique_ptr<IParam> green(CreateCaptureValueSubStructWrapper<CWidgetLike, CColor, float, float>(
        &owner, info, &CWidgetLike::GetColor, &CWidgetLike::SetColor, &CColor::GetGreen, &CColor::SetGreen));
    EXPECT_EQ(green->GetValue(), static_cast<double>(20 * 0.003921569f));
    CCounter changes;
    green->GetValueChangedEventProvider().AddListener(&changes);
    green->SetValue(0.5);
    EXPECT_EQ(owner.color, CColor(10, 128, 30));
    EXPECT_EQ(owner.colorWrites, 1);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(green->GetValue(), static_cast<double>(128 * 0.003921569f));
    green->GetValueChangedEventProvider().RemoveListener(&changes);
    struct SByte
    {
        float written;
        uint8_t stored;
    };
    for (const SByte& c : {SByte {1.0f, 255}, SByte {2.0f, 255}, SByte {-1.0f, 0},
                           SByte {std::numeric_limits<float>::quiet_NaN(), 255}}) {
        green->SetValue(c.written);
        EXPECT_EQ(owner.color.green, c.stored) << c.written;
    }
    EXPECT_EQ(CColor::ToComponent(255), 1.0f);

    const CParamInfo pixels(kParamTypeInteger, 0, 1000, 0, "w");
    std::unique_ptr<IParam> width(CreateCaptureValueSubStructWrapper<CWidgetLike, C2DSize, int32_t, int32_t>(
        &owner, pixels, &CWidgetLike::GetSize, &CWidgetLike::SetSize, &C2DSize::GetWidth, &C2DSize::SetWidth));
    width->SetValue(-2.99);
    EXPECT_EQ(owner.size, C2DSize(-2, 50));
    std::unique_ptr<IParam> dy(CreateCaptureValueSubStructWrapper<CWidgetLike, C2DVector, int32_t, int32_t>(
        &owner, pixels, &CWidgetLike::GetOffset, &CWidgetLike::SetOffset, &C2DVector::GetY, &C2DVector::SetY));
    EXPECT_EQ(dy->GetValue(), -4.0);
    dy->SetValue(12.5);
    EXPECT_EQ(owner.offset, C2DVector(3, 12));
    std::unique_ptr<IConstParam> x(CreateConstCaptureValueSubStructWrapper<CWidgetLike, C2DPoint, int32_t>(
        &owner, pixels, &CWidgetLike::GetPosition, &C2DPoint::GetX));
    EXPECT_EQ(x->GetValue(), 7.0);

    // Without an owner: the default is read, writes only notify.
    std::unique_ptr<IParam> orphan(CreateCaptureValueSubStructWrapper<CWidgetLike, CColor, float, float>(
        nullptr, info, &CWidgetLike::GetColor, &CWidgetLike::SetColor, &CColor::GetGreen, &CColor::SetGreen));
    EXPECT_EQ(orphan->GetValue(), 0.25);
    orphan->GetValueChangedEventProvider().AddListener(&changes);
    orphan->SetValue(1.0);
    EXPECT_EQ(changes.count, 2);
    orphan->GetValueChangedEventProvider().RemoveListener(&changes);
}

TEST(CaptureValueWrapperTest, WrapperOutlivingItsOwnerLeavesItAlone)
{
    auto owner = std::make_unique<COwner>();
    Velk::Core::CCapture capture;
    auto* wrapper = new CBoolWrapper(owner.get(), &COwner::GetFlag, &COwner::SetFlag, &owner->changed, &capture);
    owner.reset();
    delete wrapper;
    EXPECT_FALSE(capture.IsCaptured());
}

} // namespace
