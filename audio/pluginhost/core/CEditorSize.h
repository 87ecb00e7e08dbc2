#pragma once

#include "core/events/CEventProvider.h"
#include "core/geometry/C2DSize.h"

#include <cstdint>

namespace Velk::Audio::PluginHost {

// The size of a hosted plug-in's editor: listeners hear of every change.
class CEditorSize
{
public:
    void Get(Velk::Core::C2DSize& size) const
    {
        size.width = m_width;
        size.height = m_height;
    }
    // True (and the listeners told) when the size changed.
    bool Update(int32_t width, int32_t height)
    {
        if (width == m_width && height == m_height)
            return false;
        m_width = width;
        m_height = height;
        m_changed.Notify();
        return true;
    }
    bool Differs(int32_t width, int32_t height) const { return width != m_width || height != m_height; }
    Velk::Core::IEventProvider& GetEvents() const { return m_changed; }

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    mutable Velk::Core::CEventProvider m_changed;
};

} // namespace Velk::Audio::PluginHost
