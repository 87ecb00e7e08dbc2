#include "appengine/model/CWorkerSkinModel.h"

namespace Velk::AppEngine {

CWorkerSkinModel::CWorkerSkinModel()
    : m_loop(std::make_unique<Velk::System::CMessageLoop>())
    , m_enableCommand(this, &CWorkerSkinModel::Enable)
    , m_disableCommand(this, &CWorkerSkinModel::Disable)
    , m_finalCommand(this, &CWorkerSkinModel::DisableAndDisconnect)
{
    m_model = std::make_unique<CSkinModel>(m_loop.get(), m_loop.get(), nullptr, &m_log);
}

CWorkerSkinModel::~CWorkerSkinModel()
{
    if (m_loop->IsRunning()) {
        // Nothing of the model may run on its thread once it goes.
        m_loop->Invoke(&m_finalCommand, false);
        m_loop->Stop();
    }
    m_loop->Clear();
    m_model.reset();
    m_loop.reset();
}

bool CWorkerSkinModel::Start(float priority)
{
    return m_loop->Start(priority < 0.0f ? -1.0f : priority);
}

void CWorkerSkinModel::Enable()
{
    m_model->SetEnabled(true);
}

void CWorkerSkinModel::Disable()
{
    m_model->SetEnabled(false);
}

void CWorkerSkinModel::DisableAndDisconnect()
{
    m_model->DisconnectAll();
    // Ends the loop before whatever the disconnection posted.
    m_loop->Stop();
}

void CWorkerSkinModel::EnableOnWorkerThread()
{
    m_loop->Post(&m_enableCommand, false);
}

void CWorkerSkinModel::Disconnect()
{
    m_loop->Invoke(&m_disableCommand, false);
}

} // namespace Velk::AppEngine
