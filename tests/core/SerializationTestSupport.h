#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"

namespace SerializationTest {

using namespace Velk::Serialization;

inline std::vector<uint8_t> Hex(const char* text)
{
    std::vector<uint8_t> out;
    int nibble = -1;
    for (const char* p = text; *p; ++p) {
        int v;
        if (*p >= '0' && *p <= '9')
            v = *p - '0';
        else if (*p >= 'a' && *p <= 'f')
            v = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F')
            v = *p - 'A' + 10;
        else
            continue;
        if (nibble < 0) {
            nibble = v;
        } else {
            out.push_back(static_cast<uint8_t>(nibble * 16 + v));
            nibble = -1;
        }
    }
    return out;
}

inline std::string ReadText(const IReadDataStream& s, const char* name)
{
    char* t = nullptr;
    if (!s.ReadString(name, &t))
        return "<missing>";
    std::string r = t ? t : "<null>";
    delete[] t;
    return r;
}

// A nested part of the sample tree.
struct CMidi : public ISerializable
{
    bool enabled = false;
    int channel = 0;
    bool SerializeTo(IWriteDataStream& s) const override
    {
        return s.WriteBool("enabled", enabled) && s.WriteInt("channel", channel);
    }
    bool DeSerializeFrom(const IReadDataStream& s) override
    {
        const bool a = s.ReadBool("enabled", enabled);
        const bool b = s.ReadInt("channel", channel);
        return (a && b) || s.IsIncremental();
    }
    bool operator==(const CMidi& o) const { return enabled == o.enabled && channel == o.channel; }
};

// A sample object tree holding one value of every type.
struct CSample : public ISerializable
{
    int version = 0;
    std::string title;
    double gain = 0;
    float trim = 0;
    int64_t big = 0;
    std::vector<uint8_t> blob;
    CMidi midi;

    bool SerializeTo(IWriteDataStream& s) const override
    {
        bool ok = s.WriteInt("version", version);
        ok &= s.WriteString("title", title.c_str());
        ok &= s.WriteDouble("gain", gain);
        ok &= s.WriteFloat("trim", trim);
        ok &= s.WriteInt64("big", big);
        ok &= s.WriteBytes("blob", blob.data(), static_cast<unsigned>(blob.size()));
        ok &= s.WriteObject("midi", midi);
        return ok;
    }
    bool DeSerializeFrom(const IReadDataStream& s) override
    {
        bool ok = s.ReadInt("version", version);
        char* t = nullptr;
        if (s.ReadString("title", &t)) {
            title = t ? t : "";
            delete[] t;
        } else {
            ok = false;
        }
        ok &= s.ReadDouble("gain", gain);
        ok &= s.ReadFloat("trim", trim);
        ok &= s.ReadInt64("big", big);
        void* d = nullptr;
        unsigned n = 0;
        if (s.ReadBytes("blob", &d, &n)) {
            blob.assign(static_cast<uint8_t*>(d), static_cast<uint8_t*>(d) + n);
            delete[] static_cast<uint8_t*>(d);
        } else {
            ok = false;
        }
        ok &= s.ReadObject("midi", midi);
        return ok;
    }
    bool operator==(const CSample& o) const
    {
        return version == o.version && title == o.title && gain == o.gain && trim == o.trim && big == o.big
               && blob == o.blob && midi == o.midi;
    }

    static CSample Make()
    {
        CSample s;
        s.version = 3;
        s.title = "A&B <\"quoted\">";
        s.gain = 0.1;
        s.trim = -1.25e-3f;
        s.big = -9007199254740993LL;
        s.blob = {0, 1, 2, 0xff, 0x80};
        s.midi.enabled = true;
        s.midi.channel = 15;
        return s;
    }
};

} // namespace SerializationTest
