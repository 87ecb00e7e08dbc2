#pragma once

#include "audio/pluginhost/core/CAudioPluginPropertyValue.h"
#include "audio/pluginhost/core/HostingUtilities.h"
#include "datamodel/values/CustomPropertyFiles.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Velk::Audio::VST3Host {

// A VST3 class identifier: 16 bytes, written as 32 upper-case hexadecimal
// digits (the first word, two half-words, then eight single bytes).
struct CVST3ClassId
{
    std::array<uint8_t, 16> bytes {};
    std::string ToString() const;
    static bool FromString(const char* text, CVST3ClassId& id);
    bool operator==(const CVST3ClassId& o) const { return bytes == o.bytes; }
    bool operator!=(const CVST3ClassId& o) const { return bytes != o.bytes; }
};

// The module of a ".vst3" bundle (Contents/<arch>-linux/<name>.so), or the
// path itself when it is a file.
std::string ResolveVST3ModulePath(const char* path);
// The ".vst3" bundle a path names: the bundle itself ("X.vst3", "X.vst3/"),
// a folder inside it or its module, also through links; the innermost such
// bundle where bundles nest. A bundle is a "*.vst3" folder holding the module
// its layout names; a folder inside one that lacks it still names it. Any
// other path as given (trailing separators removed): a module file that is
// not its bundle's module (in a folder named "*.vst3" or not) is a module.
std::string VST3BundleOf(const char* path);
// The framework category of a class's sub-categories text.
int32_t MapVST3Category(const char* subCategories);
// The speaker arrangement of a framework channel layout code.
uint64_t SpeakerArrangementForCode(int32_t code);

// Opens the module at path and makes a hosted plug-in of that class, or null.
Velk::Audio::Plugin::IAudioPlugin* LoadVST3Plugin(const char* path, const CVST3ClassId& classId);
// Whether plug-ins made from now on hand parameter values set on other
// threads (the audio thread, the plug-in's own) to the controller on the
// thread that made them, through a hidden window of that thread (on by
// default). A host that sets values only on that thread and runs no message
// loop there (a command-line render) turns it off: nothing would ever take
// such values, and no window (nor the drawing it may need) is made for them.
void SetVST3ThreadRefreshes(bool on);
// Whether the module's factory lists that class.
bool VST3PluginFileContainsClass(const char* path, const CVST3ClassId& classId);
// The class identifier of a plug-in that LoadVST3Plugin made.
bool GetVST3PluginClassId(Velk::Audio::Plugin::IAudioPlugin* plugin, CVST3ClassId& classId);

// A parameter of a plug-in that LoadVST3Plugin made, by the index its
// processor's SetParamValue takes (every parameter of the controller, hidden
// ones included); the range is in plain values.
struct CVST3ParamFacts
{
    uint32_t id = 0;
    std::string name;
    std::string unit;
    double min = 0.0;
    double max = 1.0;
    double defaultValue = 0.0;
    int32_t steps = 0;
    bool hidden = false;
    bool readOnly = false;
    bool automatable = false;
};
// -1 for a plug-in LoadVST3Plugin did not make.
int32_t GetVST3ParamCount(Velk::Audio::Plugin::IAudioPlugin* plugin);
bool GetVST3ParamFacts(Velk::Audio::Plugin::IAudioPlugin* plugin, int32_t index, CVST3ParamFacts& facts);

// The audio classes of one module.
class CVST3ShellIterator
{
public:
    explicit CVST3ShellIterator(const char* path);
    ~CVST3ShellIterator();
    CVST3ShellIterator(const CVST3ShellIterator&) = delete;
    CVST3ShellIterator& operator=(const CVST3ShellIterator&) = delete;

    bool IsDone() const;
    void Close();
    void First();
    void Next();
    const CVST3ClassId& GetCurrentClassId() const;
    const char* GetCurrentName() const;

    struct CImpl;

private:
    std::unique_ptr<CImpl> m_impl;
};

class CVST3StateHolder;

// A hosted VST3 plug-in as a custom property value.
class CVST3PluginPropertyValue : public PluginHost::CAudioPluginPropertyValue,
                                 public virtual PluginHost::IPluginEditorScaling
{
public:
    static constexpr const char* ClassId = "{F3E2022D-A285-4F68-9D9A-9BD01C3C1479}";

    CVST3PluginPropertyValue();
    CVST3PluginPropertyValue(const CVST3PluginPropertyValue& other);
    ~CVST3PluginPropertyValue() override;

    void* GetInterface(const char* interfaceId) override;
    const void* GetConstInterface(const char* interfaceId) const override;
    const char* GetTypeId() const override { return ClassId; }
    Velk::DataModel::Objects::IDynamicPropertyValue* Clone() const override;
    Velk::Core::CCharString GetPluginName() const override;
    bool SetAutoScaleEditor(bool autoScale) override;
    bool GetAutoScaleEditor() const override { return m_autoScaleEditor; }

    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

    // A user's choice: the path is taken as it is, made absolute.
    bool Load(const char* path, const CVST3ClassId& classId);
    // A new path the user gave for the same class.
    bool Relocate(const char* path);
    // Loads the held module again, keeping the state. A stored path (one not
    // chosen by the user in this process) loads only from the plug-in folders.
    void Reload();
    // Whether the held path was chosen by the user in this process (copies
    // share the choice).
    bool IsUserChoice() const { return m_userChoice; }

    const std::string& GetPath() const { return m_path; }
    const CVST3ClassId& GetClassId() const { return m_classId; }
    bool HasSavedState() const { return m_savedState != nullptr; }
    static std::vector<std::string> GetSearchFolders();
    static PluginHost::CRelocationCache& GetRelocationCache();

protected:
    void OnChange() override { Reload(); }

private:
    void Install(Velk::Audio::Plugin::IAudioPlugin* plugin, const std::string& path, const CVST3ClassId& classId);
    bool LoadModule(const std::string& path, const CVST3ClassId& classId);
    bool MayLoad(const std::string& path) const;

    std::string m_path;
    CVST3ClassId m_classId;
    std::string m_name;
    std::unique_ptr<CVST3StateHolder> m_savedState;
    bool m_autoScaleEditor = false;
    bool m_userChoice = false;
};

class CVST3PluginPropertyValueFactory : public PluginHost::IAudioPluginPropertyValueFactory
{
public:
    CVST3PluginPropertyValueFactory(const char* path = "", const char* name = "", const CVST3ClassId& id = {})
        : m_path(path ? path : ""), m_name(name ? name : ""), m_id(id)
    {
    }
    const char* GetName() const override { return m_name.c_str(); }
    PluginHost::IAudioPluginPropertyValue* CreatePropertyValue() const override;
    IAudioPluginPropertyValueFactory* Clone() const override { return new CVST3PluginPropertyValueFactory(*this); }
    void Set(const char* name, const CVST3ClassId& id)
    {
        m_name = name ? name : "";
        m_id = id;
    }

private:
    std::string m_path;
    std::string m_name;
    CVST3ClassId m_id;
};

class CVST3PluginIterator : public PluginHost::IPluginFactoryIterator
{
public:
    explicit CVST3PluginIterator(const char* path) : m_shell(path), m_factory(path) {}
    bool IsDone() const override { return m_shell.IsDone(); }
    void Stop() override { m_shell.Close(); }
    void Start() override { m_shell.First(); }
    void Next() override { m_shell.Next(); }
    const PluginHost::IAudioPluginPropertyValueFactory* GetValue() const override
    {
        m_factory.Set(m_shell.GetCurrentName(), m_shell.GetCurrentClassId());
        return &m_factory;
    }

private:
    CVST3ShellIterator m_shell;
    mutable CVST3PluginPropertyValueFactory m_factory;
};

class CVST3PluginPropertyLoader : public Velk::DataModel::Objects::IDynamicPropertyValueLoader
{
public:
    static constexpr const char* ClassId = "{5B0B1FE2-600B-465C-8475-406D0F298701}";
    Velk::DataModel::Objects::IDynamicPropertyValue* Load(const char* path) override;
    // A module runs code as it loads: content may name one only inside the
    // plug-in folders (the rule stored states follow); anything else must be
    // the user's own choice in a file dialog.
    bool MayLoadForContent(const char* path) const override;
};

} // namespace Velk::Audio::VST3Host
