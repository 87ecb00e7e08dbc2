#pragma once

#include "audio/dsp/aggregate/CFilterChain.h"
#include "audio/dsp/aggregate/CFilterParallelizer.h"
#include "audio/dsp/filters/CGain.h"
#include "audio/dsp/filters/CLevel.h"
#include "audio/dsp/filters/CMIDIActivityMeter.h"
#include "audio/dsp/filters/CPeakMeter.h"

namespace DspChainTest {

// The product's shape: a parallel stage of a pass-through level ("Thru ")
// beside a send/receive chain, then an output gain and a meter.
struct CProductChain
{
    Velk::Audio::DSP::CFilterChain top {5};
    Velk::Audio::DSP::CFilterParallelizer* parallel = nullptr;
    Velk::Audio::DSP::CFilterChain* sendReceive = nullptr;

    explicit CProductChain(int channels)
    {
        using namespace Velk::Audio::DSP::Filters;
        CGainSettings settings;
        settings.channels = channels;
        auto meter = [channels] { return new CPeakMeter(channels, -60.0, 0.0, 0.0, true, true); };

        parallel = new Velk::Audio::DSP::CFilterParallelizer(2);
        parallel->AddFilter(new CLevel(channels), true);
        parallel->ExportParams("Thru ", nullptr, nullptr);

        sendReceive = new Velk::Audio::DSP::CFilterChain(8);
        sendReceive->AddFilter(new CGain(settings), true);
        sendReceive->ExportParams("Send ", nullptr, nullptr);
        sendReceive->AddFilter(meter(), true);
        sendReceive->ExportPrivateOutputParams("Send ", nullptr);
        sendReceive->AddFilter(new CMIDIActivityMeter(), true);
        sendReceive->ExportPrivateOutputParams(nullptr, nullptr);
        sendReceive->AddFilter(new CGain(settings), true);
        sendReceive->ExportParams("Rcv ", nullptr, nullptr);
        sendReceive->AddFilter(meter(), true);
        sendReceive->ExportPrivateOutputParams("Rcv ", nullptr);
        sendReceive->AddFilter(new CLevel(channels), true);
        sendReceive->ExportParams("Rcv ", nullptr, nullptr);
        parallel->AddFilter(sendReceive, true);
        parallel->ExportAll(nullptr, nullptr);

        top.AddFilter(parallel, true);
        top.ExportAll(nullptr, nullptr);
        top.AddFilter(new CGain(settings), true);
        top.ExportParams("Out ", nullptr, nullptr);
        top.AddFilter(meter(), true);
        top.ExportPrivateOutputParams("Out ", nullptr);
    }

    // Index of a published parameter by name, or -1.
    int FindParam(const char* name) const
    {
        for (int i = 0; i < top.GetParams().GetCount(); ++i)
            if (std::string(top.GetParams().GetAt(i)->GetName()) == name)
                return i;
        return -1;
    }
};

} // namespace DspChainTest
