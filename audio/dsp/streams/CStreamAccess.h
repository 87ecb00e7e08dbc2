#pragma once

#include "audio/dsp/streams/CAudioStream.h"
#include "audio/dsp/streams/CDynamicAudioStream.h"
#include "audio/dsp/streams/CEmptyStream.h"

#include <typeinfo>

namespace Velk::Audio::DSP {

// One channel seen through its own type when it is one of the library's streams
// (a buffer view, a growable channel, an empty stream), so that the per-block stream
// calls are direct; any other stream is used through its interface. Each call does
// what the interface's call does.
class CStreamAccess
{
public:
    explicit CStreamAccess(const IAudioStream& stream)
        : m_stream(const_cast<IAudioStream*>(&stream))
    {
        // The type record tells the stream's own type without a call; an address that
        // differs for the same type only loses the direct path.
        const std::type_info& type = typeid(stream);
        void* self = const_cast<void*>(dynamic_cast<const void*>(&stream));
        if (&type == &typeid(CAudioStream))
            m_buffer = static_cast<CAudioStream*>(self);
        else if (&type == &typeid(CDynamicAudioStream))
            m_dynamic = static_cast<CDynamicAudioStream*>(self);
        else if (&type == &typeid(CEmptyStream))
            m_empty = static_cast<CEmptyStream*>(self);
    }

    const IAudioStream* Stream() const { return m_stream; }

    // What a reader asks of a channel, read with one test of its type.
    struct CFields
    {
        const float* samples;
        int count;
        int increment;
        bool silent;
    };
    CFields Fields() const
    {
        if (m_dynamic)
            return {m_dynamic->CDynamicAudioStream::GetConstSamples(),
                    m_dynamic->CDynamicAudioStream::GetSamplesCount(), 1, m_dynamic->CDynamicAudioStream::IsSilent()};
        if (m_buffer)
            return {m_buffer->CAudioStream::GetConstSamples(), m_buffer->CAudioStream::GetSamplesCount(),
                    m_buffer->CAudioStream::GetIncrement(), m_buffer->CAudioStream::IsSilent()};
        if (m_empty)
            return {m_empty->CEmptyStream::GetConstSamples(), m_empty->CEmptyStream::GetSamplesCount(), 0,
                    m_empty->CEmptyStream::IsSilent()};
        return {m_stream->GetConstSamples(), m_stream->GetSamplesCount(), m_stream->GetIncrement(),
                m_stream->IsSilent()};
    }

    float* GetSamples() const
    {
        if (m_buffer)
            return m_buffer->CAudioStream::GetSamples();
        if (m_dynamic)
            return m_dynamic->CDynamicAudioStream::GetSamples();
        if (m_empty)
            return m_empty->CEmptyStream::GetSamples();
        return m_stream->GetSamples();
    }
    const float* GetConstSamples() const
    {
        if (m_buffer)
            return m_buffer->CAudioStream::GetConstSamples();
        if (m_dynamic)
            return m_dynamic->CDynamicAudioStream::GetConstSamples();
        if (m_empty)
            return m_empty->CEmptyStream::GetConstSamples();
        return m_stream->GetConstSamples();
    }
    int GetSamplesCount() const
    {
        if (m_buffer)
            return m_buffer->CAudioStream::GetSamplesCount();
        if (m_dynamic)
            return m_dynamic->CDynamicAudioStream::GetSamplesCount();
        if (m_empty)
            return m_empty->CEmptyStream::GetSamplesCount();
        return m_stream->GetSamplesCount();
    }
    int GetIncrement() const
    {
        if (m_buffer)
            return m_buffer->CAudioStream::GetIncrement();
        if (m_dynamic)
            return 1;
        if (m_empty)
            return 0;
        return m_stream->GetIncrement();
    }
    bool IsSilent() const
    {
        if (m_buffer)
            return m_buffer->CAudioStream::IsSilent();
        if (m_dynamic)
            return m_dynamic->CDynamicAudioStream::IsSilent();
        if (m_empty)
            return m_empty->CEmptyStream::IsSilent();
        return m_stream->IsSilent();
    }
    void SetSilent(bool silent) const
    {
        if (m_buffer)
            m_buffer->CAudioStream::SetSilent(silent);
        else if (m_dynamic)
            m_dynamic->CDynamicAudioStream::SetSilent(silent);
        else if (m_empty)
            m_empty->CEmptyStream::SetSilent(silent);
        else
            m_stream->SetSilent(silent);
    }

private:
    IAudioStream* m_stream;
    CAudioStream* m_buffer = nullptr;
    CDynamicAudioStream* m_dynamic = nullptr;
    CEmptyStream* m_empty = nullptr;
};

} // namespace Velk::Audio::DSP
