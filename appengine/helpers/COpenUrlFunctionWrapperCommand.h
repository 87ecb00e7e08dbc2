#pragma once

#include "core/events/ICommand.h"
#include "datamodel/capture/TICaptureObject.h"
#include "datamodel/links/IDisconnect.h"
#include "datamodel/links/TIConnect.h"
#include "datamodel/objects/IStringInfo.h"

#include <memory>
#include <string>

namespace Velk::Core {
class IMessageLog;
}

namespace Velk::AppEngine {

class CSkinAuthority;
class IConstAppObjectsDictionary;

using IConstCaptureStringObject = Velk::DataModel::TIConstCaptureObject<const char*, Velk::DataModel::Objects::IConstStringInfo>;

// Whether a text is a well-formed address that may be handed to the desktop:
// "http://" or "https://" (scheme in any case) followed by a host, or
// "mailto:" followed by an address; printable characters only.
bool IsOpenableUrl(const char* text);
// The form that is handed on: an openable web address as it is; a mail
// address with only its to, cc, bcc, subject and body fields. Empty when the
// text is not openable.
std::string MakeOpenableUrl(const char* text);

// The command behind the skin function "OpenUrl": opens the text of a string
// object through the shell launcher (never a shell), only in answer to the
// user's click or key, once per input. Anything but an openable address (see
// IsOpenableUrl) is refused and logged.
class COpenUrlFunctionWrapperCommand : public virtual Velk::Core::ICommand,
                                       public virtual Velk::Core::IDisconnect,
                                       public virtual Velk::Core::TIConnect<IConstCaptureStringObject>
{
public:
    // Answers the user's input for the skin window whose load makes it.
    COpenUrlFunctionWrapperCommand();
    ~COpenUrlFunctionWrapperCommand() override = default;

    void Connect(IConstCaptureStringObject* string) override { m_string = string; }
    // The form the by-reference connect commands call.
    void ConnectString(IConstCaptureStringObject& string) { m_string = &string; }
    void Disconnect() override { m_string = nullptr; }
    void Execute() override;

    // Where refused addresses are reported (not owned, may be null).
    void SetMessageLog(Velk::Core::IMessageLog* log) { m_log = log; }
    // Else the log the model's objects have when the command runs (a log of
    // the build may be gone by then; a worker model has none once built).
    void SetModelObjects(const IConstAppObjectsDictionary* objects) { m_objects = objects; }
    // The identifier of the string connected by reference: looked up in the
    // model's objects at each run, since a collection item or a sub-skin
    // holding it may go while the command lives.
    void SetStringId(const char* identifier) { m_stringId = identifier ? identifier : ""; }
    // Whether the last Execute handed an address to the shell.
    bool GetLastResult() const { return m_lastResult; }

private:
    IConstCaptureStringObject* m_string = nullptr;
    Velk::Core::IMessageLog* m_log = nullptr;
    const IConstAppObjectsDictionary* m_objects = nullptr;
    std::string m_stringId;
    bool m_goneReported = false;
    bool m_lastResult = false;
    bool m_notAskedReported = false;
    const std::shared_ptr<CSkinAuthority> m_authority;
};

} // namespace Velk::AppEngine
