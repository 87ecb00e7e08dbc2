#include "graphics/images/CSharedBitmapProxy.h"

namespace Velk::Graphics {

CSharedBitmapProxy::CSharedBitmapProxy(ISharedBitmap* wrapped)
    : m_holder(new CHolder)
{
    m_holder->wrapped = wrapped;
}

CSharedBitmapProxy::CSharedBitmapProxy(CHolder* holder)
    : m_holder(holder)
{
    ++m_holder->count;
}

CSharedBitmapProxy::~CSharedBitmapProxy()
{
    --m_holder->count;
    m_holder->changed.Notify();
    if (m_holder->count == 0) {
        delete m_holder->wrapped;
        delete m_holder;
    }
}

} // namespace Velk::Graphics
