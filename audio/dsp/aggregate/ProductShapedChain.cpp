#include "audio/dsp/aggregate/ProductShapedChain.h"

#include "audio/dsp/filters/CGain.h"
#include "audio/dsp/filters/CLevel.h"
#include "audio/dsp/filters/CMIDIActivityMeter.h"
#include "audio/dsp/filters/CPeakMeter.h"

namespace Velk::Audio::DSP {

CProductShapedStages BuildProductShapedChain(CFilterChain& top, int channels)
{
    using namespace Filters;
    CGainSettings settings;
    settings.channels = channels;
    CPeakMeter* meters[3] = {};
    int made = 0;
    auto meter = [channels, &meters, &made] {
        return meters[made++] = new CPeakMeter(channels, -60.0, 0.0, 0.0, true, true);
    };

    CProductShapedStages stages;
    stages.parallel = new CFilterParallelizer(2);
    stages.parallel->AddFilter(new CLevel(channels), true);
    stages.parallel->ExportParams("Thru ", nullptr, nullptr);

    CFilterChain* sendReceive = stages.sendReceive = new CFilterChain(8);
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
    stages.parallel->AddFilter(sendReceive, true);
    stages.parallel->ExportAll(nullptr, nullptr);

    top.AddFilter(stages.parallel, true);
    top.ExportAll(nullptr, nullptr);
    top.AddFilter(new CGain(settings), true);
    top.ExportParams("Out ", nullptr, nullptr);
    top.AddFilter(meter(), true);
    top.ExportPrivateOutputParams("Out ", nullptr);
    // The three meters' recursions run side by side once the last of them has its block.
    CPeakMeter::MeasureTogether(meters, made);
    return stages;
}

} // namespace Velk::Audio::DSP
