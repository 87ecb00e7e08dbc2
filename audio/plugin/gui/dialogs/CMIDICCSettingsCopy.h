#pragma once

// A working copy of a list of MIDI control settings, seen as the list
// interface the settings pages edit. Sized once, before the pages see it.
#include "audio/plugin/gui/dialogs/CMIDICCSetting.h"
#include "core/containers/IVector.h"

#include <vector>

namespace Velk::Audio::Plugin {

class CMIDICCSettingsCopy : public Velk::Containers::IVector<IMIDICCSetting>
{
public:
    int32_t GetCount() const override { return int32_t(items.size()); }
    const IMIDICCSetting* GetAt(int32_t index) const override { return &items[size_t(index)]; }
    IMIDICCSetting* GetAt(int32_t index) override { return &items[size_t(index)]; }

    std::vector<CMIDICCSetting> items;
};

} // namespace Velk::Audio::Plugin
