#pragma once

#include "appengine/parser/IParserElementHandler.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/containers/CCharString.h"
#include "core/events/TIArgReturnCommand.h"
#include "core/events/TIReturnCommand.h"
#include "core/utilities/TCharKeyMap.h"

namespace Velk::Core {
class IMessageLog;
}

namespace Velk::AppEngine {

// The skin parser's element registry: start and end commands registered by
// element name, the variables, the name of the current element and the
// result of the current pass. Elements handed to StartElement / EndElement
// are dispatched to their commands; reading VUIML text and the language's
// directives build on this.
class CSkinParser : public virtual IParserElementHandler
{
public:
    using StartCommand = Velk::Core::TIArgReturnCommand<bool, const Velk::Containers::IConstNamedAttributes&>;
    using EndCommand = Velk::Core::TIReturnCommand<bool>;

    explicit CSkinParser(Velk::Core::IMessageLog* log = nullptr);
    ~CSkinParser() override;
    CSkinParser(const CSkinParser&) = delete;
    CSkinParser& operator=(const CSkinParser&) = delete;

    // When set, an element without start command is reported as skipped.
    bool ReportUnknownTags = true;

    // Destroys every registered command.
    virtual void Reset();
    // Take the command in every case: a previous command of the name is
    // destroyed; with a null name the new command is destroyed and the result
    // is false.
    bool SetElementStartHandler(const char* name, StartCommand* command);
    bool SetElementEndHandler(const char* name, EndCommand* command);
    bool HasElementStartHandler(const char* name) const;

    void SetRootElement(const char* name) { m_rootElement = name; }
    const char* GetRootElement() const { return m_rootElement.GetString(); }
    const char* GetCurrentElementName() const { return m_currentElement.GetString(); }

    void SetVariable(const char* name, const char* value) { m_variables.SetValue(name, value); }
    const Velk::Containers::IConstNamedAttributes& GetVariables() const { return m_variables; }

    Velk::Core::IMessageLog* GetMessageLog() const { return m_log; }
    // The AND of every element result since the last ResetSuccess.
    bool GetSuccess() const { return m_success; }
    void ResetSuccess() { m_success = true; }

    // IParserElementHandler: the element becomes the current one and is
    // dispatched; a null attribute set reads as an empty one.
    bool StartElement(const char* name, const Velk::Containers::IConstNamedAttributes* attributes) override;
    bool EndElement(const char* name) override;

    // The dispatch to the registered commands.
    virtual bool HandleElementStart(const char* name, const Velk::Containers::IConstNamedAttributes& attributes,
                                    bool& handled);
    virtual bool HandleElementEnd(const char* name, bool& handled);

private:
    Velk::CoreUtilities::TCharKeyMap<StartCommand*> m_startHandlers;
    Velk::CoreUtilities::TCharKeyMap<EndCommand*> m_endHandlers;
    Velk::Containers::CNamedAttributes m_variables;
    Velk::Core::CCharString m_rootElement;
    Velk::Core::CCharString m_currentElement;
    Velk::Core::IMessageLog* m_log;
    bool m_success = true;
};

} // namespace Velk::AppEngine
