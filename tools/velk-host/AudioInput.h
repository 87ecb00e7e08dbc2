#pragma once

#include <vector>

namespace VelkHost {

// Reads an audio file as separate channels through libsndfile (when the host
// was built with it); without a path, one second of a 440 Hz stereo test tone
// at 48 kHz. Errors are reported on stderr under the command's name.
bool ReadAudioInput(const char* command, const char* path, int maxChannels,
                    std::vector<std::vector<float>>& channels, double& rate);

} // namespace VelkHost
