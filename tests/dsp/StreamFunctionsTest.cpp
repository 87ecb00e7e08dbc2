#include "audio/dsp/core/CParamsValues.h"
#include "audio/dsp/streams/CAudioStream.h"
#include "audio/dsp/streams/CAudioStreams.h"
#include "audio/dsp/streams/CDynamicAudioStream.h"
#include "audio/dsp/streams/CEmptyStream.h"
#include "audio/dsp/streams/CStreamsView.h"
#include "audio/dsp/streams/StreamFunctions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Velk::Audio::DSP;

namespace {

// Separate channel buffers of n samples viewed as a channel list.
struct Channels
{
    std::vector<std::vector<float>> data;
    std::vector<CAudioStream> streams;
    CAudioStreams list;

    Channels(int channels, int n, float fill = 0.0f)
        : data(size_t(channels), std::vector<float>(size_t(n), fill))
    {
        for (auto& d : data)
            streams.emplace_back(d.data(), n);
        list.Set(streams.data(), channels, false);
    }
    float& at(int c, int i) { return data[size_t(c)][size_t(i)]; }
};

} // namespace

TEST(DspStreams, AddStreamsSpreadsLastSourceAndSkipsSilent)
{
    Channels src(1, 4, 1.0f), dst(2, 4, 2.0f);
    AddStreams(src.list, dst.list, 4);
    EXPECT_EQ(dst.at(0, 3), 3.0f);
    EXPECT_EQ(dst.at(1, 3), 3.0f);

    Channels src2(2, 4, 1.0f), dst2(1, 4, 0.0f);
    src2.at(1, 0) = 10.0f;
    AddStreams(src2.list, dst2.list, 4);
    EXPECT_EQ(dst2.at(0, 0), 1.0f); // only the first source

    src.streams[0].SetSilent(true);
    AddStreams(src.list, dst.list, 4);
    EXPECT_EQ(dst.at(0, 0), 3.0f);
}

TEST(DspStreams, CopyStreamsEdgeCases)
{
    Channels empty(0, 4), dst(2, 4, 5.0f);
    CopyStreams(empty.list, dst.list, 4);
    EXPECT_EQ(dst.at(1, 2), 5.0f);
    EXPECT_FALSE(dst.streams[1].IsSilent());

    CopyStreamsAndClear(empty.list, dst.list, 4); // full length: flagged silent
    EXPECT_TRUE(dst.streams[0].IsSilent());
    EXPECT_EQ(dst.at(0, 3), 0.0f);

    Channels dst2(1, 4, 5.0f);
    CopyStreamsAndClear(empty.list, dst2.list, 2); // shorter: zeroed, not silent
    EXPECT_EQ(dst2.at(0, 1), 0.0f);
    EXPECT_EQ(dst2.at(0, 2), 5.0f);
    EXPECT_FALSE(dst2.streams[0].IsSilent());

    // A silent full-length source silences the destination by flag.
    Channels src(1, 4, 0.0f), dst3(1, 4, 7.0f);
    src.streams[0].SetSilent(true);
    CopyStream(src.streams[0], dst3.streams[0], 4);
    EXPECT_TRUE(dst3.streams[0].IsSilent());

    // Strided source into contiguous destination, and an increment-0 destination.
    float inter[8] = {0, 10, 1, 11, 2, 12, 3, 13};
    CAudioStream right(inter, 4, 1, 2);
    Channels dst4(1, 4);
    CopyStream(right, dst4.streams[0], 4);
    EXPECT_EQ(dst4.at(0, 3), 13.0f);
    CEmptyStream scratch(4);
    CopyStream(right, scratch, 4);
    EXPECT_EQ(*scratch.GetConstSamples(), 10.0f);
}

// The stream functions read the library's own lists and streams directly: any other
// type, used through its interface, gives the same samples and silent flags.
TEST(DspStreams, ListAndStreamTypesGiveTheSameResults)
{
    class CForeignStream : public CAudioStream
    {
    public:
        using CAudioStream::CAudioStream;
    };
    class CForeignList : public IAudioStreams
    {
    public:
        explicit CForeignList(std::vector<CForeignStream>& s) : m_s(s) {}
        int32_t GetCount() const override { return int32_t(m_s.size()); }
        const IAudioStream* GetAt(int32_t i) const override { return &m_s[size_t(i)]; }
        IAudioStream* GetAt(int32_t i) override { return &m_s[size_t(i)]; }

    private:
        std::vector<CForeignStream>& m_s;
    };
    enum { kLibrary, kView, kForeign };
    std::vector<std::vector<float>> results[3];
    for (int kind = kLibrary; kind <= kForeign; ++kind) {
        std::vector<std::vector<float>> src {{1, -2, 3, -4}, {0, 0, 0, 0}};
        std::vector<std::vector<float>> dst(3, std::vector<float>(4, 5.0f));
        std::vector<CAudioStream> own;
        std::vector<CForeignStream> foreign;
        for (auto* set : {&src, &dst})
            for (auto& d : *set) {
                own.emplace_back(d.data(), 4);
                foreign.emplace_back(d.data(), 4);
            }
        own[1].SetSilentFlag(true);
        foreign[1].SetSilentFlag(true);
        CAudioStreams ownSrc(own.data(), 2), ownDst(own.data() + 2, 3);
        std::vector<CForeignStream> fSrc(foreign.begin(), foreign.begin() + 2), fDst(foreign.begin() + 2, foreign.end());
        CForeignList foreignSrc(fSrc), foreignDst(fDst);
        CStreamsView viewSrc, viewDst;
        viewSrc.SetSize(2, true);
        viewDst.SetSize(3, true);
        for (int c = 0; c < 3; ++c) {
            if (c < 2)
                viewSrc.Set(c, &ownSrc, c);
            viewDst.Set(c, &ownDst, c);
        }
        const IAudioStreams& from = kind == kLibrary ? ownSrc : kind == kView ? static_cast<IAudioStreams&>(viewSrc) : foreignSrc;
        IAudioStreams& to = kind == kLibrary ? ownDst : kind == kView ? static_cast<IAudioStreams&>(viewDst) : foreignDst;
        std::vector<float> flags;
        CopyStreams(from, to, 4); // channel 1 silences by flag, channel 2 takes the last source
        for (int c = 0; c < 3; ++c)
            flags.push_back(to.GetAt(c)->IsSilent() ? 1.0f : 0.0f);
        AddStreams(from, to, 4);
        CopyStreamsAndClear(from, to, 2);
        ClearStreamsSamples(to, 3);
        for (int c = 0; c < 3; ++c)
            flags.push_back(to.GetAt(c)->IsSilent() ? 1.0f : 0.0f);
        results[kind] = dst;
        results[kind].push_back(flags);
    }
    EXPECT_EQ(results[kView], results[kLibrary]);
    EXPECT_EQ(results[kForeign], results[kLibrary]);
    EXPECT_EQ(results[kLibrary][3], (std::vector<float> {0, 1, 1, 0, 0, 0}));
}

TEST(DspStreams, LinearCrossfadeWalk)
{
    Channels a(1, 4, 1.0f), b(1, 4, 3.0f), out(2, 4, 9.0f);
    float p = 0.0f;
    EXPECT_FALSE(CrossfadeStreams(a.list, b.list, out.list, 4, p, 0.25f));
    EXPECT_EQ(p, 1.0f);
    const float expected[4] = {1.0f, 1.5f, 2.0f, 2.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out.at(0, i), expected[i]);
        EXPECT_EQ(out.at(1, i), 0.0f); // beyond a and b: silence
    }
    // Backwards from 1: still running until it rests on 0.
    p = 1.0f;
    EXPECT_TRUE(CrossfadeStreams(a.list, b.list, out.list, 2, p, -0.25f));
    EXPECT_EQ(p, 0.5f);
    EXPECT_FALSE(CrossfadeStreams(a.list, b.list, out.list, 4, p, -0.25f));
    EXPECT_EQ(p, 0.0f);

    // Output channel beyond a's count fades in from silence.
    Channels a1(1, 2, 1.0f), b2(2, 2, 2.0f), out2(2, 2);
    p = 0.5f;
    CrossfadeStreams(a1.list, b2.list, out2.list, 1, p, 0.0f);
    EXPECT_EQ(out2.at(1, 0), 1.0f);

    // Channel limit.
    Channels out3(2, 2, 7.0f);
    p = 0.0f;
    CrossfadeStreams(a.list, b.list, out3.list, 2, p, 0.5f, 1);
    EXPECT_EQ(out3.at(1, 0), 7.0f);
}

TEST(DspStreams, QuadraticCrossfadeAndDenormalFlush)
{
    Channels a(1, 1, 1.0f), b(1, 1, 1.0f), out(1, 1);
    float p = 0.5f;
    CrossfadeStreamsQuadratic(a.list, b.list, out.list, 1, p, 0.0f);
    EXPECT_EQ(out.at(0, 0), 1.25f);

    const float denormal = 1e-40f;
    ASSERT_EQ(std::fpclassify(denormal), FP_SUBNORMAL);
    Channels da(1, 1, denormal), db(1, 1, denormal);
    p = 0.0f;
    out.at(0, 0) = 5.0f;
    CrossfadeStreams(da.list, db.list, out.list, 1, p, 0.0f);
    EXPECT_EQ(out.at(0, 0), 0.0f);
}

TEST(DspStreams, ClearAndBelowAndContentLength)
{
    Channels c(1, 4, 1.0f);
    ClearStreamSamples(c.streams[0], 2);
    EXPECT_FALSE(c.streams[0].IsSilent());
    EXPECT_EQ(c.at(0, 1), 0.0f);
    EXPECT_EQ(c.at(0, 2), 1.0f);
    ClearStreamSamples(c.streams[0], 4);
    EXPECT_TRUE(c.streams[0].IsSilent());
    EXPECT_EQ(c.at(0, 3), 0.0f);

    CEmptyStream e(4);
    *e.GetSamples() = 0.5f;
    EXPECT_FALSE(IsStreamBelow(e, 0.5f)); // equal is not below for increment 0
    Channels s(1, 3, 0.0f);
    s.at(0, 1) = -0.5f;
    EXPECT_TRUE(IsStreamBelow(s.streams[0], 0.5f)); // equal magnitude does not exceed
    EXPECT_FALSE(IsStreamBelow(s.streams[0], 0.4f));

    Channels l(2, 8, 0.0f);
    l.at(0, 0) = 1.0f;
    EXPECT_EQ(GetStreamsContentLength(l.list, 0.0f), 1);
    l.at(1, 5) = 0.1f;
    EXPECT_EQ(GetStreamsContentLength(l.list, 0.0f), 6);
    l.streams[0].SetSilent(true);
    l.streams[1].SetSilent(true);
    EXPECT_EQ(GetStreamsContentLength(l.list, 0.0f), 0);
    EXPECT_TRUE(AreStreamsBelow(l.list, 0.0f));
}

TEST(DspStreams, SanitizeAndCompare)
{
    Channels c(1, 6, 1.0f);
    c.at(0, 0) = std::numeric_limits<float>::quiet_NaN();
    c.at(0, 1) = std::numeric_limits<float>::infinity();
    c.at(0, 2) = -std::numeric_limits<float>::infinity();
    c.at(0, 3) = 1e-40f;
    c.at(0, 4) = -2.5f;
    SanitizeStreams(c.list);
    EXPECT_EQ(c.at(0, 0), 0.0f);
    EXPECT_EQ(c.at(0, 1), 0.0f);
    EXPECT_EQ(c.at(0, 2), 0.0f);
    EXPECT_EQ(c.at(0, 3), 0.0f);
    EXPECT_EQ(c.at(0, 4), -2.5f);

    Channels a(1, 4, 1.0f), b(1, 4, 1.0f), shorter(1, 3, 1.0f);
    EXPECT_TRUE(CompareStreams(a.streams[0], b.streams[0]));
    b.at(0, 3) = 2.0f;
    EXPECT_FALSE(CompareStreams(a.streams[0], b.streams[0]));
    EXPECT_TRUE(CompareStreams(a.streams[0], b.streams[0], 3));
    EXPECT_FALSE(CompareStreams(a.streams[0], shorter.streams[0], 4));
}

TEST(DspStreams, InterleavedDetection)
{
    std::vector<float> buf(128);
    CAudioStream s[2] = {CAudioStream(buf.data(), 64, 0, 2), CAudioStream(buf.data(), 64, 1, 2)};
    CAudioStreams list(s, 2);
    int64_t span = 0;
    EXPECT_EQ(GetInterleavedBuffer(list, &span), buf.data());
    EXPECT_EQ(span, 128);
    EXPECT_EQ(GetInterleavedChannelIndex(list, 1), 1);
    EXPECT_EQ(GetInterleavedChannelIndex(list, 2), -1);

    Channels sep(2, 8);
    EXPECT_EQ(GetInterleavedBuffer(sep.list), nullptr);
    EXPECT_EQ(GetInterleavedChannelIndex(sep.list, 0), -1);
}

TEST(DspStreams, StreamKindsAndValueVectors)
{
    CEmptyStreams empty(2, 16);
    EXPECT_TRUE(empty.GetAt(1)->IsSilent());
    *empty.GetAt(0)->GetSamples() = 1.0f;
    EXPECT_FALSE(empty.GetAt(1)->IsSilent());
    empty.GetAt(1)->SetSilent(true);
    EXPECT_TRUE(empty.GetAt(0)->IsSilent());

    CDynamicAudioStream d;
    d.Resize(8, false);
    d.SetSilent(true);
    EXPECT_EQ(d.GetConstSamples()[7], 0.0f);
    d.Resize(4, false);
    EXPECT_EQ(d.GetCapacity(), 8);
    d.Resize(4, true); // 4 is more than one step below 8
    EXPECT_EQ(d.GetCapacity(), 4);

    // An owning stream copies its buffer; a view shares it.
    CAudioStream owner(new float[4] {1, 2, 3, 4}, 4, 0, 1, true);
    CAudioStream copy(owner);
    EXPECT_NE(copy.GetConstSamples(), owner.GetConstSamples());
    EXPECT_EQ(copy.GetConstSamples()[3], 4.0f);
    owner.SetSilent(true);
    EXPECT_EQ(owner.GetConstSamples()[3], 0.0f);
    EXPECT_EQ(copy.GetConstSamples()[3], 4.0f);

    CParamsValues v(3);
    v.SetValue(-1, 5.0);
    v.SetValue(2, 7.0);
    EXPECT_EQ(v.GetValue(3), 0.0);
    EXPECT_EQ(v.GetValue(2), 7.0);
}

#include "audio/dsp/core/CDynamicStringsValues.h"
#include "audio/dsp/streams/CDynamicAudioStreams.h"

TEST(DspStreams, DynamicChannelListAndStrings)
{
    CDynamicAudioStreams list;
    ResizeDynamicStreams(list, 2, 16);
    ASSERT_EQ(list.GetCount(), 2);
    list.GetAt(1)->SetSilent(true);
    list.GetAt(0)->GetSamples()[3] = 2.0f;
    CDynamicAudioStreams copy(list);
    EXPECT_EQ(copy.GetAt(0)->GetConstSamples()[3], 2.0f);
    EXPECT_TRUE(copy.GetAt(1)->IsSilent());
    ResizeDynamicStreams(list, 3, 16);
    EXPECT_EQ(list.GetAt(0)->GetConstSamples()[3], 2.0f); // kept by the copying resize
    EXPECT_EQ(list.GetAt(2)->GetSamplesCount(), 16);

    CDynamicStringsValues strings(2);
    std::string text = "abc";
    strings.SetValue(1, text.c_str());
    text = "xyz";
    EXPECT_STREQ(strings.GetValue(1), "abc");
    EXPECT_STREQ(strings.GetValue(0), "");
    CDynamicStringsValues stringsCopy(strings);
    EXPECT_STREQ(stringsCopy.GetValue(1), "abc");
}

// The host's channels copied into a view of growable channels (how branches and chains
// fill their own channels) give what the same copy from a view of the host's gives:
// samples and silent flags, the last source spread, a strided source, a silent source
// at a shorter block, a destination entry of another type.
TEST(DspStreams, HostChannelsIntoOwnChannelsAsFromAView)
{
    struct CCase
    {
        const char* name;
        int n;
        bool silentSource;
        bool silentDestination;
        int stride;
    };
    const CCase cases[] = {
        {"playing", 4, false, false, 1},
        {"silent source", 4, true, false, 1},
        {"silent source, shorter block", 3, true, false, 1},
        {"silent destination", 4, false, true, 1},
        {"interleaved source", 4, false, false, 2},
    };
    for (const CCase& t : cases) {
        std::vector<float> results[2];
        for (int fromView = 0; fromView < 2; ++fromView) {
            std::vector<float> buffer {1, -2, 3, -4, 5, -6, 7, -8};
            CAudioStream sources[2] = {CAudioStream(buffer.data(), t.n, 0, t.stride),
                                       CAudioStream(buffer.data(), t.n, t.stride == 1 ? 4 : 1, t.stride)};
            sources[1].SetSilentFlag(t.silentSource);
            CAudioStreams host(sources, 2);
            CStreamsView hostView;
            hostView.SetSize(2, true);
            for (int c = 0; c < 2; ++c)
                hostView.Set(c, &host, c);
            std::vector<CDynamicAudioStream> own(3);
            for (CDynamicAudioStream& d : own) {
                d.Resize(4, false);
                std::fill(d.GetSamples(), d.GetSamples() + 4, 9.0f);
                d.SetSilent(t.silentDestination);
            }
            float plain[4] = {9, 9, 9, 9};
            CAudioStream other(plain, 4);
            CStreamsView to;
            to.SetSize(4, true);
            IAudioStream* entries[4] = {&own[0], &own[1], &other, &own[2]};
            for (int c = 0; c < 4; ++c)
                to.SetStream(c, entries[c]);
            CopyStreams(fromView ? static_cast<const IConstAudioStreams&>(hostView) : host, to, t.n);
            for (IAudioStream* s : entries) {
                results[fromView].push_back(s->IsSilent() ? 1.0f : 0.0f);
                results[fromView].insert(results[fromView].end(), s->GetConstSamples(), s->GetConstSamples() + 4);
            }
        }
        EXPECT_EQ(results[0], results[1]) << t.name;
        if (!t.silentSource) {
            EXPECT_EQ(results[0][1 + 5 * 3], results[0][1 + 5 * 1]) << t.name << ": the last source spread";
        }
    }
}
