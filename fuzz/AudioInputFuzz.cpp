// velk-host's audio reader (what gain, chain and plugin read) on any bytes,
// three ways: the file by name, the file as standard input, and the bytes
// through a pipe as standard input. The input is the file. The same bytes
// give the same answer every way: the same failure (the input named as it was
// given) or the same channels, rate, frames, samples and truncation; a file's
// length, known before it is read, is what is read unless it is truncated.

#include "fuzz/FuzzSupport.h"
#include "tools/velk-host/AudioIO.h"
#include "tools/velk-host/CommandLine.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

struct SReading
{
    std::string failure;
    int channels = 0;
    double rate = 0.0;
    int64_t frames = 0;
    int64_t known = -1;
    uint64_t hash = 1469598103934665603ull;
    std::string shortfall;

    bool operator==(const SReading& other) const
    {
        return failure == other.failure && channels == other.channels && rate == other.rate &&
               frames == other.frames && hash == other.hash && shortfall == other.shortfall;
    }
};

// Reads the whole input; a failure's text with `name` as the input's name.
SReading Read(const std::string& path, const std::string& name)
{
    SReading reading;
    try {
        VelkHost::CAudioSource source(path);
        reading.channels = source.GetChannels();
        reading.rate = source.GetSampleRate();
        reading.known = source.GetFrames();
        std::vector<float> block(size_t(512) * size_t(reading.channels));
        for (;;) {
            const int n = source.Read(block.data(), 512);
            if (n <= 0)
                break;
            reading.frames += n;
            for (size_t i = 0; i < size_t(n) * size_t(reading.channels); ++i) {
                uint32_t bits;
                std::memcpy(&bits, &block[i], 4);
                reading.hash = (reading.hash ^ bits) * 1099511628211ull;
            }
        }
        reading.shortfall = source.GetShortfall();
    } catch (const VelkHost::CFailure& failure) {
        reading.failure = failure.what();
        const std::string given = path == "-" ? "standard input" : "'" + path + "'";
        for (size_t at; (at = reading.failure.find(given)) != std::string::npos;)
            reading.failure.replace(at, given.size(), name);
        FUZZ_CHECK(reading.failure.find(name) != std::string::npos);
    }
    return reading;
}

// Reads standard input with `descriptor` in its place.
SReading ReadAsStandardInput(int descriptor)
{
    const int saved = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    FUZZ_CHECK(saved >= 0 && dup2(descriptor, STDIN_FILENO) == STDIN_FILENO);
    close(descriptor);
    SReading reading = Read("-", "INPUT");
    dup2(saved, STDIN_FILENO);
    close(saved);
    return reading;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A reader that stops early leaves the pipe's writer a broken pipe.
    std::signal(SIGPIPE, SIG_IGN);
    const int memory = memfd_create("velk-fuzz-audio", 0);
    FUZZ_CHECK(memory >= 0);
    for (size_t done = 0; done < size;) {
        const ssize_t n = write(memory, data + done, size - done);
        FUZZ_CHECK(n > 0);
        done += size_t(n);
    }
    const std::string path = "/proc/self/fd/" + std::to_string(memory);

    const SReading byName = Read(path, "INPUT");
    if (byName.failure.empty()) {
        FUZZ_CHECK(byName.known >= 0);
        FUZZ_CHECK(byName.frames <= byName.known);
        FUZZ_CHECK(byName.shortfall.empty() ? byName.frames == byName.known : true);
    }

    const int redirected = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    FUZZ_CHECK(redirected >= 0);
    const SReading fromFile = ReadAsStandardInput(redirected);
    FUZZ_CHECK(fromFile == byName);
    FUZZ_CHECK(fromFile.known == byName.known);

    int ends[2];
    FUZZ_CHECK(pipe2(ends, O_CLOEXEC) == 0);
    std::thread writer([&] {
        for (size_t done = 0; done < size;) {
            const ssize_t n = write(ends[1], data + done, size - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        close(ends[1]);
    });
    const SReading fromPipe = ReadAsStandardInput(ends[0]);
    writer.join();
    FUZZ_CHECK(fromPipe == byName);
    close(memory);
    return 0;
}
