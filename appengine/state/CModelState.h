#pragma once

#include "appengine/state/ModelStateEntries.h"
#include "core/attributes/CNamedAttributes.h"
#include "datamodel/capture/ICustomPropertyAdapter.h"
#include "datamodel/objects/IDynamicPropertyValue.h"
#include "math/functions/IFunction.h"

#include <list>
#include <string>

namespace Velk::Runtime {
class IConstDynamicObjectsDictionary;
}

namespace Velk::AppEngine {

// A detached snapshot of the values of a skin model: parameters, curves,
// surfaces, strings and custom properties, collection counts, and (nested)
// the states of object groups and of the metadata of objects. Which objects
// take part is the data model's persistency policy's call, against the
// context attributes the state carries. Used on the thread that owns the
// dictionary it is captured from or applied to.
class CModelState : public virtual Velk::Serialization::ISerializable
{
public:
    using ParamEntry = Velk::Serialization::TSerializableNamedValue<double>;
    using CurveEntry = Velk::Serialization::TSerializableNamedTypedPointer<Velk::Math::IFunction>;
    using SurfaceEntry = Velk::Serialization::TSerializableNamedTypedPointer<Velk::Math::IBinaryFunction>;
    using StringEntry = Velk::Serialization::CSharedStringEntry;
    using PropertyEntry = Velk::Serialization::TSerializableNamedTypedPointer<Velk::DataModel::Objects::IDynamicPropertyValue>;
    using CountEntry = Velk::Serialization::TSerializableNamedValue<int>;
    using StateEntry = Velk::Serialization::TSerializableNamedValue<CModelState>;
    // The custom property init factory: makes the adapters that prepare
    // custom property values for their property. Not owned.
    using InitFactory = Velk::DataModel::Objects::ICustomPropertyAdapterSource;

    static constexpr int kVersion = 5;
    // Deepest nesting of groups and metadata that a state follows.
    static constexpr int kMaxNesting = 32;

    explicit CModelState(InitFactory* factory = nullptr);
    CModelState(const CModelState& other);
    CModelState& operator=(const CModelState& other);
    ~CModelState() override;

    void Clear();
    // Replaces the content with the state of the dictionary.
    void CaptureFrom(const Velk::Runtime::IConstDynamicObjectsDictionary& dictionary,
                     const Velk::Containers::IConstNamedAttributes* attributes, bool incremental);
    // Sets the live objects named by the state; a complete state also resets
    // every other loadable value of the dictionary to its default.
    void ApplyTo(const Velk::Runtime::IConstDynamicObjectsDictionary& dictionary);

    bool SerializeTo(Velk::Serialization::IWriteDataStream& stream) const override;
    // Always true on an incremental stream.
    bool DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream) override;

    // Returns the previous factory; a new one renews every property init,
    // recursively.
    InitFactory* SetCustomPropertyInitFactory(InitFactory* factory);
    InitFactory* GetCustomPropertyInitFactory() const { return m_factory; }
    // New inits everywhere, and the next apply prepares the values again.
    void RenewCustomPropertyInits();

    bool IsIncremental() const { return m_incremental; }
    // What made the last read fail (a section and the first entry of it that
    // could not be read), for a report; empty after a read that succeeded.
    const std::string& GetReadFailure() const { return m_readFailure; }
    // The same for the last write that failed: the first entry that could
    // not be written (a string's length given), e.g. "the entry 'notes' (17825792
    // bytes long) of section "strings" could not be written".
    const std::string& GetWriteFailure() const { return m_writeFailure; }
    bool ArePropertyValuesInitialized() const { return m_initialized; }
    const Velk::Containers::CNamedAttributes& GetContextAttributes() const { return m_context; }
    void SetContextAttributes(const Velk::Containers::IConstNamedAttributes* attributes);

    const std::list<ParamEntry>& GetParams() const { return m_params; }
    const std::list<CurveEntry>& GetCurves() const { return m_curves; }
    const std::list<SurfaceEntry>& GetSurfaces() const { return m_surfaces; }
    const std::list<StringEntry>& GetStrings() const { return m_strings; }
    const std::list<PropertyEntry>& GetProperties() const { return m_properties; }
    const std::list<CountEntry>& GetCollectionCounts() const { return m_collectionCounts; }
    const std::list<StateEntry>& GetGroups() const { return m_groups; }
    const std::list<StateEntry>& GetMeta() const { return m_meta; }

private:
    void CaptureObject(const char* name, Velk::Runtime::IDynamicObject* object);
    void SortAll();
    void RenewInits();

    std::list<ParamEntry> m_params;
    std::list<CurveEntry> m_curves;
    std::list<SurfaceEntry> m_surfaces;
    std::list<StringEntry> m_strings;
    std::list<PropertyEntry> m_properties;
    std::list<CountEntry> m_collectionCounts;
    std::list<StateEntry> m_groups;
    std::list<StateEntry> m_meta;
    InitFactory* m_factory;
    bool m_initialized = false;
    Velk::Containers::CNamedAttributes m_context;
    bool m_incremental = false;
    std::string m_readFailure;
    mutable std::string m_writeFailure;
};

} // namespace Velk::AppEngine
