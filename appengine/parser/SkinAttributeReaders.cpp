#include "appengine/parser/SkinAttributeReaders.h"

#include "appengine/access/ContentBudgets.h"
#include "appengine/access/ContentFolders.h"
#include "appengine/parser/CContentLoadBudget.h"
#include "core/files/ConfinedFiles.h"
#include "core/serialization/IMessageLog.h"

#include "core/attributes/INamedAttributes.h"
#include "core/containers/IConstValueIterator.h"
#include "core/files/CFilePath.h"
#include "core/utilities/StringFunctions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace Velk::AppEngine {

using Velk::CoreUtilities::StringEquals;

namespace {

bool ReadBoolWord(const char* value, int& result)
{
    if (StringEquals(value, "true")) {
        result = 1;
        return true;
    }
    if (StringEquals(value, "false")) {
        result = 0;
        return true;
    }
    return false;
}

double FloatAttribute(const Velk::Containers::IConstNamedAttributes& attributes, const char* name,
                      double defaultValue)
{
    const char* value = attributes.GetValue(name);
    if (!value)
        return defaultValue;
    double number = 0.0;
    if (Velk::CoreUtilities::ParseDouble(value, number) > 0)
        return number;
    int word = 0;
    return ReadBoolWord(value, word) ? double(word) : defaultValue;
}

} // namespace

bool ParseWholeDouble(const char* text, double& value)
{
    if (!text || !*text)
        return false;
    double number = 0.0;
    const int32_t consumed = Velk::CoreUtilities::ParseDouble(text, number);
    if (consumed <= 0 || text[consumed] != '\0')
        return false;
    value = number;
    return true;
}

bool ParseWholeInt(const char* text, int& value)
{
    if (!text || !*text)
        return false;
    const char* digits = text + ((*text == '-' || *text == '+') ? 1 : 0);
    if (*digits < '0' || *digits > '9')
        return false;
    errno = 0;
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (*end != '\0' || errno == ERANGE || number > INT_MAX || number < INT_MIN)
        return false;
    value = int(number);
    return true;
}

bool AttributeEquals(const Velk::Containers::IConstNamedAttributes& attributes, const char* name, const char* text)
{
    return StringEquals(attributes.GetValue(name), text) &&
           (attributes.GetValue(name) != nullptr) == (text != nullptr);
}

bool IsAttributeTrue(const Velk::Containers::IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    return value && (std::strcmp(value, "true") == 0 || std::strcmp(value, "1") == 0);
}

bool IsAttributeFalse(const Velk::Containers::IConstNamedAttributes& attributes, const char* name)
{
    const char* value = attributes.GetValue(name);
    return value && (std::strcmp(value, "false") == 0 || std::strcmp(value, "0") == 0);
}

int GetIntAttribute(const Velk::Containers::IConstNamedAttributes& attributes, const char* name, int defaultValue)
{
    const char* value = attributes.GetValue(name);
    if (!value)
        return defaultValue;
    int number = 0;
    if (Velk::CoreUtilities::ParseInt(value, number, 10) > 0)
        return number;
    int word = 0;
    return ReadBoolWord(value, word) ? word : defaultValue;
}

double GetFloatAttribute(const Velk::Containers::IConstNamedAttributes& attributes, const char* name,
                         double defaultValue)
{
    return FloatAttribute(attributes, name, defaultValue);
}

double GetFloatAttribute(const Velk::Containers::IConstNamedAttributes& attributes, const char* name,
                         float defaultValue)
{
    return FloatAttribute(attributes, name, double(defaultValue));
}

int GetIntAttributeStrict(const Velk::Containers::IConstNamedAttributes& attributes, const char* name,
                          int defaultValue)
{
    const char* value = attributes.GetValue(name);
    int number = 0;
    if (ParseWholeInt(value, number))
        return number;
    int word = 0;
    return ReadBoolWord(value, word) ? word : defaultValue;
}

double GetDoubleAttributeStrict(const Velk::Containers::IConstNamedAttributes& attributes, const char* name,
                                double defaultValue)
{
    const char* value = attributes.GetValue(name);
    if (!value)
        return defaultValue;
    if (!*value)
        return 0.0;
    double number = 0.0;
    if (ParseWholeDouble(value, number))
        return number;
    int word = 0;
    return ReadBoolWord(value, word) ? double(word) : defaultValue;
}

void ReadColorAttribute(Velk::Graphics::CColor3& colour, const Velk::Containers::IConstNamedAttributes& attributes,
                        const char* name, const Velk::Graphics::CColor3& defaultColour)
{
    const char* value = attributes.GetValue(name);
    if (!value || !std::strchr(value, '#')) {
        colour = defaultColour;
        return;
    }
    // Leading hexadecimal digits only; the bytes above the lowest three drop out.
    unsigned long long v = 0;
    for (const char* p = value + 1; *p; ++p) {
        int digit;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if (*p >= 'a' && *p <= 'f')
            digit = *p - 'a' + 10;
        else if (*p >= 'A' && *p <= 'F')
            digit = *p - 'A' + 10;
        else
            break;
        v = ((v << 4) | unsigned(digit)) & 0xFFFFFFFFull;
    }
    colour.r = uint8_t((v >> 16) & 0xFF);
    colour.g = uint8_t((v >> 8) & 0xFF);
    colour.b = uint8_t(v & 0xFF);
}

char* ResolveFileAttribute(const Velk::Containers::IConstNamedAttributes& attributes, const char* name,
                           const char* baseFolder)
{
    const char* value = attributes.GetValue(name);
    if (!value)
        return nullptr;
    Velk::System::CFilePath path(value);
    path.Normalize();
    if (!path.IsAbsolute()) {
        Velk::System::CFilePath joined(baseFolder);
        joined.Append(path.GetString());
        joined.Normalize();
        path = joined;
    }
    return path.CreateCopy();
}

void CopyPrefixedAttributes(const Velk::Containers::IConstNamedAttributes& attributes,
                            Velk::Containers::INamedAttributes& destination, const char* prefix)
{
    const size_t length = prefix ? std::strlen(prefix) : 0;
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> names(attributes.GetNames());
    std::unique_ptr<Velk::Containers::IConstValueIterator<const char*>> values(attributes.GetValues());
    if (!names || !values)
        return;
    for (names->Start(), values->Start(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next()) {
        const char* attributeName = names->GetValue();
        if (length == 0)
            destination.SetValue(attributeName, values->GetValue());
        else if (std::strncmp(attributeName, prefix, length) == 0)
            destination.SetValue(attributeName + length, values->GetValue());
    }
}

namespace {

// Why a confined open failed, as a skin author reads it.
const char* OpenFailureReason(int error)
{
    switch (error) {
    case ENOENT: return "it does not exist";
    case ELOOP: return "it is reached through a link, which a skin's files may not be";
    case EACCES:
    case EXDEV: return "it is outside the folders a skin may read";
    case ENOTDIR: return "a folder on its way is not a folder, or is reached through a link";
    case EISDIR: return "it is a folder";
    default: return "";
    }
}

// The folders the running load reads from, the product's without one.
std::vector<std::string> LoadReadableFolders()
{
    CContentLoadBudget* budget = CContentLoadBudget::GetCurrent();
    return budget && !budget->GetReadableFolders().empty() ? budget->GetReadableFolders()
                                                           : GetContentReadableFolders();
}

} // namespace

bool IsReadableContentFile(const char* path, std::string& reason)
{
    const std::string file = Velk::CoreUtilities::NonNull(path);
    if (!Velk::System::IsAcceptablePathText(file)) {
        reason = "it cannot be opened";
        return false;
    }
    const int handle = Velk::System::OpenConfinedFile(file, std::string(), LoadReadableFolders(), O_RDONLY);
    if (handle < 0) {
        reason = OpenFailureReason(errno);
        if (reason.empty())
            reason = errno == ENXIO ? "it is not a regular file" : "it cannot be opened";
        return false;
    }
    ::close(handle);
    return true;
}

bool LoadTextFile(const char* path, char*& text, Velk::Core::IMessageLog* log)
{
    text = nullptr;
    const std::string file = Velk::CoreUtilities::NonNull(path);
    const auto fail = [&](const char* what, const char* why = nullptr) {
        if (log)
            log->Log(0,
                     (std::string(what) + " '" + Velk::System::PrintablePath(file) + "'" +
                      (why && *why ? std::string(": ") + why : std::string()))
                         .c_str(),
                     0);
        return false;
    };
    CContentLoadBudget* budget = CContentLoadBudget::GetCurrent();
    const std::vector<std::string> folders = LoadReadableFolders();
    if (!Velk::System::IsAcceptablePathText(file))
        return fail("Failed to open file");
    if (budget && !budget->Charge(CContentLoadBudget::kDocuments, 1))
        return fail("Failed to load file");
    const int handle = Velk::System::OpenConfinedFile(file, std::string(), folders, O_RDONLY);
    if (handle < 0)
        return fail("Failed to open file", OpenFailureReason(errno));
    const size_t limit =
        budget ? budget->GetRemaining(CContentLoadBudget::kDocumentBytes) : ContentBudgets::kMaxDocumentBytes;
    std::string content;
    if (!Velk::System::ReadWholeFile(handle, content, limit) ||
        (budget && !budget->Charge(CContentLoadBudget::kDocumentBytes, content.size())))
        return fail("Failed to load file");
    if (content.empty())
        return true;
    text = new char[content.size() + 1];
    std::memcpy(text, content.c_str(), content.size() + 1);
    return true;
}

} // namespace Velk::AppEngine
