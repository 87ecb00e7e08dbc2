#pragma once

#include "core/events/ICommand.h"
#include "core/events/TArgCommand.h"
#include "datamodel/runtime/IDynamicObjectsDictionary.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Velk::AppEngine {

// The warning an action logs once when what it names went: "'id': who did
// nothing, the object it names is gone (...)".
std::string DescribeGoneObject(const std::string& identifier, const char* who);

// Follows a few identifiers of a model's objects for something that holds
// on to what they name (a trigger's event and action, a control's value): a
// collection that shrinks, a sub-skin reload or a worker removes entries,
// and deletes their objects just after. Told on the dictionary's thread: with
// null while the object that goes still lives (so listeners can be left), and
// with the new object when an entry of the name comes again. The dictionary
// is not owned and must outlive the watch (or Stop be called first).
class CIdentifierWatch
{
public:
    using Entry = Velk::Runtime::IConstDynamicObjectsDictionary::Entry;
    using Changed = std::function<void(const std::string& identifier, Velk::Runtime::IDynamicObject* object)>;

    CIdentifierWatch(const Velk::Runtime::IConstDynamicObjectsDictionary& objects, std::vector<std::string> identifiers,
                     Changed changed);
    ~CIdentifierWatch();
    CIdentifierWatch(const CIdentifierWatch&) = delete;
    CIdentifierWatch& operator=(const CIdentifierWatch&) = delete;

    // Leaves the dictionary; nothing is told after.
    void Stop();

private:
    void OnAdded(const Entry& entry);
    void OnRemoved(const Entry& entry);
    void Tell(const Entry& entry, bool added);

    const Velk::Runtime::IConstDynamicObjectsDictionary* m_objects;
    std::vector<std::string> m_identifiers;
    Changed m_changed;
    Velk::Core::TArgCommand<CIdentifierWatch, const Entry&> m_added;
    Velk::Core::TArgCommand<CIdentifierWatch, const Entry&> m_removed;
};

// A watch started later (when a binding is linked) and stopped by a command
// (when the skin disconnects, before its model goes); both hold it.
class CDeferredWatch
{
public:
    void Start(const Velk::Runtime::IConstDynamicObjectsDictionary& objects, std::vector<std::string> identifiers,
               CIdentifierWatch::Changed changed)
    {
        m_watch = std::make_unique<CIdentifierWatch>(objects, std::move(identifiers), std::move(changed));
    }
    void Stop() { m_watch.reset(); }

private:
    std::unique_ptr<CIdentifierWatch> m_watch;
};

// Stops a deferred watch when run.
class CStopWatchCommand : public virtual Velk::Core::ICommand
{
public:
    explicit CStopWatchCommand(std::shared_ptr<CDeferredWatch> watch)
        : m_watch(std::move(watch))
    {
    }
    void Execute() override { m_watch->Stop(); }

private:
    std::shared_ptr<CDeferredWatch> m_watch;
};

} // namespace Velk::AppEngine
