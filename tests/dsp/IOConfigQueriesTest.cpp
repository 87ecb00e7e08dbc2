#include "audio/dsp/core/IAudioInitConfig.h"
#include "audio/dsp/core/IOConfigurationQueries.h"
#include "audio/dsp/io/CProcessInfo.h"

#include <gtest/gtest.h>

using namespace Velk::Audio::DSP;

TEST(DspIOQueries, FindAndSelectConfigurations)
{
    CProcessInfo info(2, 2);
    info.AddConfiguration(CIOConfiguration(2, 2));
    info.AddConfiguration(CIOConfiguration(1, 1));
    EXPECT_EQ(FindBestIOConfiguration(info, 1, 1, 0, 0), 1);
    EXPECT_EQ(FindBestIOConfiguration(info, 1, 2, 0, 0), 0);
    EXPECT_EQ(FindBestIOConfiguration(info, 4, 4, 0, 0), 0);
    EXPECT_EQ(GetIOConfigurationsCount(info), 2);
    EXPECT_EQ(&GetIOConfigurationAt(info, 7), static_cast<const IIOConfiguration*>(&info));
    EXPECT_EQ(GetMaxInputChannels(info), 2);

    CProcessInfo plain(2, 2);
    EXPECT_EQ(FindBestIOConfiguration(plain, 1, 1, 0, 0), -1);
    CFilterInitConfig config;
    config.inputChannels = 8;
    config.outputChannels = 1;
    SelectIOConfiguration(plain, config);
    EXPECT_EQ(config.ioConfigurationIndex, -1);
    EXPECT_EQ(config.inputChannels, 2);
    EXPECT_EQ(config.outputChannels, 1);
    EXPECT_EQ(GetIOConfigurationsCount(plain), 1);

    // Main configuration has one "Input" bus of 2 channels.
    EXPECT_EQ(GetInputBusCountForChannels(info, 2), 1);
    EXPECT_EQ(GetInputBusCountForChannels(info, 0), 1); // the first bus already reaches 0 channels
    EXPECT_EQ(GetOutputBusCountForChannels(CProcessInfo(2, 0), 3), 0);

    CAudioInitSettings source, result;
    source.sampleRate = 48000.0;
    source.reserved1 = 7;
    CProcessInfo wide(6, 4);
    CStereoIOAudioInitConfig::Instance().GetInitSettings(result, wide, source);
    EXPECT_EQ(result.inputChannels, 2);
    EXPECT_EQ(result.reserved1, 7);
    CHardWiredInitConfig::Instance().GetInitSettings(result, wide, source);
    EXPECT_EQ(result.inputChannels, 6);
    EXPECT_EQ(result.outputChannels, 4);
}
