#include "audio/pluginhost/vst2/CVSTPresetFile.h"

#include "core/files/FileSystem.h"
#include "core/files/CFilePath.h"
#include "core/win32/Win32UTF8.h"

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <memory>

namespace Velk::Audio::VSTHost {
namespace {

constexpr size_t kProgramHeader = 56;
constexpr size_t kChunkProgramHeader = 60;
constexpr size_t kBankHeader = 156;
constexpr size_t kChunkBankHeader = 160;
// Files beyond this are not presets of any plug-in we host.
constexpr uint64_t kMaxFileSize = uint64_t(1) << 30;

uint32_t Tag(const char* t)
{
    return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) | (uint32_t(uint8_t(t[2])) << 8) |
           uint32_t(uint8_t(t[3]));
}

uint32_t ReadBE(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void WriteBE(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = uint8_t(v >> 24);
    out[at + 1] = uint8_t(v >> 16);
    out[at + 2] = uint8_t(v >> 8);
    out[at + 3] = uint8_t(v);
}

uint32_t Swap(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

// A four-character tag in either byte order.
bool IsTag(uint32_t value, const char* tag)
{
    const uint32_t t = Tag(tag);
    return value == t || value == Swap(t);
}

float ReadFloatBE(const uint8_t* p)
{
    const uint32_t bits = ReadBE(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The 28-byte name field as a NUL-terminated text.
void ReadName(const uint8_t* p, char (&name)[29])
{
    std::memcpy(name, p, 28);
    name[28] = '\0';
}

std::string DefaultFolder()
{
    std::unique_ptr<char[]> docs(Velk::System::GetDocumentsFolder());
    std::string folder = docs ? docs.get() : "";
    if (!folder.empty() && !Velk::System::PathExists(folder.c_str())) {
        Velk::System::CFilePath parent(folder.c_str());
        parent.GoToParent();
        folder = parent.GetString();
    }
    return folder;
}

// The layout of one program record ("FxCk") that starts at offset: false when
// it is none or runs past the data; its size goes to recordSize.
bool MeasureProgramRecord(const uint8_t* data, size_t size, uint64_t offset, uint64_t& recordSize)
{
    if (offset + kProgramHeader > size)
        return false;
    const uint8_t* p = data + offset;
    if (!IsTag(ReadBE(p), "CcnK") || !IsTag(ReadBE(p + 8), "FxCk"))
        return false;
    recordSize = kProgramHeader + 4 * uint64_t(ReadBE(p + 24));
    return offset + recordSize <= size;
}

// Checks one program record ("FxCk") that starts at offset; its size goes to recordSize.
bool CheckProgramRecord(const uint8_t* data, size_t size, uint64_t offset, uint64_t& recordSize)
{
    if (!MeasureProgramRecord(data, size, offset, recordSize))
        return false;
    const uint8_t* p = data + offset;
    const uint64_t count = ReadBE(p + 24);
    // A value that is no number would reach the audio as NaN or infinity.
    for (uint64_t i = 0; i < count; ++i)
        if (!std::isfinite(ReadFloatBE(p + kProgramHeader + 4 * i)))
            return false;
    return true;
}

// The kind of a program or bank file ("CcnK", format version 0 or 1): false
// when the data is none.
bool ReadKind(const uint8_t* data, size_t size, uint32_t& kind)
{
    if (!data || size < 28 || !IsTag(ReadBE(data), "CcnK") || ReadBE(data + 12) > 1)
        return false;
    kind = ReadBE(data + 8);
    return true;
}

// Where the program records of a bank ("FxBk") lie that loading applies: the
// first ones, as many as the plug-in has programs. False when one of them is
// malformed, or (when checked) holds a value that is no number.
bool FindBankRecords(const uint8_t* data, size_t size, int32_t pluginPrograms, bool checked,
                     std::vector<uint64_t>& offsets)
{
    offsets.clear();
    if (size < kBankHeader)
        return false;
    const int32_t declared = int32_t(ReadBE(data + 24));
    if (declared < 0)
        return false;
    const int32_t programs = std::min(declared, std::max(pluginPrograms, 0));
    offsets.reserve(size_t(programs));
    uint64_t offset = kBankHeader;
    for (int32_t i = 0; i < programs; ++i) {
        uint64_t recordSize = 0;
        if (!(checked ? CheckProgramRecord : MeasureProgramRecord)(data, size, offset, recordSize))
            return false;
        offsets.push_back(offset);
        offset += recordSize;
    }
    return true;
}

// Where the program records of a program (".fxp" of kind "FxCk") or bank of
// parameters ("FxBk") lie, as loading reads them, unchecked; false for a
// chunk or a malformed file.
bool FindParameterRecords(const uint8_t* data, size_t size, int32_t pluginPrograms, std::vector<uint64_t>& offsets)
{
    offsets.clear();
    uint32_t kind = 0;
    if (!ReadKind(data, size, kind))
        return false;
    uint64_t recordSize = 0;
    if (IsTag(kind, "FxCk")) {
        if (!MeasureProgramRecord(data, size, 0, recordSize))
            return false;
        offsets.push_back(0);
        return true;
    }
    return IsTag(kind, "FxBk") && FindBankRecords(data, size, pluginPrograms, false, offsets);
}

} // namespace

CVSTPresetFile::CVSTPresetFile(AEffect* effect) : m_effect(effect), m_folder(DefaultFolder()) {}

std::vector<uint8_t> CVSTPresetFile::MakeProgramRecord(const char* kind)
{
    const int32_t params = m_effect ? std::max(m_effect->numParams, 0) : 0;
    const bool withParams = std::strcmp(kind, "FxCk") == 0;
    std::vector<uint8_t> out(kProgramHeader + (withParams ? 4 * size_t(params) : 0), 0);
    WriteBE(out, 0, Tag("CcnK"));
    WriteBE(out, 8, Tag(kind));
    WriteBE(out, 12, 1);
    WriteBE(out, 16, uint32_t(m_effect ? m_effect->uniqueID : 0));
    WriteBE(out, 20, uint32_t(m_effect ? m_effect->version : 0));
    WriteBE(out, 24, uint32_t(params));
    char name[97] = {};
    Dispatch(m_effect, Eff::kGetProgramName, 0, 0, name);
    std::memcpy(out.data() + 28, name, std::min<size_t>(27, strnlen(name, 96)));
    if (withParams && m_effect && m_effect->getParameter) {
        for (int32_t i = 0; i < params; ++i) {
            const float value = m_effect->getParameter(m_effect, i);
            uint32_t bits;
            std::memcpy(&bits, &value, 4);
            WriteBE(out, kProgramHeader + 4 * size_t(i), bits);
        }
    }
    return out;
}

std::vector<uint8_t> CVSTPresetFile::MakeData(bool bank)
{
    std::vector<uint8_t> out;
    if (!m_effect)
        return out;
    if (EffectFlags(m_effect) & kFlagProgramChunks) {
        void* chunk = nullptr;
        const VstIntPtr size = Dispatch(m_effect, Eff::kGetChunk, bank ? 0 : 1, 0, &chunk);
        const uint32_t length = chunk && size > 0 && uint64_t(size) < kMaxFileSize ? uint32_t(size) : 0;
        if (bank) {
            out.assign(kChunkBankHeader, 0);
            WriteBE(out, 0, Tag("CcnK"));
            WriteBE(out, 8, Tag("FBCh"));
            WriteBE(out, 12, 1);
            WriteBE(out, 16, uint32_t(m_effect->uniqueID));
            WriteBE(out, 20, uint32_t(m_effect->version));
            WriteBE(out, 24, uint32_t(std::max(m_effect->numPrograms, 0)));
            WriteBE(out, 156, length);
        } else {
            out = MakeProgramRecord("FPCh");
            out.resize(kChunkProgramHeader, 0);
            WriteBE(out, 56, length);
        }
        if (length > 0)
            out.insert(out.end(), static_cast<const uint8_t*>(chunk), static_cast<const uint8_t*>(chunk) + length);
        return out;
    }
    if (!bank)
        return MakeProgramRecord("FxCk");

    const int32_t programs = std::max(m_effect->numPrograms, 0);
    out.assign(kBankHeader, 0);
    WriteBE(out, 0, Tag("CcnK"));
    WriteBE(out, 8, Tag("FxBk"));
    WriteBE(out, 12, 1);
    WriteBE(out, 16, uint32_t(m_effect->uniqueID));
    WriteBE(out, 20, uint32_t(m_effect->version));
    WriteBE(out, 24, uint32_t(programs));
    // The current program is taken first, so that its unsaved changes survive.
    const std::vector<uint8_t> current = MakeProgramRecord("FxCk");
    const int32_t currentNumber = int32_t(Dispatch(m_effect, Eff::kGetProgram));
    for (int32_t i = 0; i < programs; ++i) {
        if (i == currentNumber) {
            out.insert(out.end(), current.begin(), current.end());
            continue;
        }
        Dispatch(m_effect, Eff::kSetProgram, 0, i);
        const std::vector<uint8_t> record = MakeProgramRecord("FxCk");
        out.insert(out.end(), record.begin(), record.end());
    }
    if (currentNumber >= 0) {
        Dispatch(m_effect, Eff::kSetProgram, 0, currentNumber);
        ApplyProgramRecord(current.data(), current.size());
    }
    return out;
}

bool CVSTPresetFile::SaveFile(const char* path)
{
    if (!path || !*path)
        return false;
    // Written beside the target and renamed when complete, so that a failed
    // save never leaves a half-written preset.
    const std::string temporary = std::string(path) + ".part";
    FILE* file = Velk::System::Win32UTF8::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    // Only the exact extension makes a bank.
    const char* dot = std::strrchr(path, '.');
    const bool bank = dot && std::strcmp(dot, ".fxb") == 0;
    const std::vector<uint8_t> data = MakeData(bank);
    bool written = data.empty() || std::fwrite(data.data(), 1, data.size(), file) == data.size();
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool CVSTPresetFile::ApplyProgramRecord(const uint8_t* data, size_t size)
{
    uint64_t recordSize = 0;
    if (!CheckProgramRecord(data, size, 0, recordSize))
        return false;
    char name[29];
    ReadName(data + 28, name);
    Dispatch(m_effect, Eff::kSetProgramName, 0, 0, name);
    const uint64_t count =
        std::min<uint64_t>(ReadBE(data + 24), uint64_t(m_effect ? std::max(m_effect->numParams, 0) : 0));
    if (m_effect && m_effect->setParameter)
        for (uint64_t i = 0; i < count; ++i)
            m_effect->setParameter(m_effect, int(i), ReadFloatBE(data + kProgramHeader + 4 * i));
    return true;
}

bool CVSTPresetFile::LoadData(const uint8_t* data, size_t size)
{
    uint32_t kind = 0;
    if (!m_effect || !ReadKind(data, size, kind))
        return false;
    if (IsTag(kind, "FxCk"))
        return ApplyProgramRecord(data, size);
    if (IsTag(kind, "FBCh") || IsTag(kind, "FPCh")) {
        const bool bank = IsTag(kind, "FBCh");
        const size_t header = bank ? kChunkBankHeader : kChunkProgramHeader;
        if (size < header)
            return false;
        const uint64_t length = ReadBE(data + header - 4);
        if (uint64_t(header) + length > size)
            return false;
        Dispatch(m_effect, Eff::kSetChunk, bank ? 0 : 1, VstIntPtr(length), const_cast<uint8_t*>(data + header));
        if (!bank) {
            char name[29];
            ReadName(data + 28, name);
            Dispatch(m_effect, Eff::kSetProgramName, 0, 0, name);
        }
        return true;
    }
    // Every record is checked before any is applied; the count is limited to
    // the programs the plug-in has.
    std::vector<uint64_t> offsets;
    if (!IsTag(kind, "FxBk") || !FindBankRecords(data, size, m_effect->numPrograms, true, offsets))
        return false;
    const int32_t programs = int32_t(offsets.size());
    const int32_t current = int32_t(Dispatch(m_effect, Eff::kGetProgram));
    for (int32_t i = 0; i < programs; ++i) {
        if (i == current)
            continue;
        Dispatch(m_effect, Eff::kSetProgram, 0, i);
        ApplyProgramRecord(data + offsets[size_t(i)], size_t(size - offsets[size_t(i)]));
    }
    if (programs > 0 && current >= 0) {
        Dispatch(m_effect, Eff::kSetProgram, 0, current);
        if (current < programs)
            ApplyProgramRecord(data + offsets[size_t(current)], size_t(size - offsets[size_t(current)]));
    }
    return true;
}

bool CVSTPresetFile::ReadValues(const uint8_t* data, size_t size, std::vector<SValue>& values) const
{
    values.clear();
    std::vector<uint64_t> offsets;
    if (!m_effect || !FindParameterRecords(data, size, m_effect->numPrograms, offsets))
        return false;
    // As loading applies them: the plug-in's parameters of each record.
    const uint64_t params = uint64_t(std::max(m_effect->numParams, 0));
    for (size_t program = 0; program < offsets.size(); ++program) {
        const uint8_t* record = data + offsets[program];
        const uint64_t count = std::min<uint64_t>(ReadBE(record + 24), params);
        for (uint64_t i = 0; i < count; ++i)
            values.push_back({int32_t(program), int32_t(i), ReadFloatBE(record + kProgramHeader + 4 * i)});
    }
    return true;
}

bool CVSTPresetFile::GetBankPrograms(const uint8_t* data, size_t size, int64_t& programs)
{
    uint32_t kind = 0;
    if (!ReadKind(data, size, kind) || !(IsTag(kind, "FxBk") || IsTag(kind, "FBCh")))
        return false;
    programs = int32_t(ReadBE(data + 24));
    return true;
}

int32_t CVSTPresetFile::GetPluginPrograms() const
{
    return m_effect ? std::max(m_effect->numPrograms, 0) : 0;
}

bool CVSTPresetFile::GetFileID(const uint8_t* data, size_t size, uint32_t& id)
{
    uint32_t kind = 0;
    if (!ReadKind(data, size, kind))
        return false;
    id = ReadBE(data + 16);
    // A file written in the other byte order has its kind swapped too.
    if (!IsTag(kind, "FxCk") && !IsTag(kind, "FxBk") && !IsTag(kind, "FBCh") && !IsTag(kind, "FPCh"))
        return false;
    if (kind != Tag("FxCk") && kind != Tag("FxBk") && kind != Tag("FBCh") && kind != Tag("FPCh"))
        id = Swap(id);
    return true;
}

uint32_t CVSTPresetFile::GetPluginID() const
{
    return m_effect ? uint32_t(m_effect->uniqueID) : 0;
}

bool CVSTPresetFile::GetProgramIDs(const uint8_t* data, size_t size, std::vector<uint32_t>& ids) const
{
    ids.clear();
    std::vector<uint64_t> offsets;
    if (!FindParameterRecords(data, size, GetPluginPrograms(), offsets))
        return false;
    for (const uint64_t offset : offsets) {
        const uint32_t id = ReadBE(data + offset + 16);
        // A record written in the other byte order has its kind swapped too.
        ids.push_back(ReadBE(data + offset + 8) == Tag("FxCk") ? id : Swap(id));
    }
    return true;
}

int32_t CVSTPresetFile::GetPluginParams() const
{
    return m_effect ? std::max(m_effect->numParams, 0) : 0;
}

bool CVSTPresetFile::GetMostProgramValues(const uint8_t* data, size_t size, uint64_t& most) const
{
    most = 0;
    std::vector<uint64_t> offsets;
    if (!FindParameterRecords(data, size, GetPluginPrograms(), offsets))
        return false;
    for (const uint64_t offset : offsets)
        most = std::max<uint64_t>(most, ReadBE(data + offset + 24));
    return true;
}

bool CVSTPresetFile::ReadFile(const char* path, std::vector<uint8_t>& data)
{
    data.clear();
    FILE* file = path ? Velk::System::Win32UTF8::fopen(path, "rb") : nullptr;
    if (!file)
        return false;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long length = ok ? std::ftell(file) : -1;
    ok = ok && length > 0 && uint64_t(length) <= kMaxFileSize && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        data.resize(size_t(length));
        ok = std::fread(data.data(), 1, data.size(), file) == data.size();
    }
    std::fclose(file);
    return ok;
}

bool CVSTPresetFile::LoadFile(const char* path)
{
    std::vector<uint8_t> data;
    return ReadFile(path, data) && LoadData(data.data(), data.size());
}

} // namespace Velk::Audio::VSTHost
