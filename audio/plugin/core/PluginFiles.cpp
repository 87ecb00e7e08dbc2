#include "audio/plugin/core/PluginFiles.h"

#include "core/files/CFilePath.h"
#include "core/files/FileSystem.h"
#include "core/serialization/CXmlDataObject.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace Velk::Audio::Plugin {

namespace {

bool HasRoot(const Velk::Serialization::CXmlDataObject& data, const char* root)
{
    const tinyxml2::XMLElement* element = data.GetElement();
    return element && std::strcmp(element->Name(), root) == 0;
}

} // namespace

bool ParsePluginXml(const char* text, size_t length, const char* root, Velk::Serialization::CXmlDataObject& data,
                    const char* name)
{
    if (!text || length > kMaxPluginFileSize || !data.Parse(text, length, name) || !HasRoot(data, root)) {
        // A file refused for a value too long says which.
        if (data.WasReadRefused())
            LogPluginError("refused", data.GetReadError().c_str());
        data.Parse("", 0);
        return false;
    }
    return true;
}

bool LoadPluginXmlFile(const char* path, const char* root, Velk::Serialization::CXmlDataObject& data)
{
    struct stat info {};
    if (!path || ::stat(path, &info) != 0 || !S_ISREG(info.st_mode) || size_t(info.st_size) > kMaxPluginFileSize) {
        data.Parse("", 0);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text;
    text.resize(size_t(info.st_size));
    if (!in.read(text.data(), std::streamsize(text.size())) || in.peek() != EOF) {
        data.Parse("", 0);
        return false;
    }
    return ParsePluginXml(text.data(), text.size(), root, data, path);
}

bool SavePluginXmlFile(const Velk::Serialization::CXmlDataObject& data, const char* path)
{
    if (!path || !*path)
        return false;
    const std::string temporary = std::string(path) + ".tmp-" + std::to_string(::getpid());
    if (!data.SaveFile(temporary.c_str())) {
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::string FileTitle(const char* path)
{
    if (!path)
        return std::string();
    const char* slash = std::strrchr(path, '/');
    std::string name(slash ? slash + 1 : path);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

std::string NormalisedPath(const char* path)
{
    Velk::System::CFilePath normalised(path ? path : "");
    normalised.Normalize();
    return normalised.GetString();
}

std::string CurrentFactorySkinPath(const std::string& path, const std::string& factorySkin)
{
    const std::string skin = NormalisedPath(factorySkin.c_str());
    const size_t slash = skin.rfind('/');
    if (path.empty() || slash == std::string::npos)
        return path;
    const std::string folder = skin.substr(0, slash + 1);
    const std::string former = folder + "Default/Default.xml";
    std::string named = path;
    constexpr const char* kVariable = "%FACTORY_SKINS_PATH%/";
    if (named.compare(0, std::strlen(kVariable), kVariable) == 0)
        named = folder + named.substr(std::strlen(kVariable));
    if (NormalisedPath(named.c_str()) != former || Velk::System::PathExists(former.c_str()))
        return path;
    return skin;
}

} // namespace Velk::Audio::Plugin

#include "audio/plugin/gui/dialogs/CMIDICCSetting.h"
#include "core/containers/IConstVector.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"

namespace Velk::Audio::Plugin {

namespace {

class CCCListWriter : public Velk::Serialization::ISerialize
{
public:
    explicit CCCListWriter(const Velk::Containers::IConstVector<IMIDICCSetting>& settings) : m_settings(settings) {}
    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override
    {
        const int count = int(m_settings.GetCount());
        bool ok = stream.WriteInt("count", count);
        for (int i = 0; i < count; ++i) {
            const IMIDICCSetting* item = m_settings.GetAt(i);
            const std::string key = "setting" + std::to_string(i);
            if (const auto* setting = dynamic_cast<const CMIDICCSetting*>(item))
                ok = stream.WriteObject(key.c_str(), *setting) && ok;
            else if (item)
                ok = stream.WriteObject(key.c_str(), CMIDICCSetting(*item)) && ok;
        }
        return ok;
    }

private:
    const Velk::Containers::IConstVector<IMIDICCSetting>& m_settings;
};

class CCCListReader : public Velk::Serialization::IDeSerialize
{
public:
    CCCListReader(std::vector<CMIDICCSetting>& settings, const CMIDICCSetting& prototype)
        : m_settings(settings), m_prototype(prototype) {}
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override
    {
        int count = -1;
        if (!stream.ReadInt("count", count) || count < 0 || count > kMaxStoredListCount)
            return false;
        m_settings.clear();
        m_settings.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            m_settings.push_back(m_prototype);
            const std::string key = "setting" + std::to_string(i);
            if (!stream.ReadObject(key.c_str(), m_settings.back()))
                return false;
        }
        return true;
    }

private:
    std::vector<CMIDICCSetting>& m_settings;
    const CMIDICCSetting& m_prototype;
};

} // namespace

bool WriteCCSettingsList(Velk::Serialization::IWriteDataStream& stream, const char* key,
                         const Velk::Containers::IConstVector<IMIDICCSetting>& settings)
{
    return stream.WriteObject(key, CCCListWriter(settings));
}

bool ReadCCSettingsList(const Velk::Serialization::IReadDataStream& stream, const char* key,
                        std::vector<CMIDICCSetting>& settings, const CMIDICCSetting& prototype)
{
    std::vector<CMIDICCSetting> read;
    CCCListReader reader(read, prototype);
    if (!stream.ReadObject(key, reader))
        return false;
    settings.swap(read);
    return true;
}

void LogPluginError(const char* what, const char* path)
{
    std::fprintf(stderr, "CV Vantrel: %s: %s\n", what ? what : "error", path ? path : "");
}

} // namespace Velk::Audio::Plugin
