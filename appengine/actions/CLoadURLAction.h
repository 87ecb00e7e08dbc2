#pragma once

#include "appengine/actions/CBaseCustomAction.h"
#include "appengine/actions/CBaseCustomActionFactory.h"
#include "appengine/actions/ContentAccess.h"
#include "appengine/actions/TModelObjectRef.h"
#include "core/events/CEventProvider.h"
#include "core/events/TCommand.h"
#include "datamodel/runtime/ModelTypeInfo.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Velk::DataModel::Objects {
class IConstAction;
}

namespace Velk::System {
class CCancellableThreadInvoker;
class CConfinedEntry;
} // namespace Velk::System

namespace Velk::AppEngine::ModelActions {

// Sends a GET request to the address of a model string and delivers the
// response (body, headers, status, final address, progress, optionally a
// file) into model objects. Redirects are followed here, TLS certificates
// are verified unless the skin says otherwise (against its "ca_file" when it
// names one, read only below the folders a skin may read and through no
// link), a response file is written only in the skin's data folder (or where
// the user chose to save it), up to a size.
//
// A request runs on a thread of its own, also one asked with
// threaded="false". Run by a sequence, that one has the rest of the sequence
// (and of the sequences that ran it) wait for its answer, up to the
// request's time-out, while the window's thread goes on: the rest runs when
// the answer is delivered. Run by anything else, its run waits for it a short
// while (the answer is then there when the run goes on, as on a fast
// network), and past it the request goes on and is delivered as a threaded
// one is. The window's thread never waits for a request thread otherwise: a
// re-run, a cancel, a disconnect or the action's end stop the request and
// leave its thread to end by itself (a name look-up cannot be stopped). The
// request owns what it uses; what it posts to the model is dropped once it
// is not the action's current request. Its body is counted in the window's
// request account, its thread in the window's requests' and in its account
// of every thread content starts, both held until the thread ends.
class CLoadURLAction : public CBaseCustomAction
{
public:
    struct SSettings
    {
        std::string urlStringId;
        std::string cancelEventId;
        std::string bodyStringId;
        std::string headersStringId;
        std::string statusParamId;
        std::string responseUrlStringId;
        std::string filePathStringId;
        std::string progressParamId;
        std::string maxProgressParamId;
        double timeoutSeconds = 300.0;
        bool followRedirects = true;
        bool threaded = true;
        bool trackUndo = true;
        bool verifyCertificates = true;
        std::string caFile;
    };
    static constexpr size_t kMaxBodyBytes = 64u << 20;
    static constexpr int kMaxRedirects = 20;

    explicit CLoadURLAction(const SSettings& settings);
    ~CLoadURLAction() override;

    void Execute() override;
    bool Connect(IAppModelConnect& connection) override;
    void Disconnect() override;
    Velk::Core::IEventProvider* GetCompletionEvents() override;

    // Connection timeout in whole seconds: at least 1.
    int GetConnectionTimeout() const;
    // The last request's status: -1 before any, 0 once started, the HTTP
    // code of a response, 1 without one.
    int GetStatus() const;
    // Whether a request asked by this action has not completed yet.
    bool IsRequestRunning() const;

    struct SRequest;
    struct SPoster;

private:
    class CUpdate;
    // kIdleCompletion: the completion of a run that started no request.
    enum EUpdate { kStatusAndHeaders, kBodyAndProgress, kCompletion, kIdleCompletion };

    struct SOpenedFile;
    // The response file's folder and name, or none (a refusal is logged);
    // dataFolder is the skin's data folder it lies in ("" for a file the
    // user chose).
    std::shared_ptr<Velk::System::CConfinedEntry> OutputEntry(std::string& dataFolder);
    // The "ca_file" opened, or none (a refusal is logged).
    std::shared_ptr<SOpenedFile> CertificateFile();
    static void RunRequest(const std::shared_ptr<SRequest>& request);
    // Posts through the poster, or runs at once when there is none.
    static void Post(SRequest& request, EUpdate update);
    void PostIdleCompletion();
    static void RequestBodyUpdate(SRequest& request);
    // A threaded="false" request that a sequence runs: the rest of the
    // sequence waits for its completion, the thread does not. False when no
    // sequence runs it (or it is already done).
    bool WaitInSequence(const std::shared_ptr<SRequest>& request);
    // Any other threaded="false" request: waits for it as long as the
    // thread may.
    void AwaitDirect(const std::shared_ptr<SRequest>& request);
    void UpdateStatusAndHeaders();
    void UpdateBodyAndProgress();
    void Complete(uint64_t generation);
    void Cancel();
    // Stops the current request and leaves its thread; nothing of it is
    // delivered from then on.
    void Abandon();
    void EndCaptures();

    SSettings m_settings;
    GUIActions::CContentFolders m_folders;
    GUIActions::COnceLog m_refusals;
    // Looked up when used, on the model's thread (see TModelObjectRef).
    TModelObjectRef<Velk::Runtime::ModelInterfaces::IConstCaptureString> m_urlString;
    TModelObjectRef<Velk::Runtime::ModelInterfaces::IConstCaptureString> m_filePathString;
    TModelObjectRef<Velk::Runtime::ModelInterfaces::ICaptureString> m_bodyString;
    TModelObjectRef<Velk::Runtime::ModelInterfaces::ICaptureString> m_headersString;
    TModelObjectRef<Velk::Runtime::ModelInterfaces::ICaptureString> m_responseUrlString;
    TModelObjectRef<Velk::Runtime::ModelInterfaces::ICaptureParam> m_statusParam;
    TModelObjectRef<Velk::Runtime::ModelInterfaces::ICaptureParam> m_progressParam;
    TModelObjectRef<Velk::Runtime::ModelInterfaces::ICaptureParam> m_maxProgressParam;
    TModelObjectRef<Velk::Core::IEventProvider> m_cancelEvent;
    // The cancel event listened to, left only while it is still there.
    Velk::Core::IEventProvider* m_cancelListened = nullptr;
    // The current (or last) request; one left running holds its own.
    std::shared_ptr<SRequest> m_request;
    // How requests reach the model thread; emptied when the action goes.
    std::shared_ptr<SPoster> m_poster;
    std::unique_ptr<Velk::System::CCancellableThreadInvoker> m_invoker;
    // What the body string holds, in the window's account.
    std::shared_ptr<CRequestAccount::CBody> m_bodyHeld;
    Velk::Core::TCommand<CLoadURLAction> m_cancelListener;
    TModelObjectRef<Velk::DataModel::Objects::IConstAction> m_beginCapture;
    TModelObjectRef<Velk::DataModel::Objects::IConstAction> m_endCapture;
    bool m_alreadyCaptured[6] = {};
    bool m_capturesOpen = false;
    Velk::Core::CEventProvider m_completionEvents;
    // Each request has its own: what a stopped request posted changes nothing.
    uint64_t m_generation = 0;
};

class CLoadURLActionFactory : public CBaseCustomActionFactory
{
public:
    ICustomActionFactory* Clone() const override { return new CLoadURLActionFactory(); }
    ICustomAction* CreateAction(const Velk::Containers::IConstNamedAttributes& attributes) override;
    // 300 unless the text starts with a number ("true" 1, "false" 0).
    static double ReadTimeout(const char* text);
};

} // namespace Velk::AppEngine::ModelActions
