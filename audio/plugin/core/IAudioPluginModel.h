#pragma once

namespace Velk::AppEngine {
class ISkinModel;
}
namespace Velk::Core {
class IEventProvider;
}

namespace Velk::Audio::Plugin {

// The plug-in core's models that every skin sees: its own model and two
// export models (each may be null), and two events raised when their
// objects change. The models live on the core's model thread.
class IAudioPluginModel
{
public:
    virtual const Velk::AppEngine::ISkinModel* GetModel() const = 0;
    virtual Velk::AppEngine::ISkinModel* GetModel() = 0;
    virtual const Velk::AppEngine::ISkinModel* GetExportModelA() const = 0;
    virtual Velk::AppEngine::ISkinModel* GetExportModelA() = 0;
    virtual const Velk::AppEngine::ISkinModel* GetExportModelB() const = 0;
    virtual Velk::AppEngine::ISkinModel* GetExportModelB() = 0;
    virtual Velk::Core::IEventProvider& GetChangedEventProviderA() = 0;
    virtual Velk::Core::IEventProvider& GetChangedEventProviderB() = 0;
    virtual ~IAudioPluginModel() = default;
};

} // namespace Velk::Audio::Plugin
