#include "appengine/actions/ObjectExchange.h"

#include "appengine/access/CSkinAuthority.h"
#include "appengine/access/ContentBudgets.h"
#include "appengine/actions/ContentAccess.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/files/ConfinedFiles.h"
#include "core/serialization/CXmlDataObject.h"
#include "core/serialization/XmlMarkupScan.h"
#include "datamodel/persistence/CDataModelPersistencyPolicy.h"
#include "datamodel/persistence/MetaDataSerialization.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "datamodel/values/CustomPropertyFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <utility>

namespace Velk::AppEngine::GUIActions {

namespace {

// An XML data object that carries the "ApplicativeContext" of a load or save.
class CContextXmlDataObject : public Velk::Serialization::CXmlDataObject
{
public:
    CContextXmlDataObject(const char* rootName, const std::string& context)
        : CXmlDataObject(rootName)
    {
        if (!context.empty()) {
            m_context.SetValue("ApplicativeContext", context.c_str());
            SetState(GetMode(), &m_context, false);
        }
    }

private:
    Velk::Containers::CNamedAttributes m_context;
};

// A private folder for one save, gone with the holder.
class CScratchFolder
{
public:
    CScratchFolder()
    {
        const char* temp = std::getenv("TMPDIR");
        std::string pattern = std::string(temp && *temp == '/' ? temp : "/tmp") + "/velk-save-XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~CScratchFolder()
    {
        if (!m_path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// The file name's extension with its dot ("" without one): savers and
// loaders are chosen by it.
std::string ExtensionOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? std::string() : path.substr(dot);
}

std::string ReadText(const Velk::Serialization::IReadDataStream& stream, const char* name, bool& present)
{
    char* text = nullptr;
    present = stream.ReadString(name, &text);
    std::unique_ptr<char[]> owned(text);
    return text ? text : "";
}

} // namespace

std::string GetObjectDataType(Velk::Runtime::IDynamicObject* object)
{
    if (!object)
        return std::string();
    const char* ids[] = {Velk::Runtime::ModelInterfaceIds::kConstCaptureParam,
                         Velk::Runtime::ModelInterfaceIds::kConstCaptureString,
                         Velk::Runtime::ModelInterfaceIds::kConstCaptureCurve,
                         Velk::Runtime::ModelInterfaceIds::kConstCaptureSurface,
                         Velk::Runtime::ModelInterfaceIds::kConstCaptureCustomProperty,
                         Velk::Runtime::ModelInterfaceIds::kConstObjectsGroup};
    for (const char* id : ids)
        if (object->GetInterface(id))
            return id;
    return std::string();
}

std::string GetPrivateClipboardType(const std::string& applicativeType, Velk::Runtime::IDynamicObject* object)
{
    return "_CorvanelAudio_-[" + applicativeType + "]-" + kObjectClipboardTypeId + GetObjectDataType(object);
}

bool SaveObjectToFile(Velk::Runtime::IDynamicObject* object, const char* path, const std::string& applicativeType,
                      const std::string& context)
{
    if (!object)
        return false;
    if (auto* saver = static_cast<Velk::DataModel::IFileSaver*>(
            object->GetInterface(Velk::DataModel::ModelFaces::kFileSaver)))
        if (saver->Save(path))
            return true;
    CContextXmlDataObject file("Export", context);
    const bool written = file.WriteString("applicative_type", applicativeType.c_str()) &&
                         file.WriteString("data_type", GetObjectDataType(object).c_str()) &&
                         Velk::DataModel::SaveObject(file, "content", object,
                                                     Velk::DataModel::GetDefaultPersistencyPolicy());
    return written && file.SaveFile(path);
}

std::string DescribeUnsavedValue(Velk::Runtime::IDynamicObject* object, const std::string& objectName)
{
    const auto* text = Velk::DataModel::ModelFaces::Query<Velk::DataModel::ModelFaces::IConstString>(object);
    const char* value = text ? text->GetValue() : nullptr;
    const size_t length = value ? std::strlen(value) : 0;
    // The writer counts the text as it prints it, where an escape takes up
    // to six bytes.
    if (length <= Velk::Serialization::kMaxXmlDataBytes / 6)
        return std::string();
    return "not written, the value of '" + Velk::System::PrintablePath(objectName) + "' is " +
           std::to_string(length) + " bytes long, longer than a saved value may be once written (" +
           std::to_string(Velk::Serialization::kMaxXmlDataBytes >> 20) + " MiB).";
}

bool SaveObjectToContentFile(Velk::Runtime::IDynamicObject* object, const std::string& path,
                             const std::string& applicativeType, const std::string& context,
                             const std::string& dataFolder, Velk::Core::IMessageLog* log,
                             const std::shared_ptr<CDataFolderAccount>& account, const std::string& objectName)
{
    if (!object)
        return false;
    if (dataFolder.empty() || !Velk::System::IsAcceptablePathText(path) ||
        !Velk::System::IsBelowFolders(path, std::string(), {dataFolder})) {
        ReportRefusal(log, path,
                      "refused to write, a skin saves only in its own data folder" +
                          (dataFolder.empty() ? std::string(".")
                                              : " '" + Velk::System::PrintablePath(dataFolder) + "'."));
        return false;
    }
    const std::string absolute = Velk::System::AbsoluteContentPath(path);
    Velk::System::CConfinedEntry entry;
    if (!OpenDataFolderEntry(absolute, entry)) {
        if (Velk::System::IsConfinementRefusal(errno))
            ReportRefusal(log, path, "refused to write, a link or something else is in the way.");
        return false;
    }
    // Written whole into a private folder first (a saver writes by name),
    // then moved in below the writable folder without following a link.
    CScratchFolder scratch;
    if (scratch.Path().empty())
        return false;
    const std::string staged = scratch.Path() + "/object" + ExtensionOf(absolute);
    if (!SaveObjectToFile(object, staged.c_str(), applicativeType, context)) {
        if (const std::string why = DescribeUnsavedValue(object, objectName); !why.empty())
            ReportRefusal(log, path, why);
        return false;
    }
    std::string bytes;
    const int file = ::open(staged.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0 || !Velk::System::ReadWholeFile(file, bytes, ContentBudgets::kMaxObjectFileBytes)) {
        ReportRefusal(log, path, "not written, the saved object is larger than a skin may write.");
        return false;
    }
    // The folder's total holds what writers running together reserve.
    std::unique_ptr<CDataFolderAccount::CWrite> reservation = CDataFolderAccount::BeginWrite(account);
    if (reservation && !reservation->Reserve(bytes.size())) {
        ReportRefusal(log, path,
                      "not written, the skin's data folder would hold more than it may (" +
                          std::to_string(ContentBudgets::kMaxDataFolderBytes >> 20) + " MiB in all).");
        return false;
    }
    struct stat replaced {};
    const bool existed = ::fstatat(entry.Folder(), entry.Name().c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0 &&
                         S_ISREG(replaced.st_mode);
    if (Velk::System::WriteConfinedEntry(entry, bytes.data(), bytes.size())) {
        if (reservation)
            reservation->Keep(existed ? size_t(replaced.st_size) : 0);
        return true;
    }
    if (Velk::System::IsConfinementRefusal(errno))
        ReportRefusal(log, path, "refused to write, a link or something else is in the way.");
    return false;
}

CAlivePause::CAlivePause(IWritableParam* alive)
{
    if (alive && alive->GetValue() != 0.0) {
        m_alive = alive;
        m_alive->SetValue(0.0);
    }
}

CAlivePause::~CAlivePause()
{
    if (m_alive)
        m_alive->SetValue(1.0);
}

bool CObjectFileLoader::Load(const char* path, EPathOrigin origin)
{
    if (!object || !path)
        return false;
    CAlivePause pause(alive);
    if (applicativeType == "system::filepath")
        if (auto* text = static_cast<IWritableString*>(
                object->GetInterface(Velk::Runtime::ModelInterfaceIds::kCaptureString))) {
            text->SetValue(path);
            return true;
        }
    // A content path is opened below the folders the product gives the skin,
    // with no link followed, unless the user chose it in a dialog of the
    // skin's window.
    int opened = -1;
    if (origin == EPathOrigin::Content && !(authority && authority->MayReadChosen(path))) {
        if (!Velk::System::IsAcceptablePathText(path)) {
            ReportRefusal(log, path, "refused to read, not a file name.");
            return false;
        }
        opened = Velk::System::OpenConfinedFile(path, std::string(), readable,
                                                O_RDONLY | O_NONBLOCK | O_NOCTTY);
        if (opened < 0) {
            if (Velk::System::IsConfinementRefusal(errno))
                ReportRefusal(log, path,
                              "refused to read, a skin reads only in its own folder, the product's folders and what "
                              "the user chose.");
            return false;
        }
    }
    struct SCloser
    {
        int& file;
        ~SCloser()
        {
            if (file >= 0)
                ::close(file);
        }
    } closer {opened};
    if (auto* loader = static_cast<Velk::DataModel::IFileLoader*>(
            object->GetInterface(Velk::DataModel::ModelFaces::kFileLoader))) {
        if (origin == EPathOrigin::UserChoice)
            return loader->LoadUserChoice(path);
        if (!loader->MayLoadForContent(path)) {
            ReportRefusal(log, path,
                          "refused to load, a plug-in module loads only from the plug-in folders or from the user's "
                          "own choice in a file dialog.");
            return false;
        }
        return loader->Load(path);
    }
    CContextXmlDataObject file("Export", loadContext);
    // A file saved before values were limited may hold a longer one: it is
    // told, naming what it was to be loaded into.
    const auto tellRefused = [this, &file, path] {
        if (!file.WasReadRefused() || !log)
            return;
        std::string text = file.GetReadError();
        if (text.find(" is longer than ") != std::string::npos)
            text = (objectName.empty() ? std::string() : "'" + Velk::System::PrintablePath(objectName) + "' ") +
                   "not loaded from '" + Velk::System::PrintablePath(path) + "': it holds a value longer than a saved value may (" +
                   std::to_string(Velk::Serialization::kMaxXmlDataBytes >> 20) +
                   " MiB), as files saved before that limit may; it is not read (" + text + ").";
        log->Log(0, text.c_str(), 0);
    };
    if (opened >= 0) {
        std::string text;
        const int reading = std::exchange(opened, -1);
        if (!Velk::System::ReadWholeFile(reading, text, ContentBudgets::kMaxObjectFileBytes))
            return false;
        if (!file.Parse(text.data(), text.size(), Velk::System::PrintablePath(path).c_str())) {
            tellRefused();
            return false;
        }
    } else if (!file.LoadFile(path)) {
        tellRefused();
        return false;
    }
    bool present = false;
    const std::string fileApplicative = ReadText(file, "applicative_type", present);
    if (present && !applicativeType.empty() && fileApplicative != applicativeType)
        return false;
    const std::string dataType = GetObjectDataType(object);
    const std::string fileDataType = ReadText(file, "data_type", present);
    if (present && !dataType.empty() && fileDataType != dataType)
        return false;
    return Velk::DataModel::LoadObject(file, "content", object, Velk::DataModel::GetDefaultPersistencyPolicy());
}

} // namespace Velk::AppEngine::GUIActions
