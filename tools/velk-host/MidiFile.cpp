#include "MidiFile.h"

#include "CommandLine.h"

#include <glib.h>
#include <smf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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

uint32_t ReadBE32(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// A variable-length quantity of at most four bytes inside [p, end).
bool ReadVLQ(const unsigned char*& p, const unsigned char* end, uint32_t& value)
{
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (p >= end)
            return false;
        const unsigned char c = *p++;
        value = (value << 7) | (c & 0x7F);
        if (!(c & 0x80))
            return true;
    }
    return false;
}

// One track: every event inside the chunk, ended by an end-of-track event.
// Its events are added to `events`, which may not pass kMaxMidiEvents.
std::string CheckTrack(const unsigned char* p, const unsigned char* end, size_t& events, size_t& tempos)
{
    unsigned char running = 0;
    while (p < end) {
        if (++events > kMaxMidiEvents)
            return "more than " + std::to_string(kMaxMidiEvents) + " events";
        uint32_t delta = 0;
        if (!ReadVLQ(p, end, delta))
            return "a track has a broken event time";
        if (p >= end)
            return "a track ends inside an event";
        unsigned char status = *p;
        if (status == 0xFF) {
            ++p;
            if (p >= end)
                return "a track ends inside a meta event";
            const unsigned char type = *p++;
            uint32_t length = 0;
            if (!ReadVLQ(p, end, length) || length > uint32_t(end - p))
                return "a meta event runs past its track";
            p += length;
            if (type == 0x51)
                ++tempos;
            // libsmf reads on past the end-of-track event (and ends the
            // process on what it finds there).
            if (type == 0x2F)
                return p == end ? std::string() : "a track goes on after its end-of-track event";
            // Meta events cancel running status, as system-exclusive ones do.
            running = 0;
            continue;
        }
        // libsmf ends the process on a continuation packet (F7).
        if (status == 0xF7)
            return "a track holds a system-exclusive continuation packet, which this reader does not take";
        if (status == 0xF0) {
            ++p;
            uint32_t length = 0;
            if (!ReadVLQ(p, end, length) || length > uint32_t(end - p))
                return "a system-exclusive event runs past its track";
            p += length;
            running = 0;
            continue;
        }
        if (status > 0xF0)
            return "a track holds a system message, which files may not";
        if (status & 0x80) {
            running = status;
            ++p;
        } else if (!running) {
            return "a track uses running status before any status";
        }
        const int data = (running & 0xF0) == 0xC0 || (running & 0xF0) == 0xD0 ? 1 : 2;
        if (end - p < data)
            return "a track ends inside a channel message";
        for (int i = 0; i < data; ++i)
            if (p[i] & 0x80)
                return "a channel message has a status byte among its data";
        p += data;
    }
    return "a track has no end-of-track event";
}

// The file's structure checked before libsmf reads it: libsmf ends the process
// on some malformed files instead of reporting them.
std::string CheckStructure(const std::vector<char>& file)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
    const size_t size = file.size();
    if (size < 14 || std::memcmp(bytes, "MThd", 4) != 0)
        return "not a Standard MIDI File";
    // libsmf takes only the six-byte header, formats 0 and 1 (and leaks on
    // the others).
    const uint32_t headerLength = ReadBE32(bytes + 4);
    if (headerLength != 6)
        return "a broken header";
    const unsigned format = unsigned(bytes[8]) << 8 | bytes[9];
    const unsigned tracks = unsigned(bytes[10]) << 8 | bytes[11];
    const unsigned division = unsigned(bytes[12]) << 8 | bytes[13];
    if (format > 2 || tracks == 0 || (format == 0 && tracks != 1))
        return "a header naming no valid format and track count";
    if (tracks > kMaxMidiTracks)
        return std::to_string(tracks) + " tracks (this reader takes at most " + std::to_string(kMaxMidiTracks) + ")";
    if (format == 2)
        return "format 2 (independent patterns), which this reader does not take";
    if (division == 0 || (division & 0x8000))
        return "a time division this reader does not take (only ticks per quarter note)";
    unsigned found = 0;
    size_t events = 0, tempos = 0;
    // libsmf times each event by searching its tempo map, and retimes every
    // event when a later track brings a tempo change: its work grows with
    // the product of one track's events and the others' tempo changes.
    double tempoWork = 0.0;
    size_t offset = 8 + size_t(headerLength);
    while (offset + 8 <= size && found < tracks) {
        const uint32_t length = ReadBE32(bytes + offset + 4);
        if (length > size - offset - 8)
            return "a chunk runs past the end of the file";
        if (std::memcmp(bytes + offset, "MTrk", 4) == 0) {
            const size_t eventsBefore = events, temposBefore = tempos;
            const std::string why = CheckTrack(bytes + offset + 8, bytes + offset + 8 + length, events, tempos);
            if (!why.empty())
                return why;
            tempoWork += double(events - eventsBefore) * double(temposBefore) +
                         double(tempos - temposBefore) * double(eventsBefore);
            if (tempoWork > kMaxMidiTempoWork)
                return std::to_string(tempos) + " tempo changes against events in other tracks, more than this "
                       "reader takes (it times every event by every tempo change before it in the tracks)";
            ++found;
        }
        offset += 8 + size_t(length);
    }
    if (found < tracks)
        return "fewer tracks than its header announces";
    return std::string();
}

// libsmf frees an event by finding it in its track's list and moving the rest
// of the list up (and renumbering it): freeing a file takes time growing with
// the square of its events. The events are taken out of their tracks first,
// so that each is freed on its own.
struct CSmfDeleter
{
    void operator()(smf_t* smf) const
    {
        for (guint t = 0; smf->tracks_array && t < smf->tracks_array->len; ++t) {
            auto* track = static_cast<smf_track_t*>(g_ptr_array_index(smf->tracks_array, t));
            if (!track || !track->events_array)
                continue;
            for (guint e = 0; e < track->events_array->len; ++e) {
                auto* event = static_cast<smf_event_t*>(g_ptr_array_index(track->events_array, e));
                event->track = nullptr;
                smf_event_delete(event);
            }
            g_ptr_array_set_size(track->events_array, 0);
            track->number_of_events = 0;
        }
        smf_delete(smf);
    }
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
    const std::string broken = CheckStructure(bytes);
    if (!broken.empty())
        throw CFailure(name + ": " + broken);

    CCapturedLog log;
    std::unique_ptr<smf_t, CSmfDeleter> smf(smf_load_from_memory(bytes.data(), int(bytes.size())));
    if (!smf)
        throw CFailure(name + " cannot be read" + (log.last.empty() ? std::string() : ": " + log.last));

    // Every track's events, in time order (then by ticks, then track by
    // track as in the file): times from a tempo change in a later track can
    // run against the ticks. libsmf's own walk over the tracks looks at every
    // track for each event.
    struct STimed
    {
        SMidiMessage message;
        int pulses;
    };
    std::vector<STimed> timed;
    double end = 0.0;
    for (guint t = 0; t < smf->tracks_array->len; ++t) {
        const auto* track = static_cast<const smf_track_t*>(g_ptr_array_index(smf->tracks_array, t));
        for (guint e = 0; track && track->events_array && e < track->events_array->len; ++e) {
            const auto* event = static_cast<const smf_event_t*>(g_ptr_array_index(track->events_array, e));
            const double seconds = event->time_seconds;
            if (!std::isfinite(seconds) || seconds < 0.0 || seconds > kMaxMidiSeconds)
                throw CFailure(name + ": an event lies outside 0 to 24 hours");
            end = std::max(end, seconds);
            if (event->midi_buffer_length < 1 || smf_event_is_metadata(event))
                continue;
            const uint8_t status = event->midi_buffer[0];
            // Channel messages only; system-exclusive and system messages are left out.
            if (status < 0x80 || status >= 0xF0)
                continue;
            if (timed.size() >= kMaxMidiMessages)
                throw CFailure(name + " holds more than " + std::to_string(kMaxMidiMessages) + " messages");
            STimed m;
            m.message.frame = std::llround(seconds * sampleRate);
            m.message.size = std::min(event->midi_buffer_length, 3);
            for (int i = 0; i < m.message.size; ++i)
                m.message.bytes[i] = event->midi_buffer[i];
            m.pulses = event->time_pulses;
            timed.push_back(m);
        }
    }
    std::stable_sort(timed.begin(), timed.end(), [](const STimed& a, const STimed& b) {
        return a.message.frame != b.message.frame ? a.message.frame < b.message.frame : a.pulses < b.pulses;
    });
    SMidiFile file;
    file.messages.reserve(timed.size());
    for (const STimed& m : timed)
        file.messages.push_back(m.message);
    // The file lasts until its last event (end-of-track markers included).
    file.frames = std::llround(end * sampleRate);
    if (!file.messages.empty())
        file.frames = std::max(file.frames, file.messages.back().frame);
    return file;
}

} // namespace VelkHost
