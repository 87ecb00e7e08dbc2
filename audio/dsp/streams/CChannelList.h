#pragma once

#include "audio/dsp/streams/CAudioStreams.h"
#include "audio/dsp/streams/CStreamsView.h"

#include <typeinfo>

namespace Velk::Audio::DSP {

// A list's channels read without a virtual call per channel when the list is one
// of the library's own (a view, a host buffer list), through its interface otherwise.
// TList is IConstAudioStreams or IAudioStreams: the latter asks other lists for
// their writable channels.
template <class TList>
class TChannelList
{
public:
    explicit TChannelList(TList& list)
        : m_list(list)
    {
        // Told from the type record without a call; an address that differs for the
        // same type only loses the direct path.
        const std::type_info& type = typeid(list);
        if (&type == &typeid(CStreamsView)) {
            m_view = static_cast<const CStreamsView*>(dynamic_cast<const void*>(&list));
            m_count = m_view->GetCount();
        } else if (&type == &typeid(CAudioStreams)) {
            m_host = static_cast<const CAudioStreams*>(dynamic_cast<const void*>(&list));
            m_count = m_host->GetCount();
        } else {
            m_count = list.GetCount();
        }
    }

    int32_t Count() const { return m_count; }
    IAudioStream* At(int32_t i) const
    {
        if (m_view)
            return m_view->GetStreams()[i];
        if (m_host)
            return &m_host->GetStreams()[i];
        return const_cast<IAudioStream*>(m_list.GetAt(i));
    }

private:
    TList& m_list;
    const CStreamsView* m_view = nullptr;
    const CAudioStreams* m_host = nullptr;
    int32_t m_count = 0;
};

using CConstChannelList = TChannelList<const IConstAudioStreams>;
using CChannelList = TChannelList<IAudioStreams>;

} // namespace Velk::Audio::DSP
