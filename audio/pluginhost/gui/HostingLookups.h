#pragma once

// Typed look-ups of skin objects for the hosting actions: an object found by
// identifier and asked for one face. A missing object or face is reported to
// the log when one is given.

#include "appengine/actions/FindObjectOfType.h"
#include "datamodel/persistence/ModelObjectInterfaces.h"
#include "gui/core/IWidget.h"

namespace Velk::Audio::PluginHost::Lookups {

namespace Faces = Velk::DataModel::ModelFaces;
using Velk::AppEngine::IAppModelConnect;

// The interface id of the skin widget found under "velkUI.widget".
inline constexpr const char* kWidgetInterfaceId = "{38101C8C-BF9A-4DC9-A467-2ED34D14D7CB}";
// The interface id of a named-objects factory ("global").
inline constexpr const char* kNamedObjectsFactoryInterfaceId = "{DAAB4E88-C323-49DE-A272-A0BB8AD91134}";

template <class TFace>
TFace* FindFace(IAppModelConnect& registry, const char* identifier, Velk::Core::IMessageLog* log, const char* type,
                const char* interfaceId = Faces::TFaceId<TFace>::Get())
{
    return Velk::AppEngine::FindObjectOfType<TFace>(registry, identifier, log, interfaceId, type ? type : "object");
}

inline Faces::ICustom* FindCustomProperty(IAppModelConnect& r, const char* id, Velk::Core::IMessageLog* log,
                                          const char* type = "object")
{
    return FindFace<Faces::ICustom>(r, id, log, type);
}
inline Faces::IParam* FindParameter(IAppModelConnect& r, const char* id, Velk::Core::IMessageLog* log,
                                    const char* type = "object")
{
    return FindFace<Faces::IParam>(r, id, log, type);
}
inline Faces::IString* FindString(IAppModelConnect& r, const char* id, Velk::Core::IMessageLog* log,
                                  const char* type = "object")
{
    return FindFace<Faces::IString>(r, id, log, type);
}
inline Faces::IConstCustom* FindConstCustomProperty(IAppModelConnect& r, const char* id, Velk::Core::IMessageLog* log,
                                                    const char* type = "object")
{
    return FindFace<Faces::IConstCustom>(r, id, log, type);
}
inline Faces::IConstParam* FindConstParameter(IAppModelConnect& r, const char* id, Velk::Core::IMessageLog* log,
                                              const char* type = "object")
{
    return FindFace<Faces::IConstParam>(r, id, log, type);
}
inline Velk::Runtime::INamedObjectsFactory* FindObjectsFactory(IAppModelConnect& r, const char* id,
                                                               Velk::Core::IMessageLog* log,
                                                               const char* type = "object")
{
    return FindFace<Velk::Runtime::INamedObjectsFactory>(r, id, log, type, kNamedObjectsFactoryInterfaceId);
}
inline Velk::GUI::IWidget* FindWidget(IAppModelConnect& r, const char* id, Velk::Core::IMessageLog* log,
                                      const char* type = "object")
{
    return FindFace<Velk::GUI::IWidget>(r, id, log, type, kWidgetInterfaceId);
}

} // namespace Velk::Audio::PluginHost::Lookups
