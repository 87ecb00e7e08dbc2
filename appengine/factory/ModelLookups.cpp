#include "appengine/factory/ModelLookups.h"

#include "core/containers/CCharString.h"
#include "core/serialization/IMessageLog.h"

namespace Velk::AppEngine {

void ReportLookupFailure(const IConstAppObjectsDictionary& dictionary, const char* identifier, const char* kind)
{
    Velk::Core::IMessageLog* log = dictionary.GetMessageLog();
    if (!log)
        return;
    Velk::Core::CCharString text(identifier);
    if (kind) {
        text.Append(": Unknown ");
        text.Append(kind);
        text.Append(" identifier (wrong object type).");
    } else {
        text.Append(": Unknown identifier (object does not exist).");
    }
    log->Log(0, text.GetString(), 0);
}

} // namespace Velk::AppEngine
