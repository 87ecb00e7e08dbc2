#include "appengine/actions/COpenURLAction.h"

#include "appengine/actions/ContentAccess.h"
#include "appengine/actions/FindObjectOfType.h"
#include "appengine/helpers/COpenUrlFunctionWrapperCommand.h"
#include "core/files/ConfinedFiles.h"
#include "core/files/FileSystem.h"
#include "core/shell/OpenableDocuments.h"
#include "core/system/HeldLocks.h"
#include "gui/windows/MessageBox.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <set>
#include <utility>

namespace Velk::AppEngine::GUIActions {

namespace {

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Texts that name a web address rather than a file: they are checked as
// addresses (and refused when malformed), never looked up as files.
bool IsWebAddressForm(const std::string& location)
{
    const std::string lower = Lower(location.substr(0, 7));
    return lower.rfind("http:", 0) == 0 || lower.rfind("https:", 0) == 0 || lower.rfind("mailto:", 0) == 0;
}

} // namespace

bool ResolveOpenableFile(const Velk::System::CSearchPathList& roots, const std::vector<std::string>& readable,
                         std::string& location, int preferred, bool folders)
{
    if (roots.IsEmpty() || location.empty() || !Velk::System::IsAcceptablePathText(location))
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
    // Opened down from the product's folders with no link followed, the
    // root's own components included: the file checked is one of the
    // skin's, not what a link in its folder points to.
    const int opened = folders ? Velk::System::OpenConfinedFolder(path.GetString(), std::string(), readable)
                               : Velk::System::OpenConfinedFile(path.GetString(), std::string(), readable,
                                                                O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (opened < 0)
        return false;
    struct stat status {};
    const bool known = fstat(opened, &status) == 0;
    // Where the file really is, for the box and the opener.
    char real[4096];
    const ssize_t length = ::readlink(Velk::System::OpenedFilePath(opened).c_str(), real, sizeof(real) - 1);
    // Only documents of the types the desktop shows rather than runs, by
    // name and by content; nothing anybody may execute.
    const bool openable =
        known && length > 0 && length < ssize_t(sizeof(real) - 1) &&
        (folders ? S_ISDIR(status.st_mode)
                 : S_ISREG(status.st_mode) && (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0 &&
                       Velk::System::IsOpenableDocumentName(path.GetString()) &&
                       Velk::System::IsOpenableDocumentName(std::string(real, size_t(length))) &&
                       Velk::System::IsOpenableDocumentContent(opened));
    close(opened);
    if (!openable)
        return false;
    location.assign(real, size_t(length));
    return true;
}

COpenURLAction::COpenURLAction(const SSettings& settings)
    : m_url(settings.url)
    , m_application(settings.application)
    , m_urlStringId(settings.urlStringId)
    , m_applicationStringId(settings.applicationStringId)
    , m_rootIndexParamId(settings.rootIndexParamId)
    , m_rootPath(settings.rootPath)
{
}

bool COpenURLAction::Connect(IAppModelConnect& connection)
{
    using Velk::Runtime::ModelInterfaces::IConstCaptureString;
    const auto string = [&](TModelObjectRef<IConstCaptureString>& ref, const std::string& id) {
        ref.Connect(connection, id, GetMessageLog(), Velk::Runtime::ModelInterfaceIds::kConstCaptureString, "string");
    };
    string(m_urlString, m_urlStringId);
    string(m_applicationString, m_applicationStringId);
    m_rootIndexParam.Connect(connection, m_rootIndexParamId, GetMessageLog(),
                             Velk::Runtime::ModelInterfaceIds::kConstCaptureParam, "parameter");
    return true;
}

void COpenURLAction::Disconnect()
{
    m_urlString.Reset();
    m_applicationString.Reset();
    m_rootIndexParam.Reset();
}

std::string COpenURLAction::OpenableTarget()
{
    Velk::Core::IMessageLog* log = m_refusals.To(GetRunLog());
    if (IsWebAddressForm(m_url)) {
        // The same check as the skin function "OpenUrl": a mail address
        // keeps only the fields that fill in a message.
        std::string address = MakeOpenableUrl(m_url.c_str());
        if (address.empty())
            ReportRefusal(log, m_url, "refused to open, not a well-formed http, https or mailto address.");
        return address;
    }
    Velk::System::CSearchPathList roots;
    const std::vector<std::string> readable = m_folders.Readable(GetSkinFolder(), GetAuthority());
    FillAllowedRootFolders(roots, m_rootPath, readable, log);
    const int preferred = m_rootIndexParam ? static_cast<int>(std::trunc(m_rootIndexParam->GetValue())) : -1;
    std::string location = m_url;
    if (!ResolveOpenableFile(roots, readable, location, preferred, false)) {
        ReportRefusal(log, m_url,
                      "refused to open, a document must be a file in the skin's folders that the desktop does not "
                      "run.");
        return std::string();
    }
    return location;
}

namespace {

// The programs the user declined, per skin folder, for the program's life:
// a skin that asks again (another action, another file, a reload) is not
// asked about again.
class CDeclinedPrograms
{
public:
    bool Has(const std::string& skin, const std::string& program)
    {
        std::lock_guard hold(m_lock);
        return m_declined.count({skin, program}) != 0;
    }
    void Add(const std::string& skin, const std::string& program)
    {
        std::lock_guard hold(m_lock);
        constexpr size_t kMaxKept = 4096;
        if (m_declined.size() < kMaxKept)
            m_declined.insert({skin, program});
    }

private:
    Velk::System::TMutex<Velk::System::ELockKind::Network> m_lock;
    std::set<std::pair<std::string, std::string>> m_declined;
};

CDeclinedPrograms& DeclinedPrograms()
{
    static CDeclinedPrograms declined;
    return declined;
}

} // namespace

bool AnswersTheUser(CSkinAuthority& authority, Velk::Core::IMessageLog* log, const std::string& what)
{
    if (authority.TakeUserOpen())
        return true;
    ReportRefusal(log, what,
                  "not opened, a skin opens addresses, documents and programs only in answer to a click or a key.");
    return false;
}

bool COpenURLAction::UserAgrees(const std::string& application, const std::string& target)
{
    if (DeclinedPrograms().Has(GetSkinFolder(), application)) {
        ReportRefusal(m_refusals.To(GetRunLog()), application, "not run, the user declined it before.");
        return false;
    }
    std::string text = "This skin asks to run the program\n\n" + Velk::System::PrintablePath(application);
    if (!target.empty())
        text += "\n\nto open\n\n" + Velk::System::PrintablePath(target);
    text += "\n\nRun it only when you trust the skin and know the program.";
    Velk::GUI::CMessageBoxDescription box;
    box.text = text.c_str();
    box.caption = "Run a program?";
    // The first button is the default: Enter, like closing the box, declines.
    box.labels[0] = "Do not run";
    box.labels[1] = "Run";
    box.labelCount = 2;
    box.severity = 3;
    if (Velk::GUI::ShowMessageBox(box) == 1)
        return true;
    DeclinedPrograms().Add(GetSkinFolder(), application);
    ReportRefusal(m_refusals.To(GetRunLog()), application, "not run, the user did not agree.");
    return false;
}

void COpenURLAction::Execute()
{
    if (!AllPresentOrTell(GetRunLog(), "OpenUrl", m_urlString, m_applicationString, m_rootIndexParam))
        return;
    if (m_urlString)
        m_url = Velk::CoreUtilities::NonNull(m_urlString->GetValue());
    if (m_applicationString)
        m_application = Velk::CoreUtilities::NonNull(m_applicationString->GetValue());
    if (m_url.empty() && m_application.empty())
        return;
    if (!AnswersTheUser(GetAuthority(), m_refusals.To(GetRunLog()), m_url.empty() ? m_application : m_url))
        return;
    std::string target;
    if (!m_url.empty()) {
        target = OpenableTarget();
        if (target.empty())
            return;
    }
    if (m_application.empty()) {
        // A document or an address goes to the desktop's opener, which shows
        // it and runs nothing.
        Velk::System::ShellOpen(target.c_str(), nullptr);
        return;
    }
    const std::string application = NormalizedPath(m_application);
    if (!Velk::System::IsAcceptablePathText(application)) {
        ReportRefusal(m_refusals.To(GetRunLog()), m_application, "not run, not a program name.");
        return;
    }
    if (UserAgrees(application, target))
        Velk::System::ShellOpen(target.empty() ? nullptr : target.c_str(), application.c_str());
}

COpenDirectoryAction::COpenDirectoryAction(std::string location, std::string locationStringId,
                                           const std::string& rootPath)
    : m_location(std::move(location))
    , m_locationStringId(std::move(locationStringId))
    , m_rootPath(rootPath)
{
}

bool COpenDirectoryAction::Connect(IAppModelConnect& connection)
{
    m_locationString.Connect(connection, m_locationStringId, GetMessageLog(),
                             Velk::Runtime::ModelInterfaceIds::kConstCaptureString, "string");
    return true;
}

void COpenDirectoryAction::Disconnect()
{
    m_locationString.Reset();
}

void COpenDirectoryAction::Execute()
{
    m_notOpened.clear();
    if (!AllPresentOrTell(GetRunLog(), "OpenDirectory", m_locationString))
        return;
    if (m_locationString)
        m_location = Velk::CoreUtilities::NonNull(m_locationString->GetValue());
    std::string location = NormalizedPath(m_location);
    if (location.empty())
        return;
    Velk::Core::IMessageLog* log = m_refusals.To(GetRunLog());
    if (!AnswersTheUser(GetAuthority(), log, m_location))
        return;
    Velk::System::CSearchPathList roots;
    const std::vector<std::string> readable = m_folders.Readable(GetSkinFolder(), GetAuthority());
    FillAllowedRootFolders(roots, m_rootPath, readable, log);
    if (!ResolveOpenableFile(roots, readable, location, -1, true)) {
        ReportRefusal(log, m_location, "refused to show, not a folder of the skin's folders.");
        return;
    }
    if (!Velk::System::ShellOpen(location.c_str(), nullptr))
        m_notOpened = location;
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
