#include "audio/dsp/aggregate/CFilterParallelizer.h"

#include "audio/dsp/bypass/CIOBypassFilter.h"
#include "audio/dsp/io/IIOConfiguration.h"
#include "audio/dsp/streams/CChannelList.h"
#include "audio/dsp/streams/CEmptyStream.h"
#include "audio/dsp/streams/CStreamAccess.h"
#include "audio/dsp/streams/StreamFunctions.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <typeinfo>

namespace Velk::Audio::DSP {

namespace {

// The adds of a cleared sum channel, bit for bit (0 + -0 is +0), in the sources' order:
// contiguous sources, at least one.
void SumToCleared(float* dst, const float* const* src, int sources, int n)
{
    if (sources == 2) {
        AddSamplesPairToZero(dst, src[0], src[1], n);
        return;
    }
    AddSamplesToZero(dst, src[0], n);
    for (int k = 1; k < sources; ++k)
        AddSamples(dst, src[k], n);
}

} // namespace

CFilterParallelizer::CFilterProcessCommand::CFilterProcessCommand(CFilterItem* item,
                                                                  CFilterPropertiesVariations* pair,
                                                                  CDynamicAudioStreams* outputs,
                                                                  int32_t width)
    : member(item), variations(pair), branchOutputs(outputs)
{
    const IFilter* f = item ? item->GetFilter() : nullptr;
    const int32_t mIn = f ? f->GetProcessInfo().GetInputs().GetCount() : 0;
    const int32_t mOut = f ? f->GetProcessInfo().GetOutputs().GetCount() : 0;
    // Room for the widest layout, so that no block resizes the views.
    inputView.SetSize(std::max(width, mIn), true);
    inputView.SetSize(mIn, false);
    outputView.SetSize(std::max(width, mOut), true);
    outputView.SetSize(mOut, false);
}

void CFilterParallelizer::CFilterProcessCommand::Execute()
{
    if (!block)
        return;
    const CProcessBlock& b = *block;
    const IConstFilterPropertiesVariations* v = nullptr;
    const bool filled = b.variations && touched;
    if (filled && member->UpdateVariations(*b.variations, *variations))
        v = variations;
    IFilter* filter = member->GetFilter();
    if (!active) {
        if (v && filter) {
            if (IsAnyDirty(variations->GetCurrent()))
                filter->ApplyProperties(variations->GetCurrent());
            if (IsAnyDirty(variations->GetPending()))
                filter->ApplyProperties(variations->GetPending());
        }
    } else {
        int32_t mIn, mOut;
        MemberChannelCounts(*member, mIn, mOut);
        const int n = b.samplesCount;
        // Made only for inputs narrower than the member.
        std::optional<CEmptyStreams> silence;
        // Inputs as wide as the member serve it as they are.
        const IConstAudioStreams* inputs = b.inputs;
        if (b.inputs && (handableInputs ? handableCount : b.inputs->GetCount()) != mIn) {
            silence.emplace(1, n);
            inputView.SetSize(mIn, false);
            // The enclosing chain's view or the host's buffers hand over their channels without calls.
            const CConstChannelList source(*b.inputs);
            const int32_t k = std::min(source.Count(), mIn);
            for (int32_t j = 0; j < mIn; ++j) {
                if (j < k)
                    inputView.SetStream(j, source.At(j));
                else
                    inputView.Set(j, &*silence, 0);
            }
            inputs = &inputView;
        }
        if (filter) {
            const uint64_t changes = CLatencyNotice::GetChangesCount();
            if (changes != memberLatencyCount) {
                memberLatencyCount = changes;
                memberLatency = CLatencyNotice::Ask(*filter, &memberLatencyLasting);
            } else if (!memberLatencyLasting) {
                memberLatency = filter->GetLatency(); // an answer that does not last: asked every block
            }
        }
        const int32_t latency = filter ? memberLatency : 0;
        delays.SetDelay(std::max(targetLatency - latency, 0));

        CProcessBlock memberBlock = b;
        memberBlock.variations = v;
        auto& streams = branchOutputs->GetStorage();
        const int32_t mWide = mOut;
        mOut = std::min(mOut, streams.count);
        // A member that leaves its samples as they are runs in place on the inputs, and
        // the sum reads them: bit for bit what a copy of them held. The idle delay line
        // moves nothing in place either.
        if (handableInputs && inputs == b.inputs && mIn == mWide && mOut == mIn && mOut > 0 && delays.IsIdle() &&
            member->LeavesSamplesInPlace(memberBlock)) {
            if (!handsOnInputs || handedInputs != handableInputs || handedCount != mOut) {
                outputView.SetSize(mOut, false);
                // Written by nobody: the member leaves them, the idle delay line moves nothing.
                for (int32_t j = 0; j < mOut; ++j)
                    outputView.SetStream(j, const_cast<CAudioStream*>(&handableInputs[j]));
                handsOnInputs = true;
                handedInputs = handableInputs;
                handedCount = mOut;
                outputsReady = false;
            }
            inputs = &outputView;
        } else if (!outputsReady || streams.data != outputChannels || mOut != outputCount || n != outputSamples) {
            outputView.SetSize(mOut, false);
            for (int32_t j = 0; j < mOut; ++j) {
                streams.data[j].Resize(n, false);
                outputView.SetStream(j, &streams.data[j]);
            }
            outputChannels = streams.data;
            outputCount = mOut;
            outputSamples = n;
            outputsReady = true;
            handsOnInputs = false;
        }
        memberBlock.inputs = inputs;
        memberBlock.outputs = &outputView;
        if (b.inputs) {
            member->Process(memberBlock);
            produced = true;
        } else {
            produced = member->ProcessSilentBlock(memberBlock);
        }

        CProcessBlock delayBlock;
        delayBlock.inputs = &outputView;
        delayBlock.outputs = &outputView;
        delayBlock.samplesCount = n;
        if (produced)
            delays.ProcessBlock(delayBlock);
        else
            produced = delays.ProcessSilentBlock(delayBlock);
    }
    if (filled)
        ReleaseAllValues(*variations);
}

CFilterParallelizer::CFilterParallelizer(int32_t reserve)
    : CAggregateFilter(reserve)
{
}

CFilterParallelizer::CFilterParallelizer(const CFilterParallelizer& other)
    : IFilter()
    , CAggregateFilter(other)
    , m_mainBranch(other.m_mainBranch)
    , m_width(other.m_width)
    , m_activeBranches(other.m_activeBranches)
    , m_dryPath(other.m_dryPath)
    , m_latency(other.m_latency)
    , m_latencyDirty(other.m_latencyDirty)
{
}

CFilterParallelizer::~CFilterParallelizer()
{
    m_dryFilter.reset();
    m_commands.clear();
}

CFilterParallelizer::CFilterProcessCommand* CFilterParallelizer::CreateProcessCommand(int32_t member)
{
    return new CFilterProcessCommand(&GetMember(member), &m_variations, &m_branchOutputs, m_width);
}

bool CFilterParallelizer::OnPropertiesApplied(const IConstFilterProperties&)
{
    m_latencyDirty = true;
    return true;
}

void CFilterParallelizer::Init(double sampleRate, const CFilterInitConfig& config)
{
    CAggregateFilter::Init(sampleRate, config);
    const IIOConfiguration& io = GetIOConfiguration();
    const int32_t nIn = io.GetInputs().GetCount();
    const int32_t nOut = io.GetOutputs().GetCount();
    const int32_t width = MembersChannelWidth(nIn, nOut);
    m_width = width;
    m_branchOutputs.GetStorage().SetSize(width, true);
    m_sum.GetStorage().SetSize(nOut, true);
    m_view.SetSize(width, true);
    const int n = config.blockSize > 0 ? config.blockSize : 256;
    for (int32_t i = 0; i < m_branchOutputs.GetCount(); ++i)
        m_branchOutputs.GetStorage().data[i].Resize(n, false);
    for (int32_t i = 0; i < m_sum.GetCount(); ++i)
        m_sum.GetStorage().data[i].Resize(n, false);

    if (m_commands.size() != m_members.size()) {
        m_commands.clear();
        m_commands.resize(m_members.size());
        for (int32_t i = 0; i < GetMembersCount(); ++i)
            if (i != m_mainBranch)
                m_commands[size_t(i)].reset(CreateProcessCommand(i));
    }
    for (auto& command : m_commands)
        if (command) {
            command->delays.Init(512, nOut);
            auto& own = command->ownOutputs.GetStorage();
            own.SetSize(width, true);
            for (int32_t i = 0; i < own.count; ++i)
                own.data[i].Resize(n, false);
            command->branchOutputs = &command->ownOutputs;
            command->outputsReady = false;
            command->handsOnInputs = false;
        }

    if (m_dryPath) {
        m_dryFilter.reset(new Filters::CIOBypassFilter(nIn, nOut));
        CFilterInitConfig dryConfig;
        dryConfig.blockSize = config.blockSize;
        m_dryFilter->Init(sampleRate, dryConfig);
        m_dryBypass.SetFadeTime(m_bypassFadeTime);
        m_dryBypass.SetNoDry(true);
        m_dryBypass.SetBypass(true);
        m_dryBypass.Init(m_dryFilter.get(), sampleRate, config.blockSize);
    }
    m_produced = false;
    m_latencyDirty = true;
    ++m_placesStamp;
}

bool CFilterParallelizer::RunBlock(const CProcessBlock& block, bool silent)
{
    if (silent && !NeedsProcessing(block)) {
        SkipSilentBlock(block);
        return m_produced;
    }
    bool produced = !silent;
    const int n = std::max(block.samplesCount, 0);
    // Up to 64 channels are summed at the block's end, straight into the outputs (every
    // branch has its own output channels); wider ones through a cleared sum.
    const bool lazySum = m_sum.GetCount() <= 64;
    if (!lazySum) {
        for (int32_t i = 0; i < m_sum.GetCount(); ++i) {
            CDynamicAudioStream& s = m_sum.GetStorage().data[i];
            s.Resize(n, false);
            ClearStreamSamples(s, n);
        }
    }
    const int32_t target = MembersLatency();
    NoteBlockChanges(block);
    const CAudioStream* handable =
        !silent && n > 0 && block.inputs && block.outputs && lazySum ? HandableInputs(block, n) : nullptr;
    auto prepare = [&](CFilterProcessCommand& command) {
        command.targetLatency = target;
        command.handableInputs = handable;
        command.handableCount = m_placesInputs;
        command.block = &block;
        command.active = true;
        command.contributes = false;
        command.touched = MemberTouched(*command.member);
    };
    const bool here = !ExecutesBranchesElsewhere();
    // Branches run elsewhere are all prepared first; here each just before it runs.
    if (!here)
        for (auto& command : m_commands)
            if (command)
                prepare(*command);
    bool anyActive = false;
    // The contributing branches SumIntoHost would list, and whether they are two handing
    // on the inputs (their counts in pairCounts): the pair plan then needs no listing.
    const int32_t sumCount = m_sum.GetStorage().count;
    int listed = 0;
    bool pairOnly = true;
    int pairCounts[2] = {0, 0};
    const int32_t count = std::min(GetMembersCount(), int32_t(m_commands.size()));
    for (int32_t i = 0; i < count; ++i) {
        CFilterProcessCommand* command = m_commands[size_t(i)].get();
        if (!command)
            continue;
        if (here) {
            prepare(*command);
            command->Execute();
        }
        const bool active = IsBranchActive(i);
        command->contributes = active && (!silent || command->produced);
        anyActive = anyActive || active;
        if (handable && command->contributes) {
            const bool hands = command->handsOnInputs && command->handedInputs == handable;
            const int m = std::min(hands ? command->handedCount : command->outputCount, sumCount);
            if (m > 0) {
                if (hands && listed < 2)
                    pairCounts[listed] = m;
                else
                    pairOnly = false;
                ++listed;
            }
        }
        if (!lazySum)
            AddStreams(command->outputView, m_sum, command->contributes ? n : 0);
        if (silent)
            produced = produced || command->produced;
    }
    bool dryAdded = false;
    if (m_dryPath && m_dryFilter && !silent) {
        m_dryBypass.SetBypass(anyActive);
        if (!m_dryBypass.CanSkip() && block.inputs) {
            for (int32_t i = 0; i < m_branchOutputs.GetCount(); ++i)
                m_branchOutputs.GetStorage().data[i].Resize(n, false);
            m_view.SetSize(m_sum.GetCount(), false);
            for (int32_t c = 0; c < m_sum.GetCount(); ++c)
                m_view.Set(c, &m_branchOutputs, c);
            CProcessBlock dry = block;
            dry.outputs = &m_view;
            dry.variations = nullptr;
            m_dryBypass.Process(dry);
            if (!lazySum)
                AddStreams(m_view, m_sum, n);
            dryAdded = true;
        }
    }
    if (block.outputs) {
        IAudioStreams& outputs = *block.outputs;
        if (!lazySum) {
            CopySumTo(outputs, n);
        } else {
            // handable: the outputs are a host list (HandableInputs).
            const bool planned = handable && !dryAdded && pairOnly && listed == 2 &&
                                 SumByPairPlan(*static_cast<CAudioStreams*>(dynamic_cast<void*>(&outputs)), n,
                                               handable, pairCounts[0], pairCounts[1]);
            if (!planned && (dryAdded || n <= 0 || &typeid(outputs) != &typeid(CAudioStreams) ||
                             !SumIntoHost(*static_cast<CAudioStreams*>(dynamic_cast<void*>(&outputs)), n, count,
                                          handable)))
                SumInto(outputs, n, count, dryAdded);
        }
    }
    m_latencyDirty = true;
    m_produced = produced;
    return produced;
}

bool CFilterParallelizer::SumByPairPlan(CAudioStreams& outputs, int n, const CAudioStream* handable, int a, int b)
{
    const CPairPlan& plan = m_pairPlan;
    if (plan.stamp != m_placesStamp || plan.counts[0] != a || plan.counts[1] != b)
        return false;
    // A member may have flagged a handed channel silent: the sum then skips it.
    bool silent = false;
    for (int k = 0; k < std::max(a, b); ++k)
        silent |= handable[k].CAudioStream::IsSilent();
    if (silent)
        return false;
    CAudioStream* channels = outputs.GetStreams();
    for (int c = 0; c < plan.channels; ++c) {
        channels[c].SetSilentFlag(false);
        AddSamplesPairToZero(plan.dst[c], plan.a[c], plan.b[c], n);
    }
    return true;
}

bool CFilterParallelizer::SumIntoHost(CAudioStreams& outputs, int n, int32_t branches, const CAudioStream* handable)
{
    // SumInto's work with every type known: the branches' own channels into the host's.
    constexpr int kMost = 16;
    const int32_t sumCount = m_sum.GetStorage().count;
    // Each branch's own channels, or the block's inputs it handed on.
    const CDynamicAudioStream* lists[kMost];
    const CAudioStream* handed[kMost];
    int counts[kMost];
    int listsCount = 0;
    for (int32_t i = 0; i < branches; ++i) {
        const CFilterProcessCommand* command = m_commands[size_t(i)].get();
        if (!command || !command->contributes)
            continue;
        if (listsCount == kMost)
            return false;
        const bool hands = command->handsOnInputs;
        const int m = std::min(hands ? command->handedCount : command->outputCount, sumCount);
        if (m > 0) {
            lists[listsCount] = command->outputChannels;
            handed[listsCount] = hands ? command->handedInputs : nullptr;
            counts[listsCount++] = m;
        }
    }
    CAudioStream* channels = outputs.GetStreams();
    const int count = outputs.CAudioStreams::GetCount();
    const int wide = std::min(int(sumCount), count);
    // Two branches handing on this block's inputs (RunBlock tried the plan for them first):
    // their channels' pointers make the plan anew.
    const bool pair = handable && listsCount == 2 && handed[0] == handable && handed[1] == handable;
    CPairPlan& plan = m_pairPlan;
    // Whether every output channel took the pair (then the plan keeps their pointers).
    bool planned = pair && wide == count && wide <= kHandableMost;
    plan.stamp = 0;
    for (int c = 0; c < wide; ++c) {
        const float* src[kMost];
        int sources = 0;
        bool contiguous = true;
        for (int l = 0; l < listsCount; ++l) {
            // Channels past a branch's take its last one, as AddStreams spreads it.
            const int k = c < counts[l] ? c : counts[l] - 1;
            const float* p;
            if (handed[l]) {
                // Inputs handed on are contiguous (HandableInputs).
                const CAudioStream& from = handed[l][k];
                if (from.CAudioStream::IsSilent())
                    continue;
                p = from.CAudioStream::GetConstSamples();
            } else {
                const CDynamicAudioStream& from = lists[l][k];
                if (from.CDynamicAudioStream::IsSilent())
                    continue;
                p = from.CDynamicAudioStream::GetConstSamples();
            }
            contiguous = contiguous && p;
            src[sources++] = p;
        }
        CAudioStream& destination = channels[c];
        if (sources == 0) {
            planned = false;
            ClearStreamSamples(destination, n);
            continue;
        }
        float* dst = destination.CAudioStream::GetSamples();
        const int id = destination.CAudioStream::GetIncrement();
        planned = planned && dst && contiguous && id == 1 && sources == 2;
        if (!dst)
            continue;
        if (contiguous && id == 1) {
            if (planned && sources == 2) {
                plan.dst[c] = dst;
                plan.a[c] = src[0];
                plan.b[c] = src[1];
            }
            SumToCleared(dst, src, sources, n);
            continue;
        }
        const int k = id == 0 ? 1 : n;
        for (int l = 0; l < sources; ++l) {
            const float* from = src[l];
            if (l == 0) {
                for (int i = 0; i < k; ++i)
                    dst[std::ptrdiff_t(i) * id] = from ? 0.0f + from[i] : 0.0f;
            } else if (from) {
                for (int i = 0; i < k; ++i)
                    dst[std::ptrdiff_t(i) * id] += from[i];
            }
        }
    }
    for (int c = wide; c < count; ++c)
        ClearStreamSamples(channels[c], n);
    if (planned) {
        plan.stamp = m_placesStamp;
        plan.counts[0] = counts[0];
        plan.counts[1] = counts[1];
        plan.channels = wide;
    }
    return true;
}

const CAudioStream* CFilterParallelizer::HandableInputs(const CProcessBlock& block, int n)
{
    if (&typeid(*block.inputs) != &typeid(CAudioStreams) || &typeid(*block.outputs) != &typeid(CAudioStreams))
        return nullptr;
    const auto& in = *static_cast<const CAudioStreams*>(dynamic_cast<const void*>(block.inputs));
    const auto& out = *static_cast<const CAudioStreams*>(dynamic_cast<const void*>(block.outputs));
    const int inCount = in.CAudioStreams::GetCount();
    const int outCount = out.CAudioStreams::GetCount();
    if (inCount <= 0 || inCount > kHandableMost || outCount < 0 || outCount > kHandableMost)
        return nullptr;
    const CAudioStream* ins = in.GetStreams();
    const CAudioStream* outs = out.GetStreams();
    CChannelPlace* const inPlaces = m_places;
    CChannelPlace* const outPlaces = m_places + kHandableMost;
    // Any bit set: a channel moved since the verdict.
    auto moved = [](const CAudioStream& s, const CChannelPlace& p) {
        return (reinterpret_cast<uintptr_t>(s.GetBuffer()) ^ reinterpret_cast<uintptr_t>(p.buffer)) |
               uint32_t(s.GetOffset() ^ p.offset) | uint32_t(s.CAudioStream::GetIncrement() ^ p.increment);
    };
    // A silent input is copied (whoever reads it sees the copy's flag and samples): told every block.
    bool silent = false;
    uintptr_t changed = uint32_t(n ^ m_placesSamples) | uint32_t(inCount ^ m_placesInputs) |
                        uint32_t(outCount ^ m_placesOutputs);
    for (int j = 0; j < inCount; ++j) {
        silent |= ins[j].CAudioStream::IsSilent();
        changed |= moved(ins[j], inPlaces[j]);
    }
    if (silent)
        return nullptr;
    for (int c = 0; c < outCount; ++c)
        changed |= moved(outs[c], outPlaces[c]);
    if (changed) {
        ++m_placesStamp;
        m_placesSamples = n;
        m_placesInputs = inCount;
        m_placesOutputs = outCount;
        auto place = [](const CAudioStream& s) {
            return CChannelPlace {s.GetBuffer(), s.GetOffset(), s.CAudioStream::GetIncrement()};
        };
        for (int j = 0; j < inCount; ++j)
            inPlaces[j] = place(ins[j]);
        for (int c = 0; c < outCount; ++c)
            outPlaces[c] = place(outs[c]);
        // One span over every input sample: inputs kept apart from the outputs (the usual
        // host layout) pass, anything woven into them takes the copy.
        uintptr_t low = UINTPTR_MAX, high = 0;
        bool apart = true;
        for (int j = 0; apart && j < inCount; ++j) {
            const float* p = ins[j].CAudioStream::GetConstSamples();
            apart = p && ins[j].CAudioStream::GetIncrement() == 1;
            const uintptr_t first = reinterpret_cast<uintptr_t>(p);
            low = std::min(low, first);
            high = std::max(high, first + uintptr_t(n) * sizeof(float) - 1);
        }
        for (int c = 0; apart && c < outCount; ++c) {
            const float* q = outs[c].CAudioStream::GetConstSamples();
            if (!q)
                continue;
            const uintptr_t a = reinterpret_cast<uintptr_t>(q);
            const uintptr_t z = a + uintptr_t(std::ptrdiff_t(n - 1) * outs[c].CAudioStream::GetIncrement() *
                                              std::ptrdiff_t(sizeof(float)));
            apart = std::max(a, z) + sizeof(float) - 1 < low || high < std::min(a, z);
        }
        m_placesApart = apart;
    }
    return m_placesApart ? ins : nullptr;
}

void CFilterParallelizer::SumInto(IAudioStreams& outputs, int n, int32_t branches, bool dry)
{
    const int32_t sumCount = m_sum.GetCount();
    // The enclosing chain's view or the host's buffers hand over their channels without calls.
    const CChannelList channels(outputs);
    const int wide = std::min(int(sumCount), int(channels.Count()));
    // The channel lists summed, in order.
    constexpr int kMost = 16;
    const CStreamsView* lists[kMost];
    int listsCount = 0;
    bool fits = true;
    if (n > 0) {
        for (int32_t i = 0; i < branches; ++i) {
            const CFilterProcessCommand* command = m_commands[size_t(i)].get();
            if (command && command->contributes) {
                if (listsCount < kMost)
                    lists[listsCount++] = &command->outputView;
                else
                    fits = false;
            }
        }
        if (dry) {
            if (listsCount < kMost)
                lists[listsCount++] = &m_view;
            else
                fits = false;
        }
    }
    for (int c = 0; c < wide; ++c) {
        // The sources of the channel that are not silent: AddStreams skips the others.
        const float* src[kMost];
        int is[kMost];
        int sources = 0;
        bool contiguous = true;
        auto read = [&](const CStreamsView& list, int slot) {
            const int m = std::min(list.GetCount(), sumCount);
            if (m <= 0)
                return false;
            // Channels past the sources' take their last one, as AddStreams spreads it.
            const CStreamAccess::CFields from = CStreamAccess(*list.GetAt(c < m ? c : m - 1)).Fields();
            if (from.silent)
                return false;
            src[slot] = from.samples;
            is[slot] = from.increment;
            contiguous = contiguous && from.samples && from.increment == 1;
            return true;
        };
        if (fits) {
            for (int l = 0; l < listsCount; ++l)
                if (read(*lists[l], sources))
                    ++sources;
        } else {
            for (int32_t i = 0; i < branches && sources == 0; ++i) {
                const CFilterProcessCommand* command = m_commands[size_t(i)].get();
                if (command && command->contributes && read(command->outputView, 0))
                    sources = 1;
            }
            if (dry && sources == 0 && read(m_view, 0))
                sources = 1;
        }
        if (sources == 0) {
            // What copying out a cleared sum channel did.
            ClearStreamSamples(*channels.At(c), n);
            continue;
        }
        const CStreamAccess destination(*channels.At(c));
        float* dst = destination.GetSamples();
        const int id = destination.GetIncrement();
        if (fits && dst && contiguous && id == 1) {
            SumToCleared(dst, src, sources, n);
            continue;
        }
        if (!dst)
            continue;
        // Any increments: the same adds, then the first n samples (one for an increment-0
        // channel) as the copy wrote them.
        const int k = id == 0 ? 1 : n;
        bool written = false;
        auto add = [&](const float* from, int step) {
            if (!written) {
                written = true;
                if (!from) {
                    for (int i = 0; i < k; ++i)
                        dst[std::ptrdiff_t(i) * id] = 0.0f;
                    return;
                }
                for (int i = 0; i < k; ++i)
                    dst[std::ptrdiff_t(i) * id] = 0.0f + from[std::ptrdiff_t(i) * step];
                return;
            }
            if (!from)
                return;
            for (int i = 0; i < k; ++i)
                dst[std::ptrdiff_t(i) * id] += from[std::ptrdiff_t(i) * step];
        };
        if (fits) {
            for (int l = 0; l < sources; ++l)
                add(src[l], is[l]);
            continue;
        }
        for (int32_t i = 0; i < branches; ++i) {
            const CFilterProcessCommand* command = m_commands[size_t(i)].get();
            if (command && command->contributes && read(command->outputView, 0))
                add(src[0], is[0]);
        }
        if (dry && read(m_view, 0))
            add(src[0], is[0]);
    }
    for (int c = wide; c < channels.Count(); ++c)
        ClearStreamSamples(*channels.At(c), n);
}

void CFilterParallelizer::CopySumTo(IAudioStreams& destinations, int n)
{
    static const float kZero = 0.0f;
    auto& sum = m_sum.GetStorage();
    // The enclosing chain's view or the host's buffers hand over their channels without calls.
    const CChannelList channels(destinations);
    const int wide = channels.Count();
    const int m = std::max(0, std::min(int(sum.count), wide));
    for (int c = 0; c < m; ++c) {
        // CopyStream, its source's side known.
        CDynamicAudioStream& source = sum.data[c];
        IAudioStream* stream = channels.At(c);
        if (static_cast<IAudioStream*>(&source) == stream)
            continue;
        CStreamAccess destination(*stream);
        const float* src = source.CDynamicAudioStream::GetConstSamples();
        const int id = destination.GetIncrement();
        if (src == destination.GetConstSamples() && id == 1)
            continue;
        if (source.CDynamicAudioStream::IsSilent() && n <= source.CDynamicAudioStream::GetSamplesCount() &&
            n == destination.GetSamplesCount()) {
            destination.SetSilent(true);
            continue;
        }
        int is = 1;
        int k = n;
        float* dst = destination.GetSamples();
        if (id == 0 && k > 0)
            k = 1;
        if (!dst)
            continue;
        if (!src) {
            src = &kZero;
            is = 0;
        }
        if (src == dst && is == id)
            continue;
        if (is == 1 && id == 1 && k > 0) {
            std::memmove(dst, src, size_t(k) * sizeof(float));
            continue;
        }
        for (int i = 0; i < k; ++i)
            dst[std::ptrdiff_t(i) * id] = src[std::ptrdiff_t(i) * is];
    }
    for (int c = m; c < wide; ++c)
        ClearStreamSamples(*channels.At(c), n);
}

int32_t CFilterParallelizer::GetTailLength() const
{
    int32_t result = 0;
    for (const auto& member : m_members) {
        const IFilter* f = member->GetFilter();
        if (!f)
            continue;
        const int32_t t = f->GetTailLength();
        if (t < 0)
            return -1;
        result = std::max(result, t);
    }
    return result;
}

int32_t CFilterParallelizer::GetLatency() const
{
    if (m_latencyDirty) {
        m_latency = MembersLatency();
        m_latencyCount = m_membersCount;
        m_latencyLasting = m_membersLasting;
        m_latencyDirty = false;
    }
    Answer(m_latencyLasting && GetChangesCount() == m_latencyCount);
    return m_latency;
}

int32_t CFilterParallelizer::WalkMembersLatency() const
{
    m_membersCount = GetChangesCount();
    bool lasting = true;
    int32_t latency = 0;
    for (const auto& member : m_members)
        if (const IFilter* f = member->GetFilter()) {
            bool memberLasting = false;
            latency = std::max(latency, Ask(*f, &memberLasting));
            lasting = lasting && memberLasting;
        }
    m_membersLatency = latency;
    m_membersLasting = lasting;
    return latency;
}

bool CFilterParallelizer::IsAudibleWhenBypassed() const
{
    const int32_t count = m_activeBranches < 0 ? GetMembersCount() : std::min(m_activeBranches, GetMembersCount());
    for (int32_t i = 0; i < count; ++i)
        if (const IFilter* f = GetMember(i).GetFilter())
            if (f->IsAudibleWhenBypassed())
                return true;
    return false;
}

} // namespace Velk::Audio::DSP
