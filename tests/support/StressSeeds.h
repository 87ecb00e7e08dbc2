#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace VelkTest {

// The seeds one run of a randomized test takes. `VELK_HOST_STRESS_SEED`
// replays seeds (one, or a comma list); otherwise `VELK_HOST_STRESS_RUNS`
// new ones (one when unset, as CI runs it). Each seed is printed before it
// runs, so that a run that stops names the seed that stopped it.
inline std::vector<unsigned> StressSeeds()
{
    std::vector<unsigned> seeds;
    if (const char* fixed = std::getenv("VELK_HOST_STRESS_SEED")) {
        const std::string list = fixed;
        size_t at = 0;
        while (at < list.size()) {
            const size_t end = list.find(',', at);
            const std::string one = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
            if (!one.empty())
                seeds.push_back(unsigned(std::strtoul(one.c_str(), nullptr, 10)));
            if (end == std::string::npos)
                break;
            at = end + 1;
        }
        if (!seeds.empty())
            return seeds;
    }
    int runs = 1;
    if (const char* count = std::getenv("VELK_HOST_STRESS_RUNS"))
        runs = std::max(1, std::atoi(count));
    std::random_device fresh;
    for (int i = 0; i < runs; ++i)
        seeds.push_back(unsigned(fresh()));
    return seeds;
}

} // namespace VelkTest
