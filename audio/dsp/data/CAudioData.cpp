#include "audio/dsp/data/CAudioData.h"

#include "audio/dsp/data/WavWriter.h"
#include "audio/dsp/streams/StreamFunctions.h"
#include "core/containers/CCharString.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace Velk::Audio {

using DSP::CAudioStream;

namespace {

void ChannelKey(Velk::Core::CCharString& key, int channel, const char* suffix)
{
    key.Format("audioChannel%d%s", channel, suffix);
}

// Floats from a stream's first sample to its last one, or -1 beyond the limits.
int64_t NeededFloats(int64_t samples, int64_t increment, int64_t offset)
{
    if (samples <= 0)
        return offset;
    return offset + (samples - 1) * increment + 1;
}

// Floats a separate channel stores: samples × increment, and the one value
// that an increment-0 channel repeats.
int64_t StoredFloats(int64_t samples, int64_t increment)
{
    return increment == 0 && samples > 0 ? 1 : samples * increment;
}

struct CChannelHeader
{
    bool silent = false;
    int32_t increment = 1;
    int32_t offset = 0;
};

} // namespace

void CAudioData::SetChannelsCount(int32_t count)
{
    count = std::max(count, 0);
    if (count == m_count)
        return;
    std::unique_ptr<CAudioStream[]> fresh(count > 0 ? new CAudioStream[size_t(count)] : nullptr);
    for (int32_t c = 0; c < std::min(count, m_count); ++c) {
        CAudioStream& from = m_streams[size_t(c)];
        CAudioStream& to = fresh[size_t(c)];
        to.SetBuffer(from.GetBuffer(), from.IsOwned());
        to.SetOffset(from.GetOffset());
        to.SetSamplesCount(from.GetSamplesCount());
        to.SetIncrement(from.GetIncrement());
        to.SetSilentFlag(from.IsSilent());
        from.SetOwned(false);
    }
    m_streams = std::move(fresh);
    m_count = count;
    m_view.Set(m_streams.get(), m_count, false);
}

void CAudioData::AllocateSeparate(int32_t channels, int32_t samples)
{
    SetChannelsCount(0);
    SetChannelsCount(channels);
    m_samplesCount = std::max(samples, 0);
    for (int32_t c = 0; c < m_count; ++c) {
        CAudioStream& s = m_streams[size_t(c)];
        s.SetBuffer(new float[size_t(std::max(samples, 1))](), true);
        s.SetSamplesCount(int(m_samplesCount));
        s.SetIncrement(1);
    }
}

void CAudioData::AllocateInterleaved(int32_t channels, int32_t samples)
{
    SetChannelsCount(0);
    SetChannelsCount(channels);
    m_samplesCount = std::max(samples, 0);
    if (m_count == 0)
        return;
    float* buffer = new float[size_t(std::max<int64_t>(int64_t(m_count) * m_samplesCount, 1))]();
    for (int32_t c = 0; c < m_count; ++c) {
        CAudioStream& s = m_streams[size_t(c)];
        s.SetBuffer(buffer, c == 0);
        s.SetOffset(c);
        s.SetSamplesCount(int(m_samplesCount));
        s.SetIncrement(m_count);
    }
}

bool CAudioData::SerializeTo(Velk::Serialization::IWriteDataStream& stream, const DSP::IAudioData& block)
{
    const DSP::IConstAudioStreams& streams = block.GetStreams();
    const int channels = streams.GetCount();
    const int64_t samples = block.GetSamplesCount();
    const double rate = block.GetSampleRate();
    bool ok = true;
    ok &= stream.WriteInt("channelsCount", channels);
    ok &= stream.WriteInt64("samplesCount", samples);
    ok &= stream.WriteDouble("sampleRate", rate);

    int64_t span = 0;
    const float* start = DSP::GetInterleavedBuffer(streams, &span);
    const bool interleaved = start != nullptr;
    ok &= stream.WriteBool("interleaved", interleaved);
    if (interleaved) {
        bool silent = true;
        for (int c = 0; c < channels; ++c)
            silent = silent && streams.GetAt(c)->IsSilent();
        ok &= stream.WriteBool("silent", silent);
        if (silent)
            ok &= stream.WriteInt64("interleavedDataLength", span);
        else if (span * 4 <= int64_t(std::numeric_limits<unsigned>::max()))
            ok &= stream.WriteBytes("samples", start, unsigned(span * 4));
        else
            ok = false;
    }

    Velk::Core::CCharString key;
    std::vector<float> strided;
    for (int c = 0; c < channels; ++c) {
        const DSP::IAudioStream& s = *streams.GetAt(c);
        ChannelKey(key, c, "Silent");
        ok &= stream.WriteBool(key, s.IsSilent());
        ChannelKey(key, c, "Increment");
        ok &= stream.WriteInt(key, s.GetIncrement());
        if (interleaved) {
            ChannelKey(key, c, "Offset");
            ok &= stream.WriteInt(key, DSP::GetInterleavedChannelIndex(streams, c));
        } else if (!s.IsSilent()) {
            ChannelKey(key, c, "Samples");
            const int64_t n = s.GetSamplesCount();
            const int64_t inc = s.GetIncrement();
            const int64_t floats = StoredFloats(n, inc);
            const float* p = s.GetConstSamples();
            if (floats < 0 || floats * 4 > int64_t(std::numeric_limits<unsigned>::max()) || (!p && floats > 0)) {
                ok = false;
                continue;
            }
            if (inc <= 1 || floats == 0) {
                ok &= stream.WriteBytes(key, p, unsigned(floats * 4));
            } else {
                // The strided samples end (inc - 1) floats before n × inc: copy
                // them instead of reading past the last one.
                strided.assign(size_t(floats), 0.0f);
                for (int64_t i = 0; i < n; ++i)
                    strided[size_t(i * inc)] = p[i * inc];
                ok &= stream.WriteBytes(key, strided.data(), unsigned(floats * 4));
            }
        }
    }
    return ok;
}

CAudioData* CAudioData::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    std::unique_ptr<CAudioData> block(new CAudioData);
    int channels = 0;
    int64_t samples = 0;
    double rate = 0.0;
    if (!stream.ReadInt("channelsCount", channels) | !stream.ReadInt64("samplesCount", samples) |
        !stream.ReadDouble("sampleRate", rate))
        return nullptr;
    if (channels < 0 || channels > kMaxChannels || samples < 0 || samples > std::numeric_limits<int32_t>::max() ||
        !std::isfinite(rate) || rate < 0.0)
        return nullptr;
    block->m_sampleRate = rate;
    block->m_samplesCount = samples;
    block->SetChannelsCount(channels);
    if (channels == 0 || samples == 0)
        return block.release();

    bool interleaved = false;
    if (!stream.ReadBool("interleaved", interleaved))
        return nullptr;

    // Every channel's header first, so that sizes are checked before anything is allocated.
    std::vector<CChannelHeader> headers(static_cast<size_t>(channels));
    Velk::Core::CCharString key;
    for (int c = 0; c < channels; ++c) {
        CChannelHeader& h = headers[size_t(c)];
        ChannelKey(key, c, "Silent");
        stream.ReadBool(key, h.silent);
        ChannelKey(key, c, "Increment");
        if (!stream.ReadInt(key, h.increment) || h.increment < 0 || h.increment > kMaxIncrement)
            return nullptr;
        if (interleaved) {
            ChannelKey(key, c, "Offset");
            if (!stream.ReadInt(key, h.offset) || h.offset < 0 || h.offset > kMaxIncrement)
                return nullptr;
        }
    }

    if (interleaved) {
        bool silent = false;
        stream.ReadBool("silent", silent);
        int64_t length = 0;
        if (silent) {
            if (!stream.ReadInt64("interleavedDataLength", length))
                return nullptr;
        } else {
            unsigned bytes = 0;
            if (!stream.ReadBytesInto("samples", nullptr, &bytes))
                return nullptr;
            length = int64_t(bytes / 4);
        }
        if (length < 1 || length > kMaxFloats)
            return nullptr;
        for (const auto& h : headers)
            if (NeededFloats(samples, h.increment, h.offset) > length)
                return nullptr;
        // Room for every byte the peer sent (a length that is not a multiple of 4 included).
        float* buffer = new float[size_t(length) + 1]();
        block->m_streams[0].SetBuffer(buffer, true);
        if (!silent) {
            unsigned bytes = unsigned((length + 1) * 4);
            if (!stream.ReadBytesInto("samples", buffer, &bytes) || int64_t(bytes / 4) != length)
                return nullptr;
        }
        for (int c = 0; c < channels; ++c) {
            CAudioStream& s = block->m_streams[size_t(c)];
            if (c > 0)
                s.SetBuffer(buffer, false);
            s.SetSamplesCount(int(samples));
            s.SetIncrement(headers[size_t(c)].increment);
            s.SetOffset(headers[size_t(c)].offset);
            s.SetSilentFlag(headers[size_t(c)].silent);
        }
        return block.release();
    }

    // The whole block within one buffer's limit: silent channels cost memory
    // without costing the peer any bytes.
    int64_t total = 0;
    for (const auto& h : headers) {
        total += std::max<int64_t>(samples * h.increment, 1);
        if (total > kMaxFloats)
            return nullptr;
    }
    for (int c = 0; c < channels; ++c) {
        const CChannelHeader& h = headers[size_t(c)];
        CAudioStream& s = block->m_streams[size_t(c)];
        s.SetSamplesCount(int(samples));
        s.SetIncrement(h.increment);
        s.SetSilentFlag(h.silent);
        const int64_t floats = StoredFloats(samples, h.increment);
        if (floats > kMaxFloats)
            return nullptr;
        if (!h.silent) {
            ChannelKey(key, c, "Samples");
            unsigned bytes = 0;
            if (!stream.ReadBytesInto(key, nullptr, &bytes))
                return nullptr;
            // Blocks written before increment-0 channels kept their value carry
            // no bytes for them: they read as 0.0, as they always did.
            const bool valueless = h.increment == 0 && bytes == 0;
            if (int64_t(bytes) != floats * 4 && !valueless)
                return nullptr;
            s.SetBuffer(new float[size_t(floats)](), true);
            if (!valueless && (!stream.ReadBytesInto(key, s.GetBuffer(), &bytes) || int64_t(bytes) != floats * 4))
                return nullptr;
        } else {
            // An increment-0 stream still holds its one value.
            s.SetBuffer(new float[size_t(std::max<int64_t>(floats, 1))], true);
            s.ClearSamples();
        }
    }
    return block.release();
}

bool CAudioData::SaveToWAVFile(const char* path, const DSP::IAudioData& block)
{
    const DSP::IConstAudioStreams& streams = block.GetStreams();
    const int channels = streams.GetCount();
    const int64_t samples = block.GetSamplesCount();
    const double rate = block.GetSampleRate();
    if (!std::isfinite(rate) || rate < 0.0 || rate > double(std::numeric_limits<uint32_t>::max()))
        return false;
    Wav::SFormat format;
    format.container = Wav::kContainerRIFF;
    format.format = 3;
    format.channels = uint32_t(std::max(channels, 0));
    format.sampleRate = uint32_t(rate);
    format.bitsPerSample = 32;
    Wav::CWriter writer;
    if (!Wav::InitFileWrite(&writer, path, format, 0, false, nullptr))
        return false;
    bool result = false;
    const int64_t total = samples * channels;
    if (samples > 0 && samples <= std::numeric_limits<int32_t>::max() && total * 4 <= 0xFFFFFFFFll) {
        std::vector<float> frames(size_t(total), 0.0f);
        std::unique_ptr<CAudioStream[]> views(new CAudioStream[size_t(channels)]);
        for (int c = 0; c < channels; ++c) {
            views[size_t(c)].SetBuffer(frames.data(), false);
            views[size_t(c)].SetOffset(c);
            views[size_t(c)].SetSamplesCount(int(samples));
            views[size_t(c)].SetIncrement(channels);
        }
        DSP::CAudioStreams temporary(views.get(), channels, false);
        DSP::CopyStreams(streams, temporary, int(samples));
        result = Wav::WritePCMFrames(&writer, uint64_t(samples), frames.data()) == uint64_t(samples);
    }
    if (Wav::Uninit(&writer) != Wav::kSuccess)
        result = false;
    return result;
}

bool CAudioDataSerializer::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    return m_block ? CAudioData::SerializeTo(stream, *m_block) : false;
}

bool CAudioDataSerializer::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    delete m_block;
    m_block = CAudioData::DeSerializeFrom(stream);
    return true;
}

} // namespace Velk::Audio
