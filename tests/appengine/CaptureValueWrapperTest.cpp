#include "AppEngineTestSupport.h"

#include "appengine/wrappers/TCaptureValueWrapper.h"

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
    for (const SBool& c : {SBool {0.5, true}, SBool {-0.0, false}, SBool {nan, true}, SBool {0.0, false}, SBool {-3.0, true}}) {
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
    for (const SInt& c : {SInt {2.9, 2}, SInt {-2.9, -2}, SInt {1e300, INT_MAX}, SInt {-inf, INT_MIN}, SInt {inf, INT_MAX}}) {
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

} // namespace
