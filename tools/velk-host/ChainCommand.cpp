// velk-host chain: runs audio through the product-shaped filter chain (a
// parallel stage of a "Thru " level beside a send/receive chain, then an
// output gain and meter) behind a bypass manager, driven like the plug-in
// core drives it, and writes the result as a float WAV file.
#include "Commands.h"
#include "AudioInput.h"

#include "DrivenFilter.h"

#include "audio/dsp/aggregate/ProductShapedChain.h"
#include "audio/dsp/bypass/CFilterBypassManager.h"
#include "audio/dsp/data/CAudioData.h"
#include "audio/dsp/streams/CAudioStreams.h"
#include "audio/dsp/streams/StreamFunctions.h"


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Velk::Audio;
using namespace Velk::Audio::DSP;

namespace {

constexpr int kBlock = 512;
constexpr int kMaxChannels = 8;

int FindParam(const IFilter& filter, const char* name)
{
    for (int i = 0; i < filter.GetParams().GetCount(); ++i)
        if (std::strcmp(filter.GetParams().GetAt(i)->GetName(), name) == 0)
            return i;
    return -1;
}

} // namespace

namespace VelkHost {

int RunChain(int argc, char** argv)
{
    if (argc < 1) {
        std::fprintf(stderr,
                     "usage: velk-host chain <output.wav> [input audio file] [send gain dB] [bypass from second]\n");
        return 2;
    }
    const char* outputPath = argv[0];
    std::vector<std::vector<float>> input;
    double rate = 0.0;
    if (!ReadAudioInput("chain", argc > 1 && std::strcmp(argv[1], "-") != 0 ? argv[1] : nullptr, kMaxChannels, input, rate))
        return 1;
    const double sendDb = argc > 2 ? std::atof(argv[2]) : 0.0;
    const double bypassFrom = argc > 3 ? std::atof(argv[3]) : -1.0;
    const int channels = int(input.size());
    const int total = int(input[0].size());

    CFilterChain chain(5);
    BuildProductShapedChain(chain, channels);
    CDrivenFilter driven(chain, rate, kBlock);
    driven.pair.GetPendingSet().SetParam(FindParam(chain, "Send Gain"), sendDb);
    CFilterBypassManager bypass;
    bypass.SetFadeTime(10.0);
    bypass.Init(&chain, rate, kBlock);

    CAudioData output;
    output.SetSampleRate(rate);
    output.AllocateSeparate(channels, total);
    std::vector<CAudioStream> inViews(static_cast<size_t>(channels)), outViews(static_cast<size_t>(channels));
    CAudioStreams in(inViews.data(), channels), out(outViews.data(), channels);
    bool bypassed = false;
    for (int start = 0; start < total; start += kBlock) {
        const int n = std::min(kBlock, total - start);
        for (int c = 0; c < channels; ++c) {
            inViews[size_t(c)] = CAudioStream(input[size_t(c)].data() + start, n);
            outViews[size_t(c)] = CAudioStream(output.GetStream(c).GetBuffer() + start, n);
        }
        if (!bypassed && bypassFrom >= 0.0 && start >= bypassFrom * rate) {
            bypass.SetBypass(true);
            bypassed = true;
        }
        const CProcessBlock block = driven.BeginBlock(&in, &out, n);
        if (AreStreamsBelow(in, 1e-10f))
            bypass.ProcessSilentBlock(block);
        else
            bypass.Process(block);
        driven.EndBlock();
        chain.ReleaseDeferredItems();
    }
    chain.UpdateOutputParams();
    std::printf("chain: %d channels, %d frames at %.0f Hz, send %+.2f dB%s\n", channels, total, rate, sendDb,
                bypassed ? ", bypassed at the end" : "");
    const auto& names = chain.GetPrivateOutputParams();
    const auto& values = chain.GetPrivateOutputParamsValues();
    for (int i = 0; i < names.GetCount(); ++i)
        if (std::strncmp(names.GetAt(i)->GetName(), "Out ", 4) == 0)
            std::printf("  %s: %+.2f\n", names.GetAt(i)->GetName(), values.GetValue(i));
    return SaveOutput("chain", outputPath, output, channels);
}

} // namespace VelkHost
