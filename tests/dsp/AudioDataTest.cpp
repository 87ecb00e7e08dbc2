#include "audio/dsp/data/CAudioData.h"
#include "audio/dsp/data/WavWriter.h"
#include "audio/dsp/streams/StreamFunctions.h"
#include "core/serialization/CMemDataObject.h"
#include "core/serialization/CXmlDataObject.h"
#include "tests/core/FixtureFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Velk::Audio;
using Velk::Serialization::CMemDataObject;
using Velk::Serialization::CXmlDataObject;

namespace {

void Fill(CAudioData& block)
{
    auto& streams = block.GetStreams();
    for (int c = 0; c < streams.GetCount(); ++c) {
        float* p = streams.GetAt(c)->GetSamples();
        const int inc = streams.GetAt(c)->GetIncrement();
        for (int i = 0; i < streams.GetAt(c)->GetSamplesCount(); ++i)
            p[i * inc] = float(c + 1) * 0.01f * float(i) - 0.3f;
    }
}

void ExpectSameAudio(const DSP::IAudioData& a, const DSP::IAudioData& b)
{
    ASSERT_EQ(a.GetStreams().GetCount(), b.GetStreams().GetCount());
    EXPECT_EQ(a.GetSamplesCount(), b.GetSamplesCount());
    EXPECT_EQ(a.GetSampleRate(), b.GetSampleRate());
    for (int c = 0; c < a.GetStreams().GetCount(); ++c) {
        EXPECT_EQ(a.GetStreams().GetAt(c)->IsSilent(), b.GetStreams().GetAt(c)->IsSilent());
        EXPECT_TRUE(DSP::CompareStreams(*a.GetStreams().GetAt(c), *b.GetStreams().GetAt(c))) << c;
    }
}

std::unique_ptr<CAudioData> RoundTrip(const CAudioData& block, bool xml)
{
    if (xml) {
        CXmlDataObject doc;
        EXPECT_TRUE(CAudioData::SerializeTo(doc, block));
        char* text = nullptr;
        EXPECT_TRUE(doc.ToString(&text));
        CXmlDataObject back;
        EXPECT_TRUE(back.Parse(text, std::strlen(text)));
        delete[] text;
        return std::unique_ptr<CAudioData>(CAudioData::DeSerializeFrom(back));
    }
    CMemDataObject data;
    EXPECT_TRUE(CAudioData::SerializeTo(data, block));
    return std::unique_ptr<CAudioData>(CAudioData::DeSerializeFrom(data));
}

std::string TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::string("velk_dsp_") + name)).string();
}

std::vector<unsigned char> ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

uint32_t U32(const std::vector<unsigned char>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

} // namespace

TEST(DspAudioData, InterleavedSilentKeysAndRoundTrip)
{
    CAudioData block;
    block.SetSampleRate(48000.0);
    block.AllocateInterleaved(2, 64);
    DSP::ClearStreams(block.GetStreams());
    CMemDataObject data;
    ASSERT_TRUE(CAudioData::SerializeTo(data, block));
    int channels = 0, inc = 0, offset = -1;
    int64_t samples = 0, length = 0;
    bool interleaved = false, silent = false;
    EXPECT_TRUE(data.ReadInt("channelsCount", channels));
    EXPECT_TRUE(data.ReadInt64("samplesCount", samples));
    EXPECT_TRUE(data.ReadBool("interleaved", interleaved));
    EXPECT_TRUE(data.ReadBool("silent", silent));
    EXPECT_TRUE(data.ReadInt64("interleavedDataLength", length));
    EXPECT_TRUE(data.ReadInt("audioChannel1Increment", inc));
    EXPECT_TRUE(data.ReadInt("audioChannel1Offset", offset));
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(samples, 64);
    EXPECT_TRUE(interleaved && silent);
    EXPECT_EQ(length, 128);
    EXPECT_EQ(inc, 2);
    EXPECT_EQ(offset, 1);
    EXPECT_FALSE(data.Has("samples"));

    std::unique_ptr<CAudioData> back(CAudioData::DeSerializeFrom(data));
    ASSERT_TRUE(back);
    ExpectSameAudio(block, *back);
    EXPECT_EQ(back->GetStreams().GetAt(0)->GetConstSamples() + 1, back->GetStreams().GetAt(1)->GetConstSamples());

    // With sound: 512 bytes of samples instead of the length.
    Fill(block);
    CMemDataObject loud;
    ASSERT_TRUE(CAudioData::SerializeTo(loud, block));
    unsigned bytes = 0;
    EXPECT_TRUE(loud.ReadBytesInto("samples", nullptr, &bytes));
    EXPECT_EQ(bytes, 512u);
    EXPECT_FALSE(loud.Has("interleavedDataLength"));
    for (bool xml : {false, true}) {
        auto copy = RoundTrip(block, xml);
        ASSERT_TRUE(copy);
        ExpectSameAudio(block, *copy);
    }
}

TEST(DspAudioData, SeparateChannelsAndEdgeForms)
{
    CAudioData block;
    block.SetSampleRate(44100.0);
    block.AllocateSeparate(11, 32);
    Fill(block);
    block.GetStreams().GetAt(1)->SetSilent(true);
    CMemDataObject data;
    ASSERT_TRUE(CAudioData::SerializeTo(data, block));
    EXPECT_TRUE(data.Has("audioChannel0Samples"));
    EXPECT_FALSE(data.Has("audioChannel1Samples"));
    EXPECT_TRUE(data.Has("audioChannel10Samples"));
    for (bool xml : {false, true}) {
        auto copy = RoundTrip(block, xml);
        ASSERT_TRUE(copy);
        ExpectSameAudio(block, *copy);
        EXPECT_EQ(copy->GetStreams().GetAt(1)->GetConstSamples()[31], 0.0f);
    }

    // One channel with increment 1 counts as interleaved.
    CAudioData mono;
    mono.AllocateSeparate(1, 16);
    Fill(mono);
    CMemDataObject m;
    CAudioData::SerializeTo(m, mono);
    bool interleaved = false;
    int offset = -1;
    EXPECT_TRUE(m.ReadBool("interleaved", interleaved) && interleaved);
    EXPECT_TRUE(m.ReadInt("audioChannel0Offset", offset));
    EXPECT_EQ(offset, 0);

    // Empty blocks read back without any channel key.
    CMemDataObject empty;
    empty.WriteInt("channelsCount", 3);
    empty.WriteInt64("samplesCount", 0);
    empty.WriteDouble("sampleRate", 48000.0);
    std::unique_ptr<CAudioData> e(CAudioData::DeSerializeFrom(empty));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->GetStreams().GetCount(), 3);

    // Without "interleaved" the serializer reports true and holds no block.
    CMemDataObject noFlag;
    noFlag.WriteInt("channelsCount", 1);
    noFlag.WriteInt64("samplesCount", 4);
    noFlag.WriteDouble("sampleRate", 48000.0);
    CAudioDataSerializer serializer;
    EXPECT_TRUE(serializer.DeSerializeFrom(noFlag));
    EXPECT_EQ(serializer.GetBlock(), nullptr);
    EXPECT_FALSE(serializer.SerializeTo(noFlag));
}

TEST(DspAudioData, HostileBlocksAreRefused)
{
    auto base = [](CMemDataObject& d, int channels, int64_t samples, bool interleaved) {
        d.WriteInt("channelsCount", channels);
        d.WriteInt64("samplesCount", samples);
        d.WriteDouble("sampleRate", 48000.0);
        d.WriteBool("interleaved", interleaved);
    };
    std::vector<std::unique_ptr<CMemDataObject>> cases;
    auto add = [&] { return cases.emplace_back(new CMemDataObject).get(); };
    { // offset beyond the shared buffer
        auto* d = add();
        base(*d, 2, 64, true);
        d->WriteBool("silent", true);
        d->WriteInt64("interleavedDataLength", 128);
        for (int c = 0; c < 2; ++c) {
            d->WriteInt(c ? "audioChannel1Increment" : "audioChannel0Increment", 2);
            d->WriteInt(c ? "audioChannel1Offset" : "audioChannel0Offset", c ? 2 : 0);
        }
    }
    { // samples bytes shorter than the streams need
        auto* d = add();
        base(*d, 1, 64, true);
        d->WriteBool("silent", false);
        float few[10] = {};
        d->WriteBytes("samples", few, sizeof few);
        d->WriteInt("audioChannel0Increment", 1);
        d->WriteInt("audioChannel0Offset", 0);
    }
    { // huge announced length
        auto* d = add();
        base(*d, 1, 64, true);
        d->WriteBool("silent", true);
        d->WriteInt64("interleavedDataLength", int64_t(1) << 40);
        d->WriteInt("audioChannel0Increment", 1);
        d->WriteInt("audioChannel0Offset", 0);
    }
    { // negative and absurd counts
        auto* d = add();
        base(*d, -1, 64, false);
        auto* e = add();
        base(*e, 100000, 64, false);
        auto* f = add();
        base(*f, 1, int64_t(1) << 40, false);
    }
    { // separate channel whose bytes do not match samples × increment
        auto* d = add();
        base(*d, 1, 64, false);
        d->WriteInt("audioChannel0Increment", 2);
        float some[64] = {};
        d->WriteBytes("audioChannel0Samples", some, sizeof some);
    }
    { // negative and huge increments
        auto* d = add();
        base(*d, 1, 64, false);
        d->WriteInt("audioChannel0Increment", -1);
        auto* e = add();
        base(*e, 1, 1 << 30, false);
        e->WriteInt("audioChannel0Increment", 4000);
        e->WriteBool("audioChannel0Silent", true);
    }
    { // many silent channels, each within the limit, together far beyond it
        auto* d = add();
        base(*d, 1024, int64_t(1) << 24, false);
        for (int c = 0; c < 1024; ++c) {
            const std::string prefix = "audioChannel" + std::to_string(c);
            d->WriteInt((prefix + "Increment").c_str(), 1);
            d->WriteBool((prefix + "Silent").c_str(), true);
        }
    }
    { // missing increment, NaN rate
        auto* d = add();
        base(*d, 1, 64, false);
        auto* e = add();
        base(*e, 0, 0, false);
        e->WriteDouble("sampleRate", std::nan(""));
    }
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(CAudioData::DeSerializeFrom(*cases[i]), nullptr) << "case " << i;

    // Silent increment-0 channel: one zeroed value, no overrun.
    CMemDataObject zero;
    base(zero, 1, 16, false);
    zero.WriteInt("audioChannel0Increment", 0);
    zero.WriteBool("audioChannel0Silent", true);
    std::unique_ptr<CAudioData> z(CAudioData::DeSerializeFrom(zero));
    ASSERT_TRUE(z);
    EXPECT_EQ(z->GetStreams().GetAt(0)->GetConstSamples()[0], 0.0f);
}

namespace {

// A stored block (the fuzz reproducers are "VkMm" blocks of the "audio" object).
std::unique_ptr<CAudioData> ReadStoredBlock(const char* fixture)
{
    const std::vector<uint8_t> bytes = VelkTest::ReadFixture(fixture);
    CMemDataObject data;
    unsigned size = unsigned(bytes.size());
    EXPECT_TRUE(!bytes.empty() && data.ImportBinary(bytes.data(), &size)) << fixture;
    return std::unique_ptr<CAudioData>(CAudioData::DeSerializeFrom(data));
}

std::vector<float> Samples(const DSP::IAudioStream& s)
{
    std::vector<float> out;
    for (int i = 0; i < s.GetSamplesCount(); ++i)
        out.push_back(s.GetConstSamples()[i * s.GetIncrement()]);
    return out;
}

} // namespace

TEST(DspAudioData, ChannelsOfDifferentStridesAreWrittenWithinTheirBuffer)
{
    // Fuzz finding: channel 0 increment 3 at offset 0, channel 1 increment 1 at
    // offset 2, 16 samples in 46 floats. The span once mixed channel 0's
    // increment with channel 1's offset and read two floats past the buffer.
    std::unique_ptr<CAudioData> block = ReadStoredBlock("fuzz/audio_data/mixed-increments.bin");
    ASSERT_TRUE(block);
    int64_t span = 0;
    ASSERT_NE(DSP::GetInterleavedBuffer(block->GetStreams(), &span), nullptr);
    EXPECT_EQ(span, 46);
    for (bool xml : {false, true}) {
        std::unique_ptr<CAudioData> back = RoundTrip(*block, xml);
        ASSERT_TRUE(back) << xml;
        ExpectSameAudio(*block, *back);
    }
}

TEST(DspAudioData, AnIncrementZeroChannelKeepsItsValue)
{
    // Fuzz finding: a one-channel interleaved block of increment 0 came back
    // from a write and read without samples.
    std::unique_ptr<CAudioData> stored = ReadStoredBlock("fuzz/audio_data/increment-zero-mono.bin");
    ASSERT_TRUE(stored);
    EXPECT_EQ(Samples(*stored->GetStreams().GetAt(0)), std::vector<float>(4, 0.5f));
    for (bool xml : {false, true}) {
        std::unique_ptr<CAudioData> back = RoundTrip(*stored, xml);
        ASSERT_TRUE(back);
        ASSERT_NE(back->GetStreams().GetAt(0)->GetConstSamples(), nullptr);
        EXPECT_EQ(Samples(*back->GetStreams().GetAt(0)), std::vector<float>(4, 0.5f)) << xml;
    }

    // The separate form: one value stored for the channel.
    CAudioData separate;
    separate.SetSampleRate(44100.0);
    separate.AllocateSeparate(2, 8);
    Fill(separate);
    separate.GetStream(1).SetIncrement(0);
    separate.GetStream(1).GetBuffer()[0] = -0.25f;
    CMemDataObject data;
    ASSERT_TRUE(CAudioData::SerializeTo(data, separate));
    unsigned bytes = 0;
    EXPECT_TRUE(data.ReadBytesInto("audioChannel1Samples", nullptr, &bytes));
    EXPECT_EQ(bytes, 4u);
    std::unique_ptr<CAudioData> back(CAudioData::DeSerializeFrom(data));
    ASSERT_TRUE(back);
    ExpectSameAudio(separate, *back);

    // Blocks stored before carry no bytes for such a channel: still read, as 0.0.
    data.WriteBytes("audioChannel1Samples", nullptr, 0);
    std::unique_ptr<CAudioData> old(CAudioData::DeSerializeFrom(data));
    ASSERT_TRUE(old);
    EXPECT_EQ(Samples(*old->GetStreams().GetAt(1)), std::vector<float>(8, 0.0f));
    // Anything else than none or one value is refused.
    const float two[2] = {1.0f, 2.0f};
    data.WriteBytes("audioChannel1Samples", two, sizeof two);
    EXPECT_EQ(CAudioData::DeSerializeFrom(data), nullptr);
}

TEST(DspWav, HeaderBytesPaddingAndEmptyFile)
{
    const std::string path = TempPath("header.wav");
    Wav::SFormat f;
    f.format = 3;
    f.channels = 2;
    f.sampleRate = 48000;
    f.bitsPerSample = 32;
    Wav::CWriter w;
    ASSERT_TRUE(Wav::InitFileWrite(&w, path.c_str(), f, 0, false, nullptr));
    const float frames[6] = {0.1f, -0.1f, 0.2f, -0.2f, 0.3f, -0.3f};
    EXPECT_EQ(Wav::WritePCMFrames(&w, 0, frames), 0u);
    EXPECT_EQ(Wav::WritePCMFrames(&w, 3, frames), 3u);
    EXPECT_EQ(Wav::Uninit(&w), 0);
    auto b = ReadFile(path);
    ASSERT_EQ(b.size(), 68u);
    EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
    EXPECT_EQ(U32(b, 4), 60u);
    EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(U32(b, 16), 16u);
    EXPECT_EQ(b[20] | b[21] << 8, 3);
    EXPECT_EQ(b[22] | b[23] << 8, 2);
    EXPECT_EQ(U32(b, 24), 48000u);
    EXPECT_EQ(U32(b, 28), 384000u);
    EXPECT_EQ(b[32] | b[33] << 8, 8);
    EXPECT_EQ(b[34] | b[35] << 8, 32);
    EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
    EXPECT_EQ(U32(b, 40), 24u);
    float first;
    std::memcpy(&first, b.data() + 44, 4);
    EXPECT_EQ(first, 0.1f);

    // 8-bit mono, 3 frames: one pad byte.
    f.format = 1;
    f.channels = 1;
    f.bitsPerSample = 8;
    ASSERT_TRUE(Wav::InitFileWrite(&w, path.c_str(), f, 0, false, nullptr));
    const unsigned char bytes[3] = {1, 2, 3};
    EXPECT_EQ(Wav::WritePCMFrames(&w, 3, bytes), 3u);
    EXPECT_EQ(Wav::Uninit(&w), 0);
    b = ReadFile(path);
    ASSERT_EQ(b.size(), 48u);
    EXPECT_EQ(U32(b, 4), 40u);
    EXPECT_EQ(U32(b, 40), 3u);

    // Nothing written.
    ASSERT_TRUE(Wav::InitFileWrite(&w, path.c_str(), f, 0, false, nullptr));
    EXPECT_EQ(Wav::Uninit(&w), 0);
    b = ReadFile(path);
    EXPECT_EQ(U32(b, 4), 36u);
    EXPECT_EQ(U32(b, 40), 0u);

    // Refused formats and paths.
    f.format = 2;
    EXPECT_FALSE(Wav::InitFileWrite(&w, path.c_str(), f, 0, false, nullptr));
    f.format = 3;
    EXPECT_FALSE(Wav::InitFileWrite(&w, "/nonexistent-dir/x.wav", f, 0, false, nullptr));
    EXPECT_EQ(Wav::Uninit(nullptr), -2);
    std::remove(path.c_str());
}

TEST(DspWav, SaveBlockReadBySox)
{
    CAudioData block;
    block.SetSampleRate(44100.7);
    block.AllocateSeparate(2, 1000);
    Fill(block);
    const std::string path = TempPath("block.wav");
    ASSERT_TRUE(CAudioData::SaveToWAVFile(path.c_str(), block));
    auto b = ReadFile(path);
    ASSERT_EQ(b.size(), 44u + 8000u);
    EXPECT_EQ(U32(b, 24), 44100u);
    float s;
    std::memcpy(&s, b.data() + 44 + 4 * (2 * 10 + 1), 4);
    EXPECT_EQ(s, block.GetStreams().GetAt(1)->GetConstSamples()[10]);

    // soxi prints one field per call.
    const std::string out = TempPath("soxi.txt");
    auto soxi = [&](const char* flag, std::string& value) {
        const std::string cmd = std::string("soxi ") + flag + " '" + path + "' > '" + out + "' 2>/dev/null";
        if (std::system(cmd.c_str()) != 0)
            return false;
        std::ifstream in(out);
        std::getline(in, value);
        return true;
    };
    std::string rate, channels, samples, bits, encoding;
    // soxi comes with sox, which install-deps.sh installs.
    ASSERT_TRUE(soxi("-r", rate)) << "soxi is missing";
    ASSERT_TRUE(soxi("-c", channels) && soxi("-s", samples) && soxi("-b", bits) && soxi("-e", encoding));
    EXPECT_EQ(rate, "44100");
    EXPECT_EQ(channels, "2");
    EXPECT_EQ(samples, "1000");
    EXPECT_EQ(bits, "32");
    EXPECT_NE(encoding.find("Floating Point"), std::string::npos) << encoding;
    std::remove(out.c_str());

    // Zero samples: header only, reported as failure.
    CAudioData empty;
    empty.SetSampleRate(48000.0);
    empty.AllocateSeparate(1, 0);
    EXPECT_FALSE(CAudioData::SaveToWAVFile(path.c_str(), empty));
    EXPECT_EQ(ReadFile(path).size(), 44u);
    std::remove(path.c_str());
}

TEST(DspAudioData, SerializerCarriesTheBlockAsANestedObject)
{
    CAudioData block;
    block.SetSampleRate(48000.0);
    block.AllocateInterleaved(2, 48);
    Fill(block);
    CMemDataObject message;
    CAudioDataSerializer writer(&block);
    ASSERT_TRUE(message.WriteObject("audio", writer));
    CAudioDataSerializer reader;
    ASSERT_TRUE(message.ReadObject("audio", reader));
    std::unique_ptr<DSP::IAudioData> back(reader.GetBlock());
    ASSERT_TRUE(back);
    ExpectSameAudio(block, *back);
}
