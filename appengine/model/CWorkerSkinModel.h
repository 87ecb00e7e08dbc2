#pragma once

#include "appengine/model/CSkinModel.h"
#include "appengine/model/CWorkerMessageLog.h"
#include "core/events/TCommand.h"
#include "core/system/CMessageLoop.h"
#include "datamodel/links/IDisconnect.h"

#include <memory>

namespace Velk::AppEngine {

// A skin model that lives on a thread of its own: a message loop and a model
// bound to the loop's timers and invoker. The owner builds the model on its
// own thread while it is disabled; enabling, and from then on everything the
// model's objects do, runs on the loop thread.
class CWorkerSkinModel : public virtual Velk::Core::IDisconnect
{
public:
    CWorkerSkinModel();
    // Disables and disconnects the model on its thread, stops the loop (what
    // was posted and has not run is dropped), then destroys the model here.
    ~CWorkerSkinModel() override;
    CWorkerSkinModel(const CWorkerSkinModel&) = delete;
    CWorkerSkinModel& operator=(const CWorkerSkinModel&) = delete;

    // Starts the loop thread; a negative priority is the system's default.
    bool Start(float priority);
    CSkinModel& GetModel() { return *m_model; }
    // The model's own log, from construction to destruction: what the model
    // holds may keep it. The builder points it at its own log while it
    // builds, then at the owning model's.
    CWorkerMessageLog& GetMessageLog() { return m_log; }
    Velk::System::CMessageLoop& GetMessageLoop() { return *m_loop; }

    // Kept until the worker's thread has ended: its place among the workers
    // its window may have.
    void HoldWindowSlot(std::shared_ptr<void> slot) { m_windowSlot = std::move(slot); }

    // Posts the enabling to the loop thread and returns at once.
    void EnableOnWorkerThread();
    // Disables the model on the loop thread and returns once that has run.
    void Disconnect() override;

private:
    void Enable();
    void Disable();
    void DisableAndDisconnect();

    // Outlive the model and its thread.
    std::shared_ptr<void> m_windowSlot;
    CWorkerMessageLog m_log;
    std::unique_ptr<Velk::System::CMessageLoop> m_loop;
    std::unique_ptr<CSkinModel> m_model;
    Velk::Core::TCommand<CWorkerSkinModel> m_enableCommand;
    Velk::Core::TCommand<CWorkerSkinModel> m_disableCommand;
    Velk::Core::TCommand<CWorkerSkinModel> m_finalCommand;
};

} // namespace Velk::AppEngine
