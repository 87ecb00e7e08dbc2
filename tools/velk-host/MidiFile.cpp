#include "MidiFile.h"

#include "CommandLine.h"

#include <glib.h>
#include <smf.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

namespace VelkHost {

namespace {

// libsmf reports through GLib's log: its last words become the reason.
struct CCapturedLog
{
    std::string last;
    guint handler = 0;
    CCapturedLog()
    {
        handler = g_log_set_handler(nullptr, GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
                                    [](const gchar*, GLogLevelFlags, const gchar* message, gpointer self) {
                                        static_cast<CCapturedLog*>(self)->last = message ? message : "";
                                    },
                                    this);
    }
    ~CCapturedLog() { g_log_remove_handler(nullptr, handler); }
};

struct CSmfDeleter
{
    void operator()(smf_t* smf) const { smf_delete(smf); }
};

} // namespace

SMidiFile ReadMidiFile(const std::string& path, double sampleRate)
{
    const std::string name = "MIDI file '" + path + "'";
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw CFailure(name + " cannot be opened");
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxMidiFileBytes)
        throw CFailure(name + " is larger than " + std::to_string(kMaxMidiFileBytes >> 20) + " MiB");
    in.seekg(0);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 14 || bytes[0] != 'M' || bytes[1] != 'T' || bytes[2] != 'h' || bytes[3] != 'd')
        throw CFailure(name + " is not a Standard MIDI File");

    CCapturedLog log;
    std::unique_ptr<smf_t, CSmfDeleter> smf(smf_load_from_memory(bytes.data(), int(bytes.size())));
    if (!smf)
        throw CFailure(name + " cannot be read" + (log.last.empty() ? std::string() : ": " + log.last));

    SMidiFile file;
    double end = smf_get_length_seconds(smf.get());
    while (smf_event_t* event = smf_get_next_event(smf.get())) {
        const double seconds = event->time_seconds;
        if (!std::isfinite(seconds) || seconds < 0.0 || seconds > kMaxMidiSeconds)
            throw CFailure(name + ": an event lies outside 0 to 24 hours");
        if (smf_event_is_metadata(event) || event->midi_buffer_length < 1)
            continue;
        const uint8_t status = event->midi_buffer[0];
        // Channel messages only; system-exclusive and system messages are left out.
        if (status < 0x80 || status >= 0xF0)
            continue;
        if (file.messages.size() >= kMaxMidiMessages)
            throw CFailure(name + " holds more than " + std::to_string(kMaxMidiMessages) + " messages");
        SMidiMessage message;
        message.frame = std::llround(seconds * sampleRate);
        message.size = std::min(int(event->midi_buffer_length), 3);
        for (int i = 0; i < message.size; ++i)
            message.bytes[i] = event->midi_buffer[i];
        file.messages.push_back(message);
    }
    if (!std::isfinite(end) || end < 0.0 || end > kMaxMidiSeconds)
        end = 0.0;
    file.frames = std::llround(end * sampleRate);
    if (!file.messages.empty())
        file.frames = std::max(file.frames, file.messages.back().frame + 1);
    return file;
}

} // namespace VelkHost
