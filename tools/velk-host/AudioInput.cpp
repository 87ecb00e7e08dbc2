#include "AudioInput.h"

#if defined(VELK_HOST_HAS_SNDFILE)
#include <sndfile.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace VelkHost {

bool ReadAudioInput(const char* command, const char* path, int maxChannels,
                    std::vector<std::vector<float>>& channels, double& rate)
{
    if (!path) {
        rate = 48000.0;
        channels.assign(2, std::vector<float>(48000));
        for (int i = 0; i < 48000; ++i)
            channels[0][size_t(i)] = channels[1][size_t(i)] = 0.5f * float(std::sin(2.0 * M_PI * 440.0 * i / 48000.0));
        return true;
    }
#if defined(VELK_HOST_HAS_SNDFILE)
    SF_INFO info = {};
    SNDFILE* file = sf_open(path, SFM_READ, &info);
    if (!file) {
        std::fprintf(stderr, "velk-host %s: cannot read '%s': %s\n", command, path, sf_strerror(nullptr));
        return false;
    }
    // Bounded so that a hostile header cannot make us allocate without limit.
    if (info.channels < 1 || info.channels > maxChannels || info.frames < 0 || info.frames > (int64_t(1) << 28) ||
        info.samplerate < 1000 || info.samplerate > 768000) {
        sf_close(file);
        std::fprintf(stderr, "velk-host %s: unsupported file '%s'\n", command, path);
        return false;
    }
    std::vector<float> raw(size_t(info.frames) * size_t(info.channels));
    const sf_count_t got = std::max<sf_count_t>(sf_readf_float(file, raw.data(), info.frames), 0);
    sf_close(file);
    channels.assign(size_t(info.channels), std::vector<float>(size_t(got)));
    for (sf_count_t i = 0; i < got; ++i)
        for (int c = 0; c < info.channels; ++c)
            channels[size_t(c)][size_t(i)] = raw[size_t(i * info.channels + c)];
    rate = info.samplerate;
    return true;
#else
    (void)maxChannels;
    std::fprintf(stderr, "velk-host %s: reading '%s' needs libsndfile (built without it)\n", command, path);
    return false;
#endif
}

} // namespace VelkHost
