// WORKER_MODEL: a second model file built into a model of its own thread and
// reached from the skin's model as a sub-model.
#include "appengine/factory/CSkinModelFactory.h"

#include "appengine/access/CRunBudget.h"
#include "appengine/access/ContentBudgets.h"
#include "appengine/factory/ModelLookups.h"
#include "appengine/model/AddSubModel.h"
#include "appengine/model/CWorkerSkinModel.h"
#include "appengine/parser/SkinAttributeReaders.h"
#include "core/attributes/INamedAttributes.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Velk::AppEngine {

using Velk::Containers::IConstNamedAttributes;

namespace {

// Posts the worker model's enabling once the skin's model is built.
class CWorkerModelPostBuildCommand : public Velk::Core::TIReturnCommand<bool>
{
public:
    explicit CWorkerModelPostBuildCommand(CWorkerSkinModel* worker)
        : m_worker(worker)
    {
    }
    bool Execute() override
    {
        m_worker->EnableOnWorkerThread();
        return true;
    }

private:
    CWorkerSkinModel* m_worker;
};

// Passes on the identifiers that begin with prefix + "." without that
// beginning: what the skin uses of the worker's objects.
class CPrefixedIdentifiers : public IIdentifierSink
{
public:
    CPrefixedIdentifiers(std::string prefix, IIdentifierSink& target)
        : m_head(std::move(prefix) + ".")
        , m_target(target)
    {
    }
    void AddIdentifier(const char* identifier) override
    {
        if (identifier && std::strncmp(identifier, m_head.c_str(), m_head.size()) == 0 && identifier[m_head.size()])
            m_target.AddIdentifier(identifier + m_head.size());
    }

private:
    std::string m_head;
    IIdentifierSink& m_target;
};

} // namespace

bool CSkinModelFactory::StartWorkerModel(const IConstNamedAttributes& attributes)
{
    std::unique_ptr<char[]> path(
        attributes.GetValue("src") ? ResolveFileAttribute(attributes, "src", m_parser ? m_parser->GetSkinDirectory() : "")
                                   : nullptr);
    if (!path) {
        Log(0, "cannot create worker model, src field is empty");
        return false;
    }
    // From here on the skin loads whatever happens to the worker model.
    if (!m_workerModels)
        m_workerModels = std::make_shared<SWorkerBudget>();
    if (m_workerModels->made >= kMaxWorkerModels) {
        Log(0, ("cannot create worker model, more than " + std::to_string(kMaxWorkerModels) +
                " worker models in one load")
                   .c_str());
        return true;
    }
    if (m_workerModels->depth >= kMaxWorkerDepth) {
        Log(0, ("cannot create worker model, worker models nested more than " + std::to_string(kMaxWorkerDepth) +
                " deep")
                   .c_str());
        return true;
    }
    ISkinModel* target = GetTargetModel();
    // Counted for the window too: each item of a collection builds anew,
    // and every worker is a thread of its own.
    std::shared_ptr<void> slot;
    if (const std::shared_ptr<CRunBudget>& budget = target->GetRunBudget()) {
        slot = budget->ReserveWorker();
        if (!slot) {
            Log(0, ("cannot create worker model, more than " +
                    std::to_string(ContentBudgets::kMaxWorkerModelsPerWindow) + " worker models in one window")
                       .c_str());
            return true;
        }
    }
    ++m_workerModels->made;
    // Worker files parse inside one another on this thread's stack.
    struct SDepth
    {
        explicit SDepth(SWorkerBudget& b) : budget(b) { ++budget.depth; }
        ~SDepth() { --budget.depth; }
        SWorkerBudget& budget;
    } nested(*m_workerModels);
    auto worker = std::make_unique<CWorkerSkinModel>();
    worker->HoldWindowSlot(std::move(slot));
    // Its timers tick on its thread only once this thread has built their
    // listeners.
    worker->GetMessageLoop().HoldTimers(true);
    if (!worker->Start(-1.0f)) {
        Log(0, "cannot create worker model, its thread does not start");
        return true;
    }
    CSkinModel& model = worker->GetModel();
    // The worker's timers and triggers spend its window's budget (on the
    // worker's thread).
    model.SetRunBudget(target->GetRunBudget());
    {
        CSkinParser parser(m_log);
        CSkinModelFactory factory(m_log, &parser, &model);
        factory.SetEnableModelAfterBuild(false);
        factory.m_workerModels = m_workerModels;
        // A worker in a collection's pattern is part of the pattern.
        factory.SetPrototypeBuild(m_prototypeBuild);
        // The build reports to this build's log; the worker's own log stays
        // the model's for good, as its engine, actions and collections keep it.
        worker->GetMessageLog().SetTarget(m_log, nullptr);

        bool ok = factory.PreParseModelFile(path.get());
        if (const char* imported = attributes.GetValue("imported_models"); ok && imported) {
            const std::string list(imported);
            for (size_t start = 0; ok && start <= list.size();) {
                const size_t end = std::min(list.find(';', start), list.size());
                const std::string id = list.substr(start, end - start);
                start = end + 1;
                if (id.empty())
                    continue;
                ISkinModel* found = FindTypedObject<ISkinModel>(target->GetObjectsDictionary(), id.c_str(), true);
                ok = found && AddSubModel(model, *found, &model.GetRequiredIdSet());
            }
        }
        // The worker's pre-parse sees only its own file: what the skin names
        // under the worker's id must be published too.
        if (const char* id = attributes.GetValue("id"); ok && id && *id && m_requiredIds) {
            CPrefixedIdentifiers used(id, model.GetRequiredIdSet());
            m_requiredIds->EnumerateIdentifiers(used, nullptr, nullptr);
        }
        if (ok)
            ok = factory.ParseModelFile(path.get(), true);
        if (ok) {
            if (const char* id = attributes.GetValue("id"))
                model.SetName(id);
            // From now on the worker reports to the model that owns it, on
            // that model's thread: before its first tick, which is run time
            // (never this build's).
            worker->GetMessageLog().SetTarget(target->GetObjectsDictionary().GetMessageLog(),
                                              target->GetThreadInvoker());
            // The pattern of a collection's items is built to be copied and
            // never runs: its worker never ticks.
            if (!m_prototypeBuild)
                worker->GetMessageLoop().HoldTimers(false);
            CWorkerSkinModel* kept = worker.release();
            target->AddDisconnect(kept, true);
            // A refused name leaves the worker running, owned by the skin's
            // model but out of its reach.
            AddSubModel(*target, model, m_requiredIds);
            if (!m_prototypeBuild)
                AddPostBuildCommand(new CWorkerModelPostBuildCommand(kept));
        }
    }
    return true;
}

} // namespace Velk::AppEngine
