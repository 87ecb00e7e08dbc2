#pragma once

namespace Velk::Core {
class IMessageLog;
}

namespace Velk::AngelScriptEngine {

// A compiled piece of script, run by the engine wrapper that compiled it.
class IASScript
{
public:
    // True when execution finished.
    virtual bool Run(Velk::Core::IMessageLog* log) = 0;
    // True when execution finished and the script's result type is typeId;
    // the result is then stored at result (when given).
    virtual bool Eval(void* result, int typeId, Velk::Core::IMessageLog* log) = 0;
    // Where the engine logs while no run gives another log (null: nowhere).
    virtual Velk::Core::IMessageLog* GetMessageLog() const { return nullptr; }
    virtual ~IASScript() = default;
};

} // namespace Velk::AngelScriptEngine
