#pragma once

#include "appengine/collections/CSkinCollectionBase.h"
#include "core/events/TArgCommand.h"
#include "core/events/TCommand.h"

#include <memory>
#include <string>
#include <vector>

namespace Velk::AppEngine {

// A collection with one item for every index that all its sources have.
class CForEachSkinCollection : public CSkinCollectionBase
{
public:
    explicit CForEachSkinCollection(const char* id);
    ~CForEachSkinCollection() override;

    // Follows the source (not owned) from now on.
    void AddSource(const char* name, Velk::DataModel::IConstCollection& source);
    size_t GetSourceCount() const { return m_sources.size(); }

    void AddItemAttributes(Velk::Containers::CNamedAttributes& attributes, int index) override;
    bool PrepareSources() override;
    void Disconnect() override;

private:
    struct SSource
    {
        std::string name;
        Velk::DataModel::IConstCollection* source;
    };

    void OnSourceCountChanging(int count);
    void OnSourceChanged();
    void RecomputeTarget();
    void LeaveSources();

    std::vector<SSource> m_sources;
    Velk::Core::TArgCommand<CForEachSkinCollection, int> m_countChangingCommand;
    Velk::Core::TCommand<CForEachSkinCollection> m_changedCommand;
};

} // namespace Velk::AppEngine
