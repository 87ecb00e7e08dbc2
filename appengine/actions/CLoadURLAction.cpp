#include "appengine/actions/CLoadURLAction.h"

#include "appengine/access/CRunBudget.h"
#include "appengine/access/CSkinAuthority.h"
#include "appengine/access/ContentBudgets.h"
#include "appengine/actions/CSequenceAction.h"
#include "appengine/actions/FindObjectOfType.h"
#include "appengine/actions/GUIActionSupport.h"
#include "appengine/actions/HttpGet.h"
#include "core/files/ConfinedFiles.h"
#include "core/files/FileSystem.h"
#include "core/system/CCancellableThreadInvoker.h"
#include "core/system/HeldLocks.h"
#include "datamodel/actions/IAction.h"

#include <utf8cpp/utf8.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace Velk::AppEngine::ModelActions {

using Velk::Runtime::ModelInterfaces::ICaptureParam;
using Velk::Runtime::ModelInterfaces::ICaptureString;
using Velk::Runtime::ModelInterfaces::IConstCaptureString;

// A file opened for the request, closed with its last holder.
struct CLoadURLAction::SOpenedFile
{
    explicit SOpenedFile(int opened) : file(opened) {}
    ~SOpenedFile() { ::close(file); }
    SOpenedFile(const SOpenedFile&) = delete;
    SOpenedFile& operator=(const SOpenedFile&) = delete;
    const int file;
};

// One request, shared by the action and the thread it runs on: the thread
// holds it (and all it uses) to its end, whatever became of the action.
struct CLoadURLAction::SRequest
{
    // Set before the thread starts, read only after.
    uint64_t generation = 0;
    std::string url;
    // The folder and name of the response file (none: no file), reached
    // without following a link when the request was made, and the account
    // of the skin's data folder it lies in (none for one the user chose).
    std::shared_ptr<Velk::System::CConfinedEntry> output;
    std::shared_ptr<CDataFolderAccount> folderAccount;
    // The skin's certificate file, opened as the request was made (none:
    // the system's, or refused when the skin names one).
    std::shared_ptr<SOpenedFile> caFile;
    bool caFileNamed = false;
    bool followRedirects = true;
    bool verifyCertificates = true;
    int connectionTimeout = 300;
    // Decided by what was connected: the thread looks nothing up.
    bool wantHeaders = false;
    bool wantBody = false;
    bool wantProgress = false;
    // The body's bytes in the window's account.
    std::shared_ptr<CRequestAccount::CBody> bodyAccount;
    // How updates reach the model thread (none: they are run by the action).
    std::shared_ptr<SPoster> poster;
    // Cleared to stop the request (a cancel, a re-run, the action's end).
    std::atomic<bool> running {true};
    // Model thread only: completed, or left (nothing of it is delivered).
    bool completed = false;

    Velk::System::TMutex<Velk::System::ELockKind::Network> lock;
    Velk::System::CMarkedCondition ended;
    // Under the lock:
    int status = 0;
    std::string headers;
    std::string body;
    std::string finalUrl;
    uint64_t received = 0;
    uint64_t total = 0;
    bool updateReady = true;
    // Why an address was not asked or an answer stopped ("" when neither).
    std::string refusal;
    // The thread's work is done.
    bool finished = false;
    // Updates are posted as they come (a threaded request, or one whose
    // run no longer waits for it).
    bool posting = false;
    // Model thread only: the rest of the sequences that ran a
    // threaded="false" request, resumed by its completion.
    std::shared_ptr<CSequenceAction::CWaiting> waiting;
};

// What a request posts through: the action's invoker while the action is
// connected, nothing once it disconnected or went.
struct CLoadURLAction::SPoster
{
    Velk::System::TMutex<Velk::System::ELockKind::Network> lock;
    CLoadURLAction* action = nullptr;
    Velk::System::CCancellableThreadInvoker* invoker = nullptr;
};

namespace {

// The request's callbacks as the HTTP module's sink.
template <class TResponse, class TData, class TProgress>
class THttpGetSink final : public IHttpGetSink
{
public:
    THttpGetSink(TResponse response, TData data, TProgress progress)
        : m_response(std::move(response))
        , m_data(std::move(data))
        , m_progress(std::move(progress))
    {
    }
    bool OnResponse(int status, const char* const* headers, size_t count) override
    {
        return m_response(status, headers, count);
    }
    bool OnData(const char* data, size_t length) override { return m_data(data, length); }
    bool OnProgress(uint64_t current, uint64_t total) override { return m_progress(current, total); }

private:
    TResponse m_response;
    TData m_data;
    TProgress m_progress;
};

template <class TResponse, class TData, class TProgress>
THttpGetSink<TResponse, TData, TProgress> MakeHttpGetSink(TResponse response, TData data, TProgress progress)
{
    return {std::move(response), std::move(data), std::move(progress)};
}

// Header names compare without case.
const char* FindHeader(const char* const* fields, size_t count, const char* name)
{
    for (size_t i = 0; i < count; ++i)
        if (strcasecmp(fields[2 * i], name) == 0)
            return fields[2 * i + 1];
    return nullptr;
}

struct SParsedUrl
{
    std::string base;   // scheme://host[:port]
    std::string target; // path and query
    std::string host;   // without the brackets of an IPv6 address
    int port = 0;       // 0: the scheme's
    bool https = false;
};

// Splits an http or https address the way the pattern
// (?:(https?):)?(?://(?:\[([\d:]+)\]|([^:/?#]+))(?::(\d+))?)?([^?#]*)(\?[^#]*)?(?:#.*)?
// reads it, an IPv6 address in brackets in any of its forms (with letters,
// with an IPv4 tail) too; false without a host, for an address in brackets
// that is not one, a port past 65535, and for addresses that carry user
// information.
bool ParseUrl(const std::string& url, SParsedUrl& parsed)
{
    const size_t authority = url.find("://");
    if (authority != std::string::npos) {
        const size_t end = url.find_first_of("/?#", authority + 3);
        if (url.substr(authority + 3, end == std::string::npos ? std::string::npos : end - authority - 3)
                .find('@') != std::string::npos)
            return false;
    }
    size_t at = 0;
    std::string scheme = "http";
    if (url.rfind("https:", 0) == 0) {
        scheme = "https";
        at = 6;
    } else if (url.rfind("http:", 0) == 0) {
        at = 5;
    }
    if (url.compare(at, 2, "//") != 0)
        return false;
    at += 2;
    std::string host;
    if (at < url.size() && url[at] == '[') {
        const size_t close = url.find(']', at);
        in6_addr v6 {};
        if (close == std::string::npos || close == at + 1 ||
            url.find_first_not_of("0123456789abcdefABCDEF:.", at + 1) != close ||
            inet_pton(AF_INET6, url.substr(at + 1, close - at - 1).c_str(), &v6) != 1)
            return false;
        host = url.substr(at, close + 1 - at);
        at = close + 1;
    } else {
        const size_t end = std::min(url.find_first_of(":/?#", at), url.size());
        host = url.substr(at, end - at);
        at = end;
    }
    if (host.empty())
        return false;
    std::string port;
    if (at < url.size() && url[at] == ':') {
        const size_t digits = std::min(url.find_first_not_of("0123456789", at + 1), url.size());
        if (digits > at + 1) {
            port = url.substr(at + 1, digits - at - 1);
            at = digits;
            if (port.size() > 5 || std::stoi(port) > 65535 || std::stoi(port) == 0)
                return false;
        }
    }
    const size_t pathEnd = std::min(url.find_first_of("?#", at), url.size());
    std::string path = url.substr(at, pathEnd - at);
    std::string query;
    if (pathEnd < url.size() && url[pathEnd] == '?')
        query = url.substr(pathEnd, std::min(url.find('#', pathEnd), url.size()) - pathEnd);
    parsed.https = scheme == "https";
    parsed.host = host[0] == '[' ? host.substr(1, host.size() - 2) : host;
    parsed.base = scheme + "://" + host + (port.empty() ? "" : ":" + port);
    parsed.port = port.empty() ? 0 : std::stoi(port);
    parsed.target = (path.empty() ? "/" : path) + query;
    return true;
}

// A redirect's Location against the address it answered.
std::string ResolveLocation(const SParsedUrl& from, const std::string& location)
{
    if (location.find("://") != std::string::npos)
        return location;
    if (location.rfind("//", 0) == 0)
        return (from.https ? "https:" : "http:") + location;
    if (!location.empty() && location[0] == '/')
        return from.base + location;
    std::string folder = from.target.substr(0, from.target.find('?'));
    folder = folder.substr(0, folder.rfind('/') + 1);
    return from.base + folder + location;
}

std::string Mebibytes(size_t bytes)
{
    return std::to_string(bytes >> 20) + " MiB";
}

bool IsRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool IsFalse(const char* text)
{
    return Velk::CoreUtilities::StringEquals(text, "false") || Velk::CoreUtilities::StringEquals(text, "0");
}

} // namespace

// An update or completion posted to the model thread for one request.
class CLoadURLAction::CUpdate : public Velk::Core::ICommand
{
public:
    CUpdate(CLoadURLAction& action, EUpdate update, uint64_t generation)
        : m_action(action)
        , m_update(update)
        , m_generation(generation)
    {
    }
    void Execute() override
    {
        // A run without a request is counted running by its wrapper until
        // this comes, whatever ran since.
        if (m_update == kIdleCompletion) {
            m_action.m_completionEvents.Notify();
            return;
        }
        if (m_generation != m_action.m_generation || !m_action.m_request || m_action.m_request->completed)
            return;
        switch (m_update) {
        case kStatusAndHeaders: m_action.UpdateStatusAndHeaders(); break;
        case kBodyAndProgress: m_action.UpdateBodyAndProgress(); break;
        case kCompletion: m_action.Complete(m_generation); break;
        case kIdleCompletion: break;
        }
    }

private:
    CLoadURLAction& m_action;
    EUpdate m_update;
    uint64_t m_generation;
};

namespace {

// What the runs of this thread have waited for threaded="false" requests in
// the current span.
struct SDirectWaits
{
    std::chrono::steady_clock::time_point spanStart;
    std::chrono::steady_clock::duration waited {};
};
thread_local SDirectWaits t_directWaits;

// How long a run of this thread may wait for a request now.
std::chrono::steady_clock::duration DirectWaitLeft()
{
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::milliseconds most(ContentBudgets::kMaxDirectRequestWaitMs);
    if (now - t_directWaits.spanStart >= std::chrono::milliseconds(ContentBudgets::kDirectRequestWaitSpanMs)) {
        t_directWaits.spanStart = now;
        t_directWaits.waited = {};
    }
    return t_directWaits.waited >= most ? std::chrono::steady_clock::duration::zero() : most - t_directWaits.waited;
}

} // namespace

CLoadURLAction::CLoadURLAction(const SSettings& settings)
    : m_settings(settings)
    , m_poster(std::make_shared<SPoster>())
    , m_cancelListener(this, &CLoadURLAction::Cancel)
{
}

CLoadURLAction::~CLoadURLAction()
{
    // Its thread ends by itself; what it would post goes nowhere.
    if (m_request) {
        m_request->running = false;
        m_request->waiting.reset();
    }
    {
        std::lock_guard hold(m_poster->lock);
        m_poster->action = nullptr;
        m_poster->invoker = nullptr;
    }
    if (m_cancelListened && m_cancelEvent.Get() == m_cancelListened)
        m_cancelListened->RemoveListener(&m_cancelListener);
}

int CLoadURLAction::GetStatus() const
{
    if (!m_request)
        return -1;
    std::lock_guard lock(m_request->lock);
    return m_request->status;
}

bool CLoadURLAction::IsRequestRunning() const
{
    return m_request && !m_request->completed;
}

int CLoadURLAction::GetConnectionTimeout() const
{
    const double seconds = m_settings.timeoutSeconds;
    if (!(seconds >= 1.0))
        return 1;
    return seconds > 86400.0 ? 86400 : static_cast<int>(seconds);
}

Velk::Core::IEventProvider* CLoadURLAction::GetCompletionEvents()
{
    return m_settings.threaded ? &m_completionEvents : nullptr;
}

bool CLoadURLAction::Connect(IAppModelConnect& connection)
{
    Velk::Core::IMessageLog* log = GetMessageLog();
    if (m_settings.trackUndo) {
        m_beginCapture.Connect(connection, "gui.BeginCapture", nullptr, Velk::Runtime::ModelInterfaceIds::kConstAction,
                               nullptr);
        m_endCapture.Connect(connection, "gui.EndCapture", nullptr, Velk::Runtime::ModelInterfaceIds::kConstAction,
                             nullptr);
    }
    // Also for threaded="false": a request its run stops waiting for
    // delivers through it.
    if (connection.GetThreadInvoker() && !m_invoker) {
        m_invoker = std::make_unique<Velk::System::CCancellableThreadInvoker>(connection.GetThreadInvoker());
        std::lock_guard hold(m_poster->lock);
        m_poster->action = this;
        m_poster->invoker = m_invoker.get();
    }
    auto constString = [&](TModelObjectRef<IConstCaptureString>& ref, const std::string& id) {
        ref.Connect(connection, id, log, Velk::Runtime::ModelInterfaceIds::kConstCaptureString, "string");
    };
    auto string = [&](TModelObjectRef<ICaptureString>& ref, const std::string& id) {
        ref.Connect(connection, id, log, Velk::Runtime::ModelInterfaceIds::kCaptureString, "string");
    };
    auto param = [&](TModelObjectRef<ICaptureParam>& ref, const std::string& id) {
        ref.Connect(connection, id, log, Velk::Runtime::ModelInterfaceIds::kCaptureParam, "param");
    };
    if (m_settings.urlStringId.empty())
        ReportActionLookupFailure(log, "", nullptr);
    constString(m_urlString, m_settings.urlStringId);
    string(m_bodyString, m_settings.bodyStringId);
    string(m_headersString, m_settings.headersStringId);
    string(m_responseUrlString, m_settings.responseUrlStringId);
    param(m_statusParam, m_settings.statusParamId);
    if (m_cancelEvent.Connect(connection, m_settings.cancelEventId, log,
                              Velk::Runtime::ModelInterfaceIds::kEventProvider, "event") &&
        (m_cancelListened = m_cancelEvent.Get()))
        m_cancelListened->AddListener(&m_cancelListener);
    constString(m_filePathString, m_settings.filePathStringId);
    param(m_progressParam, m_settings.progressParamId);
    param(m_maxProgressParam, m_settings.maxProgressParamId);
    return m_urlString.IsConnected();
}

void CLoadURLAction::Abandon()
{
    if (!IsRequestRunning())
        return;
    m_request->running = false;
    m_request->completed = true;
    m_request->waiting.reset();
    ++m_generation;
}

void CLoadURLAction::Disconnect()
{
    // Never waits for the request's thread: it ends by itself.
    Abandon();
    ++m_generation;
    {
        std::lock_guard hold(m_poster->lock);
        m_poster->action = nullptr;
        m_poster->invoker = nullptr;
    }
    if (m_invoker)
        m_invoker->SetEnabled(false);
    // Captures a request began end with it, also when it never completes.
    EndCaptures();
    m_invoker.reset();
    // Its body goes with the model: nothing of it stays counted.
    m_bodyHeld.reset();
    m_request.reset();
    for (auto* ref : {&m_urlString, &m_filePathString})
        ref->Reset();
    for (auto* ref : {&m_bodyString, &m_headersString, &m_responseUrlString})
        ref->Reset();
    for (auto* ref : {&m_statusParam, &m_progressParam, &m_maxProgressParam})
        ref->Reset();
    m_beginCapture.Reset();
    m_endCapture.Reset();
    // A cancel event that went (an item of a collection) has no listener left.
    if (m_cancelListened && m_cancelEvent.Get() == m_cancelListened)
        m_cancelListened->RemoveListener(&m_cancelListener);
    m_cancelListened = nullptr;
    m_cancelEvent.Reset();
}

void CLoadURLAction::Cancel()
{
    if (m_cancelEvent && m_request)
        m_request->running = false;
}

void CLoadURLAction::EndCaptures()
{
    if (!m_capturesOpen)
        return;
    m_capturesOpen = false;
    Velk::Core::ICapture* outputs[] = {m_bodyString, m_responseUrlString, m_headersString,
                                       m_statusParam, m_progressParam,    m_maxProgressParam};
    for (int i = 0; i < 6; ++i)
        if (outputs[i] && !m_alreadyCaptured[i])
            outputs[i]->EndCapture();
    if (m_endCapture)
        m_endCapture->Execute();
}

void CLoadURLAction::Execute()
{
    if (!AllPresentOrTell(GetRunLog(), "LoadURL", m_urlString, m_filePathString, m_bodyString, m_headersString,
                          m_responseUrlString, m_statusParam, m_progressParam, m_maxProgressParam, m_cancelEvent) ||
        !m_urlString) {
        PostIdleCompletion();
        return;
    }
    if (IsRequestRunning()) {
        Abandon();
        EndCaptures();
        if (m_settings.threaded)
            m_completionEvents.Notify();
    }
    std::string url = Velk::CoreUtilities::NonNull(m_urlString->GetValue());
    if (url.empty()) {
        PostIdleCompletion();
        return;
    }
    if (m_beginCapture)
        m_beginCapture->Execute();
    Velk::Core::ICapture* outputs[] = {m_bodyString, m_responseUrlString, m_headersString,
                                       m_statusParam, m_progressParam,    m_maxProgressParam};
    for (int i = 0; i < 6; ++i) {
        m_alreadyCaptured[i] = !outputs[i] || outputs[i]->IsCaptured();
        if (!m_alreadyCaptured[i])
            outputs[i]->BeginCapture();
    }
    m_capturesOpen = true;
    if (url.find("://") == std::string::npos)
        url = "http://" + url;
    auto request = std::make_shared<SRequest>();
    request->generation = ++m_generation;
    request->url = url;
    request->finalUrl = url;
    std::string dataFolder;
    request->output = OutputEntry(dataFolder);
    if (request->output && !dataFolder.empty())
        request->folderAccount = GetAuthority().GetDataFolderAccount(dataFolder);
    request->caFile = CertificateFile();
    request->caFileNamed = !m_settings.caFile.empty();
    request->followRedirects = m_settings.followRedirects;
    request->verifyCertificates = m_settings.verifyCertificates;
    request->connectionTimeout = GetConnectionTimeout();
    request->wantHeaders = m_headersString.IsConnected();
    request->wantBody = m_bodyString.IsConnected();
    request->wantProgress = m_progressParam.IsConnected() || m_maxProgressParam.IsConnected();
    const std::shared_ptr<CRequestAccount>& account = GetAuthority().GetRequestAccount();
    if (request->wantBody) {
        request->bodyAccount = account->BeginBody();
        // The string's last answer is replaced by this one as it comes: it
        // is not counted twice meanwhile (a window full of bodies may still
        // ask them anew).
        m_bodyHeld.reset();
    }
    if (m_invoker)
        request->poster = m_poster;
    // A threaded request without a model thread to post to is waited for
    // as one asked with threaded="false".
    request->posting = m_settings.threaded && m_invoker;
    m_request = request;

    bool started = false;
    // A place in the window's account of every thread its content starts,
    // and one of its requests' threads: both held by the thread to its end
    // (a name look-up left behind included).
    const std::shared_ptr<CRunBudget> budget = GetAuthority().GetRunBudget();
    std::shared_ptr<void> place = budget ? budget->ReserveThread() : nullptr;
    const bool placed = !budget || place;
    std::unique_ptr<CRequestAccount::CThread> thread = placed ? account->TakeThread() : nullptr;
    if (thread)
        started = StartRequestThread([request, held = std::shared_ptr<CRequestAccount::CThread>(std::move(thread)),
                                      place = std::move(place)] { RunRequest(request); },
                                     std::shared_ptr<std::atomic<bool>>(request, &request->running));
    if (!started) {
        std::lock_guard lock(request->lock);
        request->status = 1;
        request->finished = true;
        request->refusal = "LoadURL: '" + url + "' is not asked, " +
                           (!placed ? "its window already runs the " +
                                          std::to_string(ContentBudgets::kMaxContentThreadsPerWindow) +
                                          " threads its content may start (scripts, workers and requests together)."
                                    : "the requests of its window already run on the " +
                                          std::to_string(account->GetMaxThreads()) +
                                          " threads they may (requests left while a name was looked up included).");
    }
    if (request->posting) {
        if (!started)
            Post(*request, kCompletion);
        return;
    }
    if (started && WaitInSequence(request))
        return;
    AwaitDirect(request);
}

bool CLoadURLAction::WaitInSequence(const std::shared_ptr<SRequest>& request)
{
    if (!request->poster)
        return false;
    std::lock_guard hold(request->lock);
    if (request->finished)
        return false;
    // The rest waits, at most, for as long as the request may take to connect.
    request->waiting = CSequenceAction::WaitForAction(
        this, GetAuthority().GetRunBudget(),
        CSequenceAction::Clock::now() + std::chrono::seconds(request->connectionTimeout));
    if (!request->waiting)
        return false;
    // Delivered as a threaded request's, what came so far first.
    request->posting = true;
    if (request->status != 0)
        Post(*request, kStatusAndHeaders);
    request->updateReady = false;
    Post(*request, kBodyAndProgress);
    return true;
}

void CLoadURLAction::AwaitDirect(const std::shared_ptr<SRequest>& request)
{
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock hold(request->lock);
    request->ended.wait_until(hold, start + DirectWaitLeft(), [&] { return request->finished; });
    t_directWaits.waited += std::chrono::steady_clock::now() - start;
    const std::string most = std::to_string(ContentBudgets::kMaxDirectRequestWaitMs) + " ms";
    if (!request->finished && request->poster) {
        // It goes on: what came so far and what comes later is posted, in
        // order, before its completion.
        request->posting = true;
        if (request->status != 0)
            Post(*request, kStatusAndHeaders);
        request->updateReady = false;
        Post(*request, kBodyAndProgress);
        hold.unlock();
        if (Velk::Core::IMessageLog* log = m_refusals.To(GetRunLog()))
            log->Log(1,
                     Velk::System::PrintablePath("LoadURL: the answer of '" + request->url +
                                                 "' comes after the run that asked it, it did not come within the " +
                                                 most + " a run waits for a request.")
                         .c_str(),
                     0);
        return;
    }
    if (!request->finished) {
        // Nowhere to deliver it later: it ends here.
        request->running = false;
        request->status = 1;
        request->refusal = "LoadURL: the answer of '" + request->url + "' is stopped, it did not come within the " +
                           most + " a run waits for a request.";
    }
    const bool answered = request->status != 1;
    hold.unlock();
    if (answered)
        UpdateStatusAndHeaders();
    Complete(request->generation);
}

void CLoadURLAction::PostIdleCompletion()
{
    // Posted: notified at once it would come before the run is counted.
    if (m_settings.threaded && m_invoker)
        m_invoker->Post(new CUpdate(*this, kIdleCompletion, 0), true);
}

void CLoadURLAction::Post(SRequest& request, EUpdate update)
{
    if (!request.poster)
        return;
    std::lock_guard hold(request.poster->lock);
    if (request.poster->action && request.poster->invoker)
        request.poster->invoker->Post(new CUpdate(*request.poster->action, update, request.generation), true);
}

void CLoadURLAction::RequestBodyUpdate(SRequest& request)
{
    {
        std::lock_guard lock(request.lock);
        if (!request.posting || !request.updateReady)
            return;
        request.updateReady = false;
    }
    Post(request, kBodyAndProgress);
}

std::shared_ptr<Velk::System::CConfinedEntry> CLoadURLAction::OutputEntry(std::string& dataFolder)
{
    dataFolder.clear();
    const std::string named =
        m_filePathString ? GUIActions::NormalizedPath(Velk::CoreUtilities::NonNull(m_filePathString->GetValue()))
                         : std::string();
    if (named.empty())
        return nullptr;
    Velk::Core::IMessageLog* log = m_refusals.To(GetRunLog());
    // The file the user chose in the window's last save dialog, wherever it lies.
    if (named[0] == '/' && Velk::System::IsAcceptablePathText(named) && GetAuthority().MayWriteChosen(named)) {
        const std::string path = Velk::System::AbsoluteContentPath(named);
        auto entry = std::make_shared<Velk::System::CConfinedEntry>();
        if (Velk::System::OpenConfinedEntry(path, std::string(), {std::filesystem::path(path).parent_path().string()},
                                            *entry))
            return entry;
        GUIActions::ReportRefusal(log, named, "LoadURL: the response file cannot be written there.");
        return nullptr;
    }
    // Otherwise only in the skin's own data folder; a relative name is its.
    dataFolder = m_folders.DataFolder(GetSkinFolder());
    const std::string path = dataFolder.empty() ? std::string() : Velk::System::AbsoluteContentPath(named, dataFolder);
    if (path.empty() || !Velk::System::IsBelowFolders(path, std::string(), {dataFolder})) {
        GUIActions::ReportRefusal(log, named,
                                  "LoadURL: refused to write the response, a skin writes only in its own data folder" +
                                      (dataFolder.empty() ? std::string(".")
                                                          : " '" + Velk::System::PrintablePath(dataFolder) + "'."));
        return nullptr;
    }
    auto entry = std::make_shared<Velk::System::CConfinedEntry>();
    if (!GUIActions::OpenDataFolderEntry(path, *entry)) {
        if (Velk::System::IsConfinementRefusal(errno))
            GUIActions::ReportRefusal(log, named,
                                      "LoadURL: refused to write the response, a link or something else is in the way.");
        return nullptr;
    }
    return entry;
}

std::shared_ptr<CLoadURLAction::SOpenedFile> CLoadURLAction::CertificateFile()
{
    const std::string& named = m_settings.caFile;
    if (named.empty())
        return nullptr;
    // Read as the skin's other files are: a relative name is the skin's,
    // below the folders it may read, through no link, a regular file of a
    // sensible size.
    constexpr off_t kMaxCertificateBytes = 4 << 20;
    const std::string path = Velk::System::AbsoluteContentPath(named, GetSkinFolder());
    const int file = Velk::System::OpenConfinedFile(path, std::string(),
                                                    m_folders.Readable(GetSkinFolder(), GetAuthority()), O_RDONLY);
    struct stat status {};
    if (file >= 0 && ::fstat(file, &status) == 0 && status.st_size <= kMaxCertificateBytes)
        return std::make_shared<SOpenedFile>(file);
    const int error = file >= 0 ? EFBIG : errno;
    if (file >= 0)
        ::close(file);
    const char* reason = Velk::System::IsConfinementRefusal(error)
                             ? "it lies outside the folders a skin may read or is reached through a link"
                         : error == ENOENT ? "it does not exist"
                         : error == EFBIG  ? "it is too large"
                                           : "it is not a file that can be read";
    GUIActions::ReportRefusal(m_refusals.To(GetRunLog()), named,
                              std::string("LoadURL: the certificate file is refused, ") + reason + ".");
    return nullptr;
}

void CLoadURLAction::RunRequest(const std::shared_ptr<SRequest>& held)
{
    SRequest& request = *held;
    const std::string& url = request.url;
    // The TLS library reads certificates by name: it gets the opened file's.
    const std::string caPath = request.caFile ? Velk::System::OpenedFilePath(request.caFile->file) : std::string();
    // The file goes to a temporary file beside it, renamed only after a
    // complete answer.
    const std::shared_ptr<Velk::System::CConfinedEntry>& output = request.output;
    FILE* file = nullptr;
    std::string temporary;
    // Up to a size, and in a data folder up to what it may hold in all: the
    // window's account of the folder reserves the bytes as they arrive, so
    // that requests running together share the room.
    const size_t fileRoom = ContentBudgets::kMaxResponseFileBytes;
    size_t written = 0;
    bool fileOverflow = false;
    bool folderFull = false;
    std::unique_ptr<CDataFolderAccount::CWrite> reservation;
    if (output && request.folderAccount)
        reservation = CDataFolderAccount::BeginWrite(request.folderAccount);
    if (output) {
        const int descriptor = Velk::System::CreateFileBeside(*output, temporary);
        file = descriptor >= 0 ? fdopen(descriptor, "wb") : nullptr;
        if (!file && descriptor >= 0)
            close(descriptor);
    }

    bool answered = false;
    bool complete = false;
    int finalStatus = 1;
    std::string finalUrl;
    SParsedUrl parsed;
    bool valid = ParseUrl(url, parsed);
    if (!valid) {
        std::lock_guard lock(request.lock);
        request.refusal = "LoadURL: '" + url + "' is not asked, its address is not in a form LoadURL reads.";
    }
    // One time for the request, its redirects included.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(ContentBudgets::kMaxRequestSeconds);
    for (int hop = 0; valid && request.running && hop <= kMaxRedirects; ++hop) {
        // Every hop's host is looked up and checked here, and reached at the
        // address checked: never a service of this computer or its network.
        std::string address;
        std::string refusal;
        if (!ResolveContentHost(parsed.host, address, refusal)) {
            std::lock_guard lock(request.lock);
            request.refusal = "LoadURL: '" + parsed.base + parsed.target + "' is not asked, " + refusal + ".";
            break;
        }
        // A certificate file the skin named but may not read trusts nothing.
        if (request.caFileNamed && !request.caFile && parsed.https) {
            std::lock_guard lock(request.lock);
            request.refusal = "LoadURL: '" + parsed.base + parsed.target +
                              "' is not asked, the certificate file named to verify it is refused.";
            break;
        }
        SHttpGetRequest get;
        get.https = parsed.https;
        get.port = parsed.port;
        get.target = parsed.target.c_str();
        get.host = parsed.host.c_str();
        get.address = address.c_str();
        get.connectionTimeoutSeconds = request.connectionTimeout;
        get.readTimeoutSeconds = 5;
        get.totalTimeoutMilliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
                                           deadline - std::chrono::steady_clock::now())
                                           .count();
        get.running = &request.running;
        get.verifyCertificates = request.verifyCertificates;
        get.caFile = caPath.c_str();
        get.userAgent = "Velk-HttpClient";
        bool redirect = false;
        std::string location;
        bool overflow = false;
        int status = 0;
        auto sink = MakeHttpGetSink(
            [&](int responseStatus, const char* const* fields, size_t count) {
                if (!request.running)
                    return false;
                status = responseStatus;
                const char* found = FindHeader(fields, count, "Location");
                if (request.followRedirects && IsRedirect(responseStatus) && found) {
                    redirect = true;
                    location = found;
                    return true;
                }
                std::string text;
                if (request.wantHeaders)
                    for (size_t i = 0; i < count; ++i)
                        text += std::string(fields[2 * i]) + "=" + fields[2 * i + 1] + "\r\n";
                bool posting;
                {
                    std::lock_guard lock(request.lock);
                    request.status = responseStatus;
                    request.headers = text;
                    posting = request.posting;
                }
                if (posting)
                    Post(request, kStatusAndHeaders);
                return true;
            },
            [&](const char* data, size_t length) {
                if (!request.running)
                    return false;
                if (redirect)
                    return true;
                if (request.wantBody) {
                    std::lock_guard lock(request.lock);
                    if (request.body.size() + length > kMaxBodyBytes) {
                        overflow = true;
                        request.refusal = "LoadURL: the answer of '" + parsed.base + parsed.target +
                                          "' is stopped, it is larger than the " + Mebibytes(kMaxBodyBytes) +
                                          " a response body may hold.";
                        return false;
                    }
                    // Counted with the other bodies of the window as it comes.
                    if (request.bodyAccount && !request.bodyAccount->Reserve(length)) {
                        overflow = true;
                        request.refusal = "LoadURL: the answer of '" + parsed.base + parsed.target +
                                          "' is stopped, the response bodies of its window would hold more than the " +
                                          Mebibytes(ContentBudgets::kMaxResponseBodyBytesPerWindow) +
                                          " they may hold together.";
                        return false;
                    }
                    request.body.append(data, length);
                }
                if (file && length > fileRoom - written) {
                    fileOverflow = overflow = true;
                    return false;
                }
                if (file && reservation && !reservation->Reserve(length)) {
                    fileOverflow = overflow = folderFull = true;
                    return false;
                }
                if (file && std::fwrite(data, 1, length, file) != length) {
                    std::fclose(file);
                    file = nullptr;
                }
                written += length;
                if (request.wantBody)
                    RequestBodyUpdate(request);
                return true;
            },
            [&](uint64_t current, uint64_t total) {
                if (!request.running)
                    return false;
                if (redirect)
                    return true;
                {
                    std::lock_guard lock(request.lock);
                    request.received = current;
                    request.total = total;
                }
                if (request.wantProgress)
                    RequestBodyUpdate(request);
                return true;
            });
        std::string reason;
        const bool result = HttpGet(get, sink, reason);
        if (!result && !reason.empty()) {
            std::lock_guard lock(request.lock);
            request.refusal = "LoadURL: the answer of '" + parsed.base + parsed.target + "' is stopped, " + reason + ".";
        }
        if (!result || overflow)
            break;
        if (redirect) {
            const std::string next = ResolveLocation(parsed, location);
            SParsedUrl nextParsed;
            // Never from https down to http; no user information.
            const bool readable = ParseUrl(next, nextParsed);
            if (!readable || (parsed.https && !nextParsed.https)) {
                std::lock_guard lock(request.lock);
                request.refusal = "LoadURL: the redirect to '" + next + "' is not followed, " +
                                  (readable ? "it leaves https." : "its address is not in a form LoadURL reads.");
                break;
            }
            parsed = nextParsed;
            finalUrl = next;
            continue;
        }
        answered = true;
        finalStatus = status;
        complete = true;
        break;
    }
    if (file) {
        const bool closed = std::fclose(file) == 0;
        if (complete && closed && finalStatus >= 200 && finalStatus < 300 && request.running) {
            // The file replaced gives its bytes back to the folder's account.
            struct stat replaced {};
            const bool existed =
                ::fstatat(output->Folder(), output->Name().c_str(), &replaced, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(replaced.st_mode);
            if (::renameat(output->Folder(), temporary.c_str(), output->Folder(), output->Name().c_str()) == 0 &&
                reservation)
                reservation->Keep(existed ? size_t(replaced.st_size) : 0);
        } else {
            ::unlinkat(output->Folder(), temporary.c_str(), 0);
        }
    } else if (!temporary.empty()) {
        ::unlinkat(output->Folder(), temporary.c_str(), 0);
    }
    reservation.reset();
    bool posting;
    {
        std::lock_guard lock(request.lock);
        if (fileOverflow)
            request.refusal = "LoadURL: the answer of '" + url + "' is not written to '" + output->Name() +
                              "', it is larger than " +
                              (folderFull
                                   ? "the room left in the skin's data folder (" +
                                         Mebibytes(ContentBudgets::kMaxDataFolderBytes) + " in all)."
                                   : "the " + Mebibytes(ContentBudgets::kMaxResponseFileBytes) +
                                         " a response file may hold.");
        if (answered && request.running)
            request.finalUrl = finalUrl;
        else
            request.status = 1;
        request.finished = true;
        posting = request.posting;
        // Under the lock: the run waiting for it may stop waiting and let go
        // of the request as soon as it sees it finished.
        if (!posting)
            request.ended.notify_all();
    }
    if (posting)
        Post(request, kCompletion);
}

void CLoadURLAction::UpdateStatusAndHeaders()
{
    int status;
    std::string headers;
    {
        std::lock_guard lock(m_request->lock);
        status = m_request->status;
        headers = m_request->headers;
    }
    if (m_statusParam)
        m_statusParam->SetValue(status);
    if (m_headersString)
        m_headersString->SetValue(headers.c_str());
}

void CLoadURLAction::UpdateBodyAndProgress()
{
    std::string body;
    uint64_t received, total;
    {
        std::lock_guard lock(m_request->lock);
        m_request->updateReady = true;
        if (m_bodyString)
            body = m_request->body;
        received = m_request->received;
        total = m_request->total;
    }
    if (m_bodyString) {
        if (!utf8::is_valid(body.begin(), body.end())) {
            std::string repaired;
            utf8::replace_invalid(body.begin(), body.end(), std::back_inserter(repaired));
            body.swap(repaired);
        }
        m_bodyString->SetValue(body.c_str());
        // The string holds this request's body now, no longer the last one's.
        m_bodyHeld = m_request->bodyAccount;
    }
    if (m_maxProgressParam)
        m_maxProgressParam->SetValue(static_cast<double>(total > received ? total : received));
    if (m_progressParam)
        m_progressParam->SetValue(static_cast<double>(received));
}

void CLoadURLAction::Complete(uint64_t generation)
{
    if (generation != m_generation || !m_request || m_request->completed)
        return;
    // The sequences waiting for the answer go on once it is delivered.
    const std::shared_ptr<CSequenceAction::CWaiting> waiting = std::move(m_request->waiting);
    int status;
    std::string finalUrl, url, refusal;
    {
        std::lock_guard lock(m_request->lock);
        status = m_request->status;
        finalUrl = m_request->finalUrl;
        url = m_request->url;
        refusal = m_request->refusal;
    }
    if (!refusal.empty())
        if (Velk::Core::IMessageLog* log = m_refusals.To(GetRunLog()))
            log->Log(0, Velk::System::PrintablePath(refusal).c_str(), 0);
    if (status == 1) {
        UpdateStatusAndHeaders();
        UpdateBodyAndProgress();
    } else {
        // The last update may still wait: the values end complete.
        UpdateBodyAndProgress();
    }
    m_request->completed = true;
    {
        // The body string holds it now (counted in m_bodyHeld).
        std::lock_guard lock(m_request->lock);
        std::string().swap(m_request->body);
    }
    if (m_responseUrlString)
        m_responseUrlString->SetValue(finalUrl.empty() ? url.c_str() : finalUrl.c_str());
    const bool open = m_capturesOpen;
    m_capturesOpen = false;
    Velk::Core::ICapture* outputs[] = {m_bodyString, m_responseUrlString, m_headersString,
                                       m_statusParam, m_progressParam,    m_maxProgressParam};
    if (open)
        for (int i = 0; i < 6; ++i)
            if (outputs[i] && !m_alreadyCaptured[i])
                outputs[i]->EndCapture();
    if (m_settings.threaded)
        m_completionEvents.Notify();
    if (open && m_endCapture)
        m_endCapture->Execute();
    // Last: what it runs may run this action again, or end it.
    if (waiting)
        waiting->Resume();
}

double CLoadURLActionFactory::ReadTimeout(const char* text)
{
    if (Velk::CoreUtilities::IsNullOrEmpty(text))
        return 300.0;
    double value = 0.0;
    if (Velk::CoreUtilities::ParseDouble(text, value) > 0)
        return value;
    if (std::strcmp(text, "true") == 0)
        return 1.0;
    if (std::strcmp(text, "false") == 0)
        return 0.0;
    return 300.0;
}

ICustomAction* CLoadURLActionFactory::CreateAction(const Velk::Containers::IConstNamedAttributes& attributes)
{
    auto read = [&](const char* name) { return std::string(Velk::CoreUtilities::NonNull(attributes.GetValue(name))); };
    CLoadURLAction::SSettings settings;
    settings.urlStringId = read("url_string_id");
    if (settings.urlStringId.empty()) {
        if (Velk::Core::IMessageLog* log = GetMessageLog())
            log->Log(0, "cannot create LoadURL action: url_string_id attribute is empty.", 0);
        return nullptr;
    }
    settings.bodyStringId = read("response_body_string_id");
    settings.threaded = !IsFalse(attributes.GetValue("threaded"));
    settings.trackUndo = !IsFalse(attributes.GetValue("track_undo"));
    settings.followRedirects = !IsFalse(attributes.GetValue("follow_redirects"));
    settings.timeoutSeconds = ReadTimeout(attributes.GetValue("timeout_seconds"));
    settings.headersStringId = read("response_headers_string_id");
    settings.statusParamId = read("response_status_param_id");
    settings.responseUrlStringId = read("response_url_string_id");
    settings.filePathStringId = read("response_file_path_id");
    settings.cancelEventId = read("cancel_event_id");
    settings.progressParamId = read("progress_param_id");
    settings.maxProgressParamId = read("max_progress_param_id");
    settings.verifyCertificates = !IsFalse(attributes.GetValue("verify_certificate"));
    settings.caFile = read("ca_file");
    return new CLoadURLAction(settings);
}

} // namespace Velk::AppEngine::ModelActions
