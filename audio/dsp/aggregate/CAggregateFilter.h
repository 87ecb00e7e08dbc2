#pragma once

#include "audio/dsp/core/CBaseCoreDSPFilter.h"
#include "audio/dsp/core/CFilterProperties.h"
#include "audio/dsp/core/CLatencyNotice.h"
#include "audio/dsp/info/CFilterProductInfo.h"
#include "audio/dsp/io/CDynamicParamsValues.h"
#include "audio/dsp/io/CProcessInfo.h"
#include "core/containers/TConstVectorMapper.h"
#include "core/containers/TPointersValueVector.h"
#include "core/containers/ValueVector.h"

#include <memory>
#include <vector>

namespace Velk::Audio::DSP {

// Base of the composite filters: owns an ordered list of members and shows
// them as one filter, re-publishing the member objects its assembler chooses
// under its own indexes and routing values down to and up from the members.
// Members live at stable addresses for their whole stay, however many are
// added. Processing, cloning and latency belong to the derived classes.
class CAggregateFilter : public virtual IFilter, public CLatencyNotice
{
public:
    struct CFilterParamMapper
    {
        int32_t source = -1; // aggregate input parameter, or -1
        double scale = 1.0;
        double offset = 0.0;
    };
    struct CFilterStringMapper
    {
        int32_t source = -1;
    };
    struct MappedFilterItem
    {
        int32_t member = 0;
        int32_t object = 0;
    };

    // One member and its routes.
    class CFilterItem
    {
    public:
        CFilterItem() = default;
        CFilterItem(const CFilterItem& other) { *this = other; }
        // Copies the routes and own values and owns a clone of the member.
        CFilterItem& operator=(const CFilterItem& other);
        ~CFilterItem();

        void SetFilter(IFilter* filter, bool owned);
        IFilter* GetFilter() const { return m_filter; }
        bool OwnsFilter() const { return m_owned; }

        void Process(const CProcessBlock& block)
        {
            if (m_filter)
                m_filter->Process(block);
        }
        bool ProcessSilentBlock(const CProcessBlock& block)
        {
            return m_filter ? m_filter->ProcessSilentBlock(block) : false;
        }
        // Whether Process of this block in place would leave every sample and flag as it
        // is (see CBaseCoreDSPFilter::LeavesSamplesInPlace).
        bool LeavesSamplesInPlace(const CProcessBlock& block) const
        {
            return m_leaf ? m_leaf->LeavesSamplesInPlace(block)
                          : m_aggregate && m_aggregate->LeavesSamplesInPlace(block);
        }
        // Builds the member's values from the aggregate's; true when one is flagged.
        bool UpdateProperties(const IConstFilterProperties& values, CFilterProperties& memberValues);
        bool UpdateVariations(const IConstFilterPropertiesVariations& variations,
                              CFilterPropertiesVariations& memberVariations);

        std::vector<CFilterParamMapper> paramRoutes;
        std::vector<int32_t> customPropertyRoutes;
        std::vector<CFilterStringMapper> stringRoutes;
        bool allDirty = true;
        int32_t inputChannels = 0;
        int32_t outputChannels = 0;
        // The input and output counts of the member's configuration, as of Init.
        int32_t configInputs = 0;
        int32_t configOutputs = 0;
        CFilterProperties ownValues;

    private:
        void NoteKind();

        IFilter* m_filter = nullptr;
        // m_filter as the base that answers LeavesSamplesInPlace, looked up when it is set.
        const CBaseCoreDSPFilter* m_leaf = nullptr;
        const CAggregateFilter* m_aggregate = nullptr;
        bool m_owned = true;
    };

    explicit CAggregateFilter(int32_t reserve);
    CAggregateFilter(const CAggregateFilter& other);
    CAggregateFilter& operator=(const CAggregateFilter&) = delete;
    ~CAggregateFilter() override;

    // Own virtual operations
    virtual void SetProductInfo(const IConstFilterProductInfo& info);
    virtual void SetProcessInfo(const CProcessInfo& info);
    virtual void AdjustMemberInitConfig(CFilterInitConfig& config, int32_t member);
    virtual bool OnPropertiesApplied(const IConstFilterProperties& values);
    // See CBaseCoreDSPFilter::LeavesSamplesInPlace.
    virtual bool LeavesSamplesInPlace(const CProcessBlock&) const { return false; }

    // Composition
    int32_t AddFilter(IFilter* filter, bool owned);
    int32_t GetMembersCount() const { return int32_t(m_members.size()); }
    CFilterItem& GetMember(int32_t i) { return *m_members[size_t(i)]; }
    const CFilterItem& GetMember(int32_t i) const { return *m_members[size_t(i)]; }

    // Publishing (see the value routes in the .cpp)
    int32_t MapParam(int32_t member, int32_t param, const Velk::DataModel::Objects::IConstParamInfo* info);
    int32_t MapLastParam(int32_t param, const Velk::DataModel::Objects::IConstParamInfo* info);
    int32_t ExportParam(int32_t member, int32_t param, const char* prefix, const char* suffix,
                        const Velk::Runtime::IClonableNamedObjectsFactory* metaData);
    int32_t MapCustomProperty(int32_t member, int32_t index,
                              const Velk::DataModel::Objects::IConstCustomPropertyInfo* info);
    int32_t ExportString(int32_t index, const Velk::DataModel::Objects::IConstStringInfo* info);
    int32_t ExportOutputParam(int32_t index, const Velk::DataModel::Objects::IConstParamInfo* info);
    int32_t ExportOutput(int32_t index, const Velk::DataModel::Objects::IConstParamInfo* info);
    int32_t ExportOutputString(int32_t index, const Velk::DataModel::Objects::IConstStringInfo* info);
    int32_t ExportOutputCurve(int32_t index, const Velk::DataModel::Objects::IConstCurveInfo* info);
    int32_t ExportOutputSurface(int32_t index, const Velk::DataModel::Objects::IConstSurfaceInfo* info);
    int32_t ExportOutputCustomProperty(int32_t index, const Velk::DataModel::Objects::IConstCustomPropertyInfo* info);

    int32_t ExportParams(const char* prefix, const char* suffix,
                         const Velk::Runtime::IClonableNamedObjectsFactory* metaData);
    int32_t ExportStrings(const char* prefix, const char* suffix);
    int32_t ExportCustomProperties(const char* prefix, const char* suffix);
    int32_t ExportOutputParams(const char* prefix, const char* suffix);
    int32_t ExportPrivateOutputParams(const char* prefix, const char* suffix);
    int32_t ExportOutputStrings(const char* prefix, const char* suffix);
    int32_t ExportOutputCurves(const char* prefix, const char* suffix);
    int32_t ExportOutputSurfaces(const char* prefix, const char* suffix);
    int32_t ExportOutputCustomProperties(const char* prefix, const char* suffix);
    int32_t ExportAll(const char* prefix, const char* suffix);

    int32_t AddString(const Velk::DataModel::Objects::IConstStringInfo& info);
    int32_t LinkSubFilterString(int32_t memberString, int32_t aggregateString);
    void ReserveOwnParams(int32_t n);

    // Nothing waits here any more: a shared value item whose last reference a
    // block lets go of waits in the plug-in core's CAudioThreadReleases when
    // the block runs in its processing scope, and is freed at once otherwise.
    // Kept for callers of the earlier per-aggregate queue; returns 0.
    int32_t ReleaseDeferredItems() { return 0; }

    double GetSampleRate() const { return m_sampleRate; }
    double GetBypassFadeTime() const { return m_bypassFadeTime; }
    int32_t GetInputChannels() const { return m_inputChannels; }
    int32_t GetOutputChannels() const { return m_outputChannels; }
    bool IsBypassed() const { return m_bypassed; }

    // IFilter
    const IConstFilterProductInfo& GetProductInfo() const override { return *m_productInfo; }
    void Init(double sampleRate, const CFilterInitConfig& config) override;
    void Notify(int32_t argument) override;
    const IConstParamInfos& GetParams() const override { return m_inParams; }
    const IConstStringInfos& GetStrings() const override { return m_inStrings; }
    const IConstCurveInfos& GetCurves() const override { return m_inCurves; }
    const IConstSurfaceInfos& GetSurfaces() const override { return m_inSurfaces; }
    const IConstCustomPropertyInfos& GetCustomProperties() const override { return m_inCustomProperties; }
    bool ApplyProperties(const IConstFilterProperties& values) override;
    const IProcessInfo& GetProcessInfo() const override { return m_processInfo; }
    const IIOConfiguration& GetIOConfiguration() const override;
    bool NeedsProcessing(const CProcessBlock& block) const override;
    void Reset() override;
    bool HandlesBypass() const override { return false; }
    bool SetBypassed(bool bypassed) override { return m_bypassed = bypassed; }
    bool IsAudibleWhenBypassed() const override;
    bool PassesMIDIWhenBypassed() const override;
    Velk::Serialization::ISerializable* GetInternalState() override { return nullptr; }
    void UpdateDeferred() override {}
    void ApplyDeferred() override {}
    IOutputDataSync* GetOutputDataSync() override { return nullptr; }
    void UpdateOutputParams() override;
    void UpdateOutputObjects() override;
    const IConstParamInfos& GetOutputParams() const override { return m_outParams; }
    const Velk::Containers::IConstValueVector<double>& GetOutputParamsValues() const override
    {
        return m_outParamsValues;
    }
    const IConstParamInfos& GetPrivateOutputParams() const override { return m_privateOutParams; }
    const Velk::Containers::IConstValueVector<double>& GetPrivateOutputParamsValues() const override
    {
        return m_privateOutParamsValues;
    }
    const IConstStringInfos& GetOutputStrings() const override { return m_outStrings; }
    const Velk::Containers::IConstValueVector<const char*>& GetOutputStringsValues() const override
    {
        return m_outStringsValues;
    }
    IDirtyList& GetOutputStringsDirty() override { return m_outStringsDirty; }
    const IConstCurveInfos& GetOutputCurves() const override { return m_outCurves; }
    const Velk::Containers::IConstValueVector<const Velk::Math::IFunction&>& GetOutputCurvesValues() const override
    {
        return m_outCurvesValues;
    }
    IDirtyList& GetOutputCurvesDirty() override { return m_outCurvesDirty; }
    const IConstSurfaceInfos& GetOutputSurfaces() const override { return m_outSurfaces; }
    const Velk::Containers::IConstValueVector<const Velk::Math::IBinaryFunction&>& GetOutputSurfacesValues() const override
    {
        return m_outSurfacesValues;
    }
    IDirtyList& GetOutputSurfacesDirty() override { return m_outSurfacesDirty; }
    const IConstCustomPropertyInfos& GetOutputCustomProperties() const override { return m_outCustomProperties; }
    const Velk::Containers::IConstValueVector<const Velk::DataModel::Objects::IDynamicPropertyValue&>&
    GetOutputCustomPropertiesValues() const override
    {
        return m_outCustomPropertiesValues;
    }
    IDirtyList& GetOutputCustomPropertiesDirty() override { return m_outCustomPropertiesDirty; }
    void* GetExtension(int32_t) override { return nullptr; }
    int32_t FindOutput(int32_t, const char*) const override { return -1; }

protected:
    using CParamsMapper = Velk::Containers::TConstVectorMapper<Velk::DataModel::Objects::IConstParamInfo>;
    using CStringsMapper = Velk::Containers::TConstVectorMapper<Velk::DataModel::Objects::IConstStringInfo>;
    using CCurvesMapper = Velk::Containers::TConstVectorMapper<Velk::DataModel::Objects::IConstCurveInfo>;
    using CSurfacesMapper = Velk::Containers::TConstVectorMapper<Velk::DataModel::Objects::IConstSurfaceInfo>;
    using CCustomPropertiesMapper =
        Velk::Containers::TConstVectorMapper<Velk::DataModel::Objects::IConstCustomPropertyInfo>;

    // Lets go of the items a member's values held (on the audio thread, the
    // last references wait for the plug-in core's drain point).
    void ReleaseScratchValues() { ReleaseValues(m_scratch); }
    void ReleaseVariationValues() { ReleaseAllValues(m_variations); }
    // Notes which of the published values the block's property changes touch, once per
    // block, so that members none of whose values change cost nothing (see MemberTouched).
    void NoteBlockChanges(const CProcessBlock& block)
    {
        m_blockChanges = block.variations && NoteVariations(*block.variations);
    }
    bool NoteVariations(const IConstFilterPropertiesVariations& v);
    // Whether the block's changes may reach a member's values: when not, building the
    // member's variations would report no change, and the member gets none.
    bool MemberTouched(const CFilterItem& item) const
    {
        if (item.allDirty)
            return true;
        return m_blockChanges && RoutesTouched(item);
    }
    // Whether one of the member's routes reads a value the block changes.
    bool RoutesTouched(const CFilterItem& item) const;
    // A member's share of the block's property changes (null when none reach it);
    // *filled tells whether the aggregate's variations now hold the member's values.
    const IConstFilterPropertiesVariations* MemberVariations(CFilterItem& item, const CProcessBlock& block,
                                                             bool* filled)
    {
        *filled = block.variations && MemberTouched(item);
        if (*filled && item.UpdateVariations(*block.variations, m_variations))
            return &m_variations;
        return nullptr;
    }
    CFilterItem* GetLastMember();
    // Input and output channel counts of a member's filter (0 and 0 when none).
    static void MemberChannelCounts(const IFilter* filter, int32_t& inputs, int32_t& outputs);
    // The same from the counts noted at Init.
    static void MemberChannelCounts(const CFilterItem& item, int32_t& inputs, int32_t& outputs)
    {
        inputs = item.configInputs;
        outputs = item.configOutputs;
    }
    // The widest of the given counts and every member's inputs and outputs.
    int32_t MembersChannelWidth(int32_t inputs, int32_t outputs) const;
    // A silent block nobody needs: takes its property changes and clears the
    // outputs without running the members.
    void SkipSilentBlock(const CProcessBlock& block);

    std::vector<std::unique_ptr<CFilterItem>> m_members;
    CFilterProperties m_scratch;
    CFilterPropertiesVariations m_variations;
    bool m_bypassed = false;
    CParamInfos m_ownParams;
    CStringInfos m_ownStrings;
    CCurveInfos m_ownCurves;
    CSurfaceInfos m_ownSurfaces;
    CCustomPropertyInfos m_ownCustomProperties;
    CProcessInfo m_processInfo;
    bool m_growIO = true;
    int32_t m_selectedIO = -1;
    std::unique_ptr<CFilterProductInfo> m_productInfo;

    CParamsMapper m_inParams;
    CStringsMapper m_inStrings;
    CCurvesMapper m_inCurves;
    CSurfacesMapper m_inSurfaces;
    CCustomPropertiesMapper m_inCustomProperties;

    CParamsMapper m_outParams;
    std::vector<MappedFilterItem> m_outParamsRoutes;
    CDynamicParamsValues m_outParamsValues;
    CParamsMapper m_privateOutParams;
    std::vector<MappedFilterItem> m_privateOutParamsRoutes;
    CDynamicParamsValues m_privateOutParamsValues;
    CStringsMapper m_outStrings;
    std::vector<MappedFilterItem> m_outStringsRoutes;
    Velk::Containers::ValueVector<const char*, const char*> m_outStringsValues;
    CDirtyList m_outStringsDirty;
    CCurvesMapper m_outCurves;
    std::vector<MappedFilterItem> m_outCurvesRoutes;
    Velk::Containers::TPointersValueVector<const Velk::Math::IFunction> m_outCurvesValues;
    CDirtyList m_outCurvesDirty;
    CSurfacesMapper m_outSurfaces;
    std::vector<MappedFilterItem> m_outSurfacesRoutes;
    Velk::Containers::TPointersValueVector<const Velk::Math::IBinaryFunction> m_outSurfacesValues;
    CDirtyList m_outSurfacesDirty;
    CCustomPropertiesMapper m_outCustomProperties;
    std::vector<MappedFilterItem> m_outCustomPropertiesRoutes;
    Velk::Containers::TPointersValueVector<const Velk::DataModel::Objects::IDynamicPropertyValue>
        m_outCustomPropertiesValues;
    CDirtyList m_outCustomPropertiesDirty;

    int32_t m_inputChannels = 0;
    int32_t m_outputChannels = 0;
    double m_sampleRate = 0.0;
    double m_bypassFadeTime = 20.0;
    bool m_produced = false;

    // The published values that the block in progress changes, per kind (parameters,
    // strings, custom properties), sized by Init; m_blockChanges false when none does.
    std::vector<uint8_t> m_changed[kKindsCount];
    bool m_blockChanges = true;
};

} // namespace Velk::Audio::DSP
