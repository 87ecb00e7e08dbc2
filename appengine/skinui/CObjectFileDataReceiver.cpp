#include "appengine/skinui/CObjectFileDataReceiver.h"

#include "core/containers/CCharString.h"
#include "core/files/CFilePath.h"
#include "core/utilities/StringFunctions.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "gui/dragdrop/ClipboardData.h"

#include <memory>

namespace Velk::AppEngine {

namespace {

class CFileDropName : public Velk::GUI::FormatNamesIterator
{
public:
    bool IsDone() const override { return m_done; }
    void Stop() override { m_done = true; }
    void Start() override { m_done = false; }
    void Next() override { m_done = true; }
    const char* GetValue() const override { return m_done ? nullptr : Velk::GUI::Win32::GetFileDropFormatName(); }

private:
    bool m_done = false;
};

// "*" and the file name's extension from its last '.' ("*" without one).
std::string ExtensionPattern(const char* path)
{
    std::unique_ptr<char[]> name(Velk::System::CFilePath(path).GetFileName());
    const std::string text = name ? name.get() : "";
    const size_t dot = text.rfind('.');
    return "*" + (dot == std::string::npos ? std::string() : text.substr(dot));
}

} // namespace

CObjectFileDataReceiver::CObjectFileDataReceiver(const std::string& applicativeType, GUIActions::IWritableParam* alive,
                                                 Velk::Runtime::IDynamicObject* object, std::string fileTypes,
                                                 IWritableString* pathString, IWritableString* nameString,
                                                 const std::string& rootPaths)
    : m_fileTypes(std::move(fileTypes))
    , m_pathString(pathString)
    , m_nameString(nameString)
{
    m_loader.applicativeType = applicativeType;
    m_loader.alive = alive;
    m_loader.object = object;
    m_roots.AddPaths(rootPaths.c_str(), ',');
}

bool CObjectFileDataReceiver::Accept(Velk::System::IClipboard& clipboard) const
{
    if (!Velk::GUI::Win32::HasFileDrop(clipboard))
        return false;
    if (m_fileTypes.empty() || m_fileTypes == "*.*")
        return true;
    Velk::Core::CCharString path;
    if (!Velk::GUI::Win32::ReadFileDrop(clipboard, path))
        return false;
    return Velk::CoreUtilities::ContainsToken(ExtensionPattern(path.GetString()).c_str(), m_fileTypes.c_str(), ',');
}

Velk::GUI::FormatNamesIterator* CObjectFileDataReceiver::BuildSupportedTypesIterator()
{
    return new CFileDropName();
}

bool CObjectFileDataReceiver::LoadData(Velk::System::IClipboard& clipboard)
{
    // Only what the filter takes is loaded, whoever calls.
    Velk::Core::CCharString dropped;
    if (!Accept(clipboard) || !Velk::GUI::Win32::ReadFileDrop(clipboard, dropped))
        return false;
    Velk::Core::CCharString relative(dropped);
    const bool inRoot = !m_roots.IsEmpty() && m_roots.FindContainingFolder(relative) >= 0;
    // A relative path means the root only to a path string and to an object's
    // own loader; the file reader would take it from the working folder, a
    // file other than the one dropped.
    const bool takesRelative =
        m_loader.applicativeType == "system::filepath" ||
        (m_loader.object && m_loader.object->GetInterface(Velk::DataModel::ModelFaces::kFileLoader));
    using GUIActions::EPathOrigin;
    bool loaded = inRoot && takesRelative && m_loader.Load(relative.GetString(), EPathOrigin::Dropped);
    if (!loaded)
        loaded = m_loader.Load(dropped.GetString(), EPathOrigin::Dropped);
    if (!loaded)
        return false;
    if (m_pathString)
        m_pathString->SetValue(inRoot ? relative.GetString() : dropped.GetString());
    if (m_nameString) {
        std::unique_ptr<char[]> name(Velk::System::CFilePath(dropped.GetString()).GetFileNameWithoutExtension());
        m_nameString->SetValue(name ? name.get() : "");
    }
    return true;
}

} // namespace Velk::AppEngine
