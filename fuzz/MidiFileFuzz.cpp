// Standard MIDI Files through velk-host's reader (a structure check, then
// libsmf): the input is the file. A file it accepts gives channel messages of
// the right sizes in time order, within the reader's limits, the same at two
// sample rates; a file it refuses is a failure that names the file.

#include "fuzz/FuzzSupport.h"
#include "tools/velk-host/CommandLine.h"
#include "tools/velk-host/MidiFile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <string>

namespace {

// The reader opens a path: the input is a file in memory, named through /proc.
class CMemoryFile
{
public:
    CMemoryFile(const uint8_t* data, size_t size)
    {
        m_fd = memfd_create("velk-fuzz-midi", 0);
        FUZZ_CHECK(m_fd >= 0);
        for (size_t done = 0; done < size;) {
            const ssize_t n = write(m_fd, data + done, size - done);
            FUZZ_CHECK(n > 0);
            done += size_t(n);
        }
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }
    ~CMemoryFile() { close(m_fd); }
    const std::string& Path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};

// The data bytes a channel message of that status carries.
int DataBytes(uint8_t status)
{
    const uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// Reads the file; false when the reader refused it (and said which file).
bool Read(const std::string& path, double sampleRate, VelkHost::SMidiFile& file)
{
    try {
        file = VelkHost::ReadMidiFile(path, sampleRate);
        return true;
    } catch (const VelkHost::CFailure& failure) {
        const std::string what = failure.what();
        FUZZ_CHECK(what.rfind("MIDI file '" + path + "'", 0) == 0);
        return false;
    }
}

void CheckFile(const VelkHost::SMidiFile& file, double sampleRate)
{
    FUZZ_CHECK(file.messages.size() <= VelkHost::kMaxMidiMessages);
    const int64_t lastFrame = std::llround(VelkHost::kMaxMidiSeconds * sampleRate);
    int64_t previous = 0;
    for (const VelkHost::SMidiMessage& message : file.messages) {
        FUZZ_CHECK(message.frame >= previous);
        FUZZ_CHECK(message.frame <= lastFrame);
        previous = message.frame;
        FUZZ_CHECK(message.size >= 1 && message.size <= 3);
        const uint8_t status = message.bytes[0];
        FUZZ_CHECK(status >= 0x80 && status < 0xF0);
        FUZZ_CHECK(message.size == 1 + DataBytes(status));
        for (int i = 1; i < message.size; ++i)
            FUZZ_CHECK(message.bytes[i] < 0x80);
    }
    // The file lasts to its last event.
    FUZZ_CHECK(file.frames >= 0 && file.frames <= lastFrame);
    FUZZ_CHECK(file.messages.empty() || file.frames >= file.messages.back().frame);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const CMemoryFile input(data, size);
    VelkHost::SMidiFile at44;
    const bool read = Read(input.Path(), 44100.0, at44);
    if (!read)
        return 0;
    CheckFile(at44, 44100.0);
    // Times are in seconds: another rate moves the frames, not the messages.
    VelkHost::SMidiFile at96;
    FUZZ_CHECK(Read(input.Path(), 96000.0, at96));
    CheckFile(at96, 96000.0);
    FUZZ_CHECK(at96.messages.size() == at44.messages.size());
    for (size_t i = 0; i < at44.messages.size(); ++i)
        FUZZ_CHECK(at96.messages[i].size == at44.messages[i].size &&
                   std::equal(at44.messages[i].bytes, at44.messages[i].bytes + at44.messages[i].size,
                              at96.messages[i].bytes));
    return 0;
}
