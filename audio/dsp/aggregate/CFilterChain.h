#pragma once

#include "audio/dsp/aggregate/CAggregateFilter.h"
#include "audio/dsp/streams/CDynamicAudioStream.h"
#include "audio/dsp/streams/CStreamsView.h"

namespace Velk::Audio::DSP {

using CDynamicAudioStreams =
    Velk::CoreUtilities::TDynamicCollection<CDynamicAudioStream, IAudioStream, IAudioStreams>;

// Runs its members in series within one block: the first reads the chain's
// inputs, every member writes the chain's outputs and later members process
// them in place. Members narrower or wider than the chain see their own
// channel count through views; the channels a member does not produce pass
// through.
class CFilterChain : public CAggregateFilter
{
public:
    explicit CFilterChain(int32_t reserve);
    CFilterChain(const CFilterChain& other);
    ~CFilterChain() override = default;

    virtual int32_t GetMemberOutputChannels(int32_t member) const { return GetMember(member).outputChannels; }
    bool OnPropertiesApplied(const IConstFilterProperties& values) override;

    IFilter* Clone() const override { return new CFilterChain(*this); }
    void Init(double sampleRate, const CFilterInitConfig& config) override;
    int32_t GetTailLength() const override;
    int32_t GetLatency() const override;
    void Process(const CProcessBlock& block) override;
    bool ProcessSilentBlock(const CProcessBlock& block) override;
    // In place on a list as wide as the chain, the members run on that one list: every
    // member that writes must leave its samples as they are (one without outputs gets
    // none to write).
    bool LeavesSamplesInPlace(const CProcessBlock& block) const override;
    void UpdateDeferred() override {}
    void ApplyDeferred() override {}

    int32_t GetViewWidth() const { return m_viewWidth; }
    int32_t GetScratchChannelsCount() const { return m_scratchChannels.GetCount(); }

private:
    void SetUpViews(const CProcessBlock& block, bool silent, const IConstAudioStreams& silence);
    void BuildView(CStreamsView& view, const IConstAudioStreams* list, int32_t count,
                   const IConstAudioStreams& silence);
    void RunMember(int32_t k, const CProcessBlock& block, bool useViews);
    void PassThrough(int32_t k, const CProcessBlock& block, bool useViews);
    // Whether the block's lists serve the members as they are (see m_direct).
    bool TakesListsAsTheyAre(const CProcessBlock& block) const;
    void RunDirect(const CProcessBlock& block);
    void RunThroughViews(const CProcessBlock& block);

    CDynamicAudioStreams m_scratchChannels;
    CStreamsView m_inputView;
    CStreamsView m_outputView;
    // A view of no channels, for members without inputs or outputs on the direct path.
    CStreamsView m_noChannels;
    int32_t m_viewWidth = 0;
    // Every member reads and writes either all of the chain's channels or none, and the
    // chain's inputs and outputs are as wide as its members: a block whose lists have
    // exactly that many channels runs on them without views.
    bool m_direct = false;
    // m_direct, and the object exactly a chain (a derived one may run otherwise), as of Init.
    bool m_handsOn = false;
    int32_t m_configInputs = 0; // of the chain's configuration, as of Init
    int32_t m_configOutputs = 0;
    mutable int32_t m_latency = 0;
    mutable bool m_latencyDirty = true;
    // The changes count when the members were last asked, and whether every answer holds
    // until it moves (then a block that changed no latency needs no new sum).
    mutable uint64_t m_latencyCount = 0;
    mutable bool m_latencyLasting = false;
};

} // namespace Velk::Audio::DSP
