#pragma once

namespace Velk::Core {
class IMessageLog;
}

namespace Velk::AppEngine {

// A custom action that keeps to limits of its own when it runs: before it
// connects it is told the log of the model it runs in (refusals at run time
// go there; it lives as long as the model) and the folder of the content
// that declared it (the skin's folder), the only root a skin adds to the
// folders the product gives.
class IContentBoundAction
{
public:
    virtual void SetRunContext(Velk::Core::IMessageLog* runLog, const char* contentFolder) = 0;

protected:
    ~IContentBoundAction() = default;
};

} // namespace Velk::AppEngine
