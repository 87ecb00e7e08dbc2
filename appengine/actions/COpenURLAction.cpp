#include "appengine/actions/COpenURLAction.h"

#include "appengine/actions/FindObjectOfType.h"
#include "core/files/FileSystem.h"

#include <sys/stat.h>

#include <cctype>
#include <cmath>

namespace Velk::AppEngine::GUIActions {

namespace {

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

} // namespace

bool IsOpenableWebAddress(const std::string& location)
{
    return StartsWithNoCase(location, "http://") || StartsWithNoCase(location, "https://") ||
           StartsWithNoCase(location, "mailto:");
}

bool ResolveOpenableFile(const Velk::System::CSearchPathList& roots, std::string& location, int preferred, bool folders)
{
    if (roots.IsEmpty() || location.empty())
        return false;
    Velk::Core::CCharString path(NormalizedPath(location).c_str());
    roots.ResolvePath(path, true, preferred);
    if (folders && !Velk::System::IsDirectory(path.GetString())) {
        Velk::System::CFilePath parent(path);
        parent.GoToParent();
        path = parent;
    }
    // Inside a root folder (compared after both are normalised)?
    Velk::Core::CCharString relative(path);
    bool inside = roots.FindContainingFolder(relative) >= 0 && !Velk::System::CFilePath(relative).IsAbsolute();
    for (int i = 0; !inside && i < roots.GetCount(); ++i)
        inside = NormalizedPath(roots.GetPath(i)) == path.GetString();
    if (!inside)
        return false;
    struct stat status {};
    if (stat(path.GetString(), &status) != 0)
        return false;
    if (folders ? !S_ISDIR(status.st_mode)
                : (!S_ISREG(status.st_mode) || (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0))
        return false;
    location = path.GetString();
    return true;
}

COpenURLAction::COpenURLAction(const SSettings& settings)
    : m_url(settings.url)
    , m_application(settings.application)
    , m_urlStringId(settings.urlStringId)
    , m_rootIndexParamId(settings.rootIndexParamId)
{
    FillRootFolders(m_roots, settings.rootPath);
}

bool COpenURLAction::Connect(IAppModelConnect& connection)
{
    if (!m_urlStringId.empty())
        m_urlString = FindObjectOfType<Velk::Runtime::ModelInterfaces::IConstCaptureString>(
            connection, m_urlStringId.c_str(), GetMessageLog(), Velk::Runtime::ModelInterfaceIds::kConstCaptureString,
            "string");
    if (!m_rootIndexParamId.empty())
        m_rootIndexParam = FindObjectOfType<Velk::Runtime::ModelInterfaces::IConstCaptureParam>(
            connection, m_rootIndexParamId.c_str(), GetMessageLog(),
            Velk::Runtime::ModelInterfaceIds::kConstCaptureParam, "parameter");
    return true;
}

void COpenURLAction::Disconnect()
{
    m_urlString = nullptr;
    m_rootIndexParam = nullptr;
}

void COpenURLAction::Execute()
{
    if (m_urlString)
        m_url = Velk::CoreUtilities::NonNull(m_urlString->GetValue());
    if (m_url.empty() && m_application.empty())
        return;
    const std::string application = NormalizedPath(m_application);
    std::string target = m_url;
    if (!target.empty() && !IsOpenableWebAddress(target)) {
        const int preferred = m_rootIndexParam ? static_cast<int>(std::trunc(m_rootIndexParam->GetValue())) : -1;
        if (!ResolveOpenableFile(m_roots, target, preferred, false))
            return;
    }
    Velk::System::ShellOpen(target.c_str(), application.empty() ? nullptr : application.c_str());
}

COpenDirectoryAction::COpenDirectoryAction(std::string location, std::string locationStringId,
                                           const std::string& rootPath)
    : m_location(std::move(location))
    , m_locationStringId(std::move(locationStringId))
{
    FillRootFolders(m_roots, rootPath);
}

bool COpenDirectoryAction::Connect(IAppModelConnect& connection)
{
    if (!m_locationStringId.empty())
        m_locationString = FindObjectOfType<Velk::Runtime::ModelInterfaces::IConstCaptureString>(
            connection, m_locationStringId.c_str(), GetMessageLog(),
            Velk::Runtime::ModelInterfaceIds::kConstCaptureString, "string");
    return true;
}

void COpenDirectoryAction::Disconnect()
{
    m_locationString = nullptr;
}

void COpenDirectoryAction::Execute()
{
    if (m_locationString)
        m_location = Velk::CoreUtilities::NonNull(m_locationString->GetValue());
    std::string location = NormalizedPath(m_location);
    if (location.empty() || !ResolveOpenableFile(m_roots, location, -1, true))
        return;
    Velk::System::ShellOpen(location.c_str(), nullptr);
}

ICustomAction* COpenURLActionFactory::CreateAction(const Velk::Containers::IConstNamedAttributes& attributes)
{
    COpenURLAction::SSettings settings;
    settings.url = ReadAttribute(attributes, "url");
    settings.application = ReadAttribute(attributes, "application");
    settings.urlStringId = ReadAttribute(attributes, "url_string_id");
    settings.applicationStringId = ReadAttribute(attributes, "application_string_id");
    settings.rootIndexParamId = ReadAttribute(attributes, "root_path_index_param_id");
    settings.rootPath = ReadAttribute(attributes, "root_path");
    return new COpenURLAction(settings);
}

ICustomAction* COpenDirectoryActionFactory::CreateAction(const Velk::Containers::IConstNamedAttributes& attributes)
{
    return new COpenDirectoryAction(ReadAttribute(attributes, "url"), ReadAttribute(attributes, "url_string_id"),
                                    ReadAttribute(attributes, "root_path"));
}

} // namespace Velk::AppEngine::GUIActions
