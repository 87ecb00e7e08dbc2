#pragma once

#include "audio/plugin/hosting/IAudioPlugin.h"
#include "audio/pluginhost/vst2/VSTAbi.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velk::Audio::VSTHost {

// Program (".fxp") and bank (".fxb") files of a hosted VST 2.x plug-in.
// Loading checks the whole file against its own sizes before anything is
// applied: a malformed file fails and leaves the plug-in as it was.
class CVSTPresetFile : public Velk::System::IFileLoader, public Velk::System::IFileSaver
{
public:
    explicit CVSTPresetFile(AEffect* effect);

    const char* GetFileFilter() const override { return "*.fxp;*.fxb"; }
    const char* GetDefaultFolder() const override { return m_folder.c_str(); }
    bool LoadFile(const char* path) override;
    bool SaveFile(const char* path) override;

    // The same over bytes in memory (what LoadFile reads).
    bool LoadData(const uint8_t* data, size_t size);
    // A file's bytes as LoadFile reads them: false when it cannot be read, is
    // empty, or is larger than any plug-in's preset.
    static bool ReadFile(const char* path, std::vector<uint8_t>& data);

    // A parameter value as a program (".fxp" of kind "FxCk") or a bank of
    // programs ("FxBk") holds it: the program's index in the bank (0 in a
    // program file), the parameter and the value.
    struct SValue
    {
        int32_t program = 0;
        int32_t index = 0;
        float value = 0.0f;
    };
    // The values loading `data` would hand the plug-in, read without loading,
    // so that a host can refuse a file before any value reaches the plug-in.
    // False for a file of another kind (an opaque chunk) or a malformed one.
    bool ReadValues(const uint8_t* data, size_t size, std::vector<SValue>& values) const;
    // The programs a bank of parameters ("FxBk") or of the plug-in's own
    // chunk ("FBCh") declares (negative when it is damaged so); false for any
    // other file. Loading takes only as many as the plug-in has (GetPluginPrograms).
    static bool GetBankPrograms(const uint8_t* data, size_t size, int64_t& programs);
    int32_t GetPluginPrograms() const;
    // The plug-in identifier a program or bank file names (0 when its writer
    // named none); false when the data is no such file. Loading does not
    // compare it with the plug-in's (GetPluginID): a host that wants to may.
    static bool GetFileID(const uint8_t* data, size_t size, uint32_t& id);
    uint32_t GetPluginID() const;
    // The plug-in identifier each program record loading applies names (a
    // program file's one, a bank of parameters' first ones, 0 when its writer
    // named none); false for a chunk or a malformed file.
    bool GetProgramIDs(const uint8_t* data, size_t size, std::vector<uint32_t>& ids) const;
    int32_t GetPluginParams() const;
    // The most parameter values one program record of a program (".fxp" of
    // kind "FxCk") or bank ("FxBk") holds, read without loading; false for a
    // chunk or a malformed file.
    bool GetMostProgramValues(const uint8_t* data, size_t size, uint64_t& most) const;
    // The bytes a save writes; bank when true.
    std::vector<uint8_t> MakeData(bool bank);

private:
    std::vector<uint8_t> MakeProgramRecord(const char* kind);
    bool ApplyProgramRecord(const uint8_t* data, size_t size);

    AEffect* m_effect;
    std::string m_folder;
};

} // namespace Velk::Audio::VSTHost
