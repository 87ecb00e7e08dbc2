#pragma once

#include "audio/dsp/aggregate/CFilterChain.h"
#include "audio/dsp/bypass/CFilterBypassManager.h"
#include "audio/dsp/delay/CMultiChannelDelay.h"
#include "audio/dsp/streams/CAudioStreams.h"
#include "audio/dsp/streams/CChannelList.h"
#include "core/events/ICommand.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Velk::Audio::DSP {

// Runs its members side by side on the same inputs, one after the other on the
// calling thread: each branch writes into its own scratch streams and is delayed
// to the latency of the slowest branch; once all have run, their sum (0 + first +
// second ..., in branch order) is written into the outputs.
class CFilterParallelizer : public CAggregateFilter
{
public:
    // Runs one branch of the current block.
    class CFilterProcessCommand : public Velk::Core::ICommand
    {
    public:
        CFilterProcessCommand(CFilterItem* member, CFilterPropertiesVariations* variations,
                              CDynamicAudioStreams* branchOutputs, int32_t width);
        void Execute() override;
        ~CFilterProcessCommand() override = default;

        CFilterItem* member;
        CMultiChannelDelay delays {1};
        CFilterPropertiesVariations* variations;
        CDynamicAudioStreams* branchOutputs;
        // The branch's own output channels (branchOutputs points here once Init gave them
        // room): every branch's output stays until the sum is taken at the block's end.
        CDynamicAudioStreams ownOutputs;
        CStreamsView inputView;
        CStreamsView outputView;
        int32_t targetLatency = 0;
        // The member's latency as last asked, the changes count before asking and whether
        // the answer holds until the count moves.
        int32_t memberLatency = 0;
        uint64_t memberLatencyCount = UINT64_MAX;
        bool memberLatencyLasting = false;
        const CProcessBlock* block = nullptr;
        // The channels outputView holds, as Execute set it: the sum reads them without the view.
        const CDynamicAudioStream* outputChannels = nullptr;
        int32_t outputCount = 0;
        // The block size they were sized for; outputView and the sizes stand while the
        // channels, their count and the block size do (Init sizes them anew: not ready).
        int outputSamples = 0;
        bool outputsReady = false;
        // This block's input channels when the branch may hand them on as its output (set
        // by RunBlock: see HandableInputs), else null.
        const CAudioStream* handableInputs = nullptr;
        // Their count (the block's input count, read without a call), when handableInputs is set.
        int32_t handableCount = 0;
        // Whether outputView holds the input channels handedInputs (handedCount of them)
        // instead of own channels: a member that leaves its samples as they are ran in
        // place on them, and the sum reads them.
        bool handsOnInputs = false;
        const CAudioStream* handedInputs = nullptr;
        int32_t handedCount = 0;
        bool produced = false;
        // Whether this block's output goes into the sum.
        bool contributes = false;
        bool active = true;
        // Whether the block's property changes may reach the branch (when not, building
        // its variations would report no change).
        bool touched = true;
    };

    explicit CFilterParallelizer(int32_t reserve);
    CFilterParallelizer(const CFilterParallelizer& other);
    ~CFilterParallelizer() override;

    virtual CFilterProcessCommand* CreateProcessCommand(int32_t member);
    virtual bool ExecutesBranchesElsewhere() const { return false; }
    virtual bool IsBranchActive(int32_t) const { return true; }
    bool OnPropertiesApplied(const IConstFilterProperties& values) override;

    IFilter* Clone() const override { return new CFilterParallelizer(*this); }
    void Init(double sampleRate, const CFilterInitConfig& config) override;
    int32_t GetTailLength() const override;
    int32_t GetLatency() const override;
    void Process(const CProcessBlock& block) override { RunBlock(block, false); }
    bool ProcessSilentBlock(const CProcessBlock& block) override { return RunBlock(block, true); }
    bool IsAudibleWhenBypassed() const override;
    void UpdateDeferred() override {}
    void ApplyDeferred() override {}

    // The optional dry path (off unless switched on before Init).
    void SetDryPath(bool on) { m_dryPath = on; }
    int32_t GetCommandsCount() const { return int32_t(m_commands.size()); }
    CFilterProcessCommand* GetCommand(int32_t i) const { return m_commands[size_t(i)].get(); }

private:
    bool RunBlock(const CProcessBlock& block, bool silent);
    // The slowest member's latency: every branch is delayed to it. A block that changed no
    // latency takes the last walk's answer without a call.
    int32_t MembersLatency() const
    {
        if (m_membersLasting && GetChangesCount() == m_membersCount)
            return m_membersLatency;
        return WalkMembersLatency();
    }
    int32_t WalkMembersLatency() const;
    // CopyStreamsAndClear from the sum, without virtual calls on its side.
    void CopySumTo(IAudioStreams& destinations, int n);
    // Once every branch has run: the outputs take what adding the contributing branches
    // (and the dry path's m_view when `dry`) into a cleared sum and copying it out gave,
    // without the sum.
    void SumInto(IAudioStreams& outputs, int n, int32_t branches, bool dry);
    // SumInto from the branches' own channels into a host list; false (nothing written)
    // when more branches contribute than it takes. handable: this block's HandableInputs.
    bool SumIntoHost(CAudioStreams& outputs, int n, int32_t branches, const CAudioStream* handable);
    // SumIntoHost by the pair plan, when it stands for this block's two handing branches
    // (their channel counts a and b); false (nothing written) when not.
    bool SumByPairPlan(CAudioStreams& outputs, int n, const CAudioStream* handable, int a, int b);
    // The block's input channels when a branch may hand them on to the sum as its output:
    // host lists on both sides, every input channel contiguous and sounding, and no output
    // sample within the span of the input samples (the sum writes the outputs while it
    // reads the inputs). Null otherwise. The span test stands while the channels' sample
    // pointers, increments, counts and the block size do.
    const CAudioStream* HandableInputs(const CProcessBlock& block, int n);

    int32_t m_mainBranch = -1;
    std::vector<std::unique_ptr<CFilterProcessCommand>> m_commands;
    CDynamicAudioStreams m_branchOutputs;
    CDynamicAudioStreams m_sum;
    CStreamsView m_view;
    int32_t m_width = 0;
    int32_t m_activeBranches = -1;
    bool m_dryPath = false;
    std::unique_ptr<IFilter> m_dryFilter;
    CFilterBypassManager m_dryBypass;
    mutable int32_t m_latency = 0;
    mutable bool m_latencyDirty = true;
    // m_latency's changes count and lasting (see CFilterChain), and the same for the last
    // walk of MembersLatency, which a block that changed no latency does not repeat.
    mutable uint64_t m_latencyCount = 0;
    mutable bool m_latencyLasting = false;
    mutable int32_t m_membersLatency = 0;
    mutable uint64_t m_membersCount = 0;
    mutable bool m_membersLasting = false;
    // What HandableInputs last found apart (or not), and the channels it found it for:
    // inputs first, then outputs.
    static constexpr int kHandableMost = 16;
    struct CChannelPlace
    {
        const float* buffer = nullptr;
        int offset = 0;
        int increment = 0;
    };
    CChannelPlace m_places[2 * kHandableMost];
    int m_placesInputs = -1;
    int m_placesOutputs = -1;
    int m_placesSamples = -1;
    bool m_placesApart = false;
    // Moves whenever HandableInputs notes the channels' places anew, and at Init.
    uint64_t m_placesStamp = 1;
    // The sum's pointers when two contributing branches hand on the inputs and every
    // output channel takes their pair: they stand while the places (stamp) and the
    // branches' channel counts do, so such a block reads no stream but the silent flags.
    struct CPairPlan
    {
        uint64_t stamp = 0;
        int counts[2] = {0, 0};
        int channels = 0;
        float* dst[kHandableMost];
        const float* a[kHandableMost];
        const float* b[kHandableMost];
    };
    CPairPlan m_pairPlan;
};

} // namespace Velk::Audio::DSP
