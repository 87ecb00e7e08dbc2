#include "audio/dsp/io/CDynamicParamsValues.h"
#include "audio/dsp/io/CProcessInfo.h"

#include <gtest/gtest.h>

using namespace Velk::Audio::DSP;

namespace {

struct Shape
{
    int inputs, outputs, inputBuses, outputBuses;
};

Shape ShapeOf(const IIOConfiguration& c)
{
    return {c.GetInputs().GetCount(), c.GetOutputs().GetCount(), c.GetInputBuses().GetCount(),
            c.GetOutputBuses().GetCount()};
}

void ExpectShape(const IIOConfiguration& c, Shape expected)
{
    const Shape s = ShapeOf(c);
    EXPECT_EQ(s.inputs, expected.inputs);
    EXPECT_EQ(s.outputs, expected.outputs);
    EXPECT_EQ(s.inputBuses, expected.inputBuses);
    EXPECT_EQ(s.outputBuses, expected.outputBuses);
}

} // namespace

TEST(IOConfig, BusesFollowTheChannelCounts)
{
    CIOConfiguration config(2, 0, "Side");
    ExpectShape(config, {2, 0, 1, 0});
    EXPECT_STREQ(config.GetName(), "Side");
    const IBusInfo* bus = config.GetInputBuses().GetAt(0);
    EXPECT_STREQ(bus->GetName(), "Input");
    EXPECT_EQ(bus->GetChannelsCount(), 2);
    EXPECT_EQ(bus->GetAttribute(), 0);
    EXPECT_STREQ(config.GetInputs().GetAt(1)->GetName(), "In");

    CIOConfiguration empty;
    ExpectShape(empty, {0, 0, 0, 0});

    const CInputInfo inputs[] = {CInputInfo("L"), CInputInfo("R")};
    const COutputInfo outputs[] = {COutputInfo("Mono")};
    CIOConfiguration named(2, 1, "N", inputs, outputs);
    EXPECT_STREQ(named.GetInputs().GetAt(0)->GetName(), "L");
    EXPECT_STREQ(named.GetInputs().GetAt(1)->GetName(), "R");
    EXPECT_STREQ(named.GetOutputs().GetAt(0)->GetName(), "Mono");
    EXPECT_STREQ(named.GetOutputBuses().GetAt(0)->GetName(), "Output");

    CIOConfiguration copy(named);
    EXPECT_STREQ(copy.GetInputs().GetAt(1)->GetName(), "R");
    CIOConfiguration viaInterface(static_cast<const IIOConfiguration&>(named));
    ExpectShape(viaInterface, {2, 1, 1, 1});
    viaInterface = config;
    ExpectShape(viaInterface, {2, 0, 1, 0});
    EXPECT_STREQ(viaInterface.GetName(), "Side");
    EXPECT_STREQ(viaInterface.GetInputs().GetAt(0)->GetName(), "In");
}

TEST(IOConfig, BusCopies)
{
    CBusInfo bus(4, "Quad", 3);
    CBusInfo other;
    EXPECT_STREQ(other.GetName(), "");
    EXPECT_EQ(other.GetChannelsCount(), 0);
    other.Assign(static_cast<const IBusInfo&>(bus));
    EXPECT_STREQ(other.GetName(), "Quad");
    EXPECT_EQ(other.GetChannelsCount(), 4);
    EXPECT_EQ(other.GetAttribute(), 3);
    CBusInfo assigned;
    assigned = bus;
    EXPECT_EQ(assigned.GetAttribute(), 3);
    EXPECT_EQ(CBusInfo(bus).GetChannelsCount(), 4);
}

TEST(IOConfig, MakeSymmetricProcessInfo)
{
    const CProcessInfo info = MakeSymmetricProcessInfo(2);
    ExpectShape(info, {2, 2, 1, 1});
    EXPECT_STREQ(info.GetName(), "Main");
    EXPECT_EQ(info.GetCurrentConfigurationIndex(), -1);
    ASSERT_EQ(info.GetConfigurations().GetCount(), 2);
    ExpectShape(*info.GetConfigurations().GetAt(0), {1, 1, 1, 1});
    ExpectShape(*info.GetConfigurations().GetAt(1), {2, 2, 1, 1});
    EXPECT_STREQ(info.GetConfigurations().GetAt(0)->GetName(), "");

    const CProcessInfo inputOnly = MakeInputOnlyProcessInfo(3);
    ExpectShape(inputOnly, {3, 0, 1, 0});
    ASSERT_EQ(inputOnly.GetConfigurations().GetCount(), 3);
    ExpectShape(*inputOnly.GetConfigurations().GetAt(2), {3, 0, 1, 0});

    CProcessInfo copy(static_cast<const IProcessInfo&>(info));
    EXPECT_EQ(copy.GetConfigurations().GetCount(), 2);
    copy = inputOnly;
    EXPECT_EQ(copy.GetConfigurations().GetCount(), 3);
    ExpectShape(copy, {3, 0, 1, 0});
}

TEST(IOConfig, UpdateMainChannelsAndBuses)
{
    CProcessInfo none(2, 2);
    none.UpdateMainChannels();
    ExpectShape(none, {0, 0, 1, 1});

    CProcessInfo info;
    CIOConfiguration narrow(2, 0);
    CIOConfiguration wide(4, 1);
    wide.GetInputBusesCollection().GetStorage()[0].SetName("Wide");
    info.AddConfiguration(narrow);
    info.AddConfiguration(wide);
    info.UpdateMainChannels();
    ExpectShape(info, {4, 1, 0, 0});
    EXPECT_STREQ(info.GetInputs().GetAt(3)->GetName(), "In");
    info.UpdateMainBuses();
    ExpectShape(info, {4, 1, 1, 1});
    EXPECT_STREQ(info.GetInputBuses().GetAt(0)->GetName(), "Wide");
    EXPECT_EQ(info.GetInputBuses().GetAt(0)->GetChannelsCount(), 4);

    // Shrinking and growing again gives fresh default elements.
    info.GetInputsCollection().GetStorage()[1].SetName("Changed");
    info.SetInputsCount(1);
    info.SetInputsCount(3);
    EXPECT_STREQ(info.GetInputs().GetAt(1)->GetName(), "In");
}

TEST(IOConfig, DynamicParamsValues)
{
    const double initial[] = {1, 2, 3};
    CDynamicParamsValues values(3, initial);
    EXPECT_EQ(values.GetCount(), 3);
    EXPECT_DOUBLE_EQ(values.GetValue(2), 3);
    CDynamicParamsValues copy(values);
    copy.SetValue(0, 9);
    EXPECT_DOUBLE_EQ(values.GetValue(0), 1);
    values = copy;
    EXPECT_DOUBLE_EQ(values.GetValue(0), 9);
    CDynamicParamsValues zeros(2);
    EXPECT_DOUBLE_EQ(zeros.GetValue(1), 0);
}
