#pragma once

#include "audio/plugin/gui/dialogs/CMIDICCSetting.h"

namespace Velk::Audio::Plugin {

// The core's setting of one input parameter: automation is on by default,
// and the range starts as the parameter's.
class CInputMIDICCSetting : public CMIDICCSetting
{
public:
    CInputMIDICCSetting(double min, double max)
        : CMIDICCSetting(true)
    {
        SetMin(min);
        SetMax(max);
    }
    ~CInputMIDICCSetting() override = default;
};

} // namespace Velk::Audio::Plugin
