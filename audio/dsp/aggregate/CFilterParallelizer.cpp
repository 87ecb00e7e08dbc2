#include "audio/dsp/aggregate/CFilterParallelizer.h"

#include "audio/dsp/bypass/CIOBypassFilter.h"
#include "audio/dsp/io/IIOConfiguration.h"
#include "audio/dsp/streams/CChannelList.h"
#include "audio/dsp/streams/CEmptyStream.h"
#include "audio/dsp/streams/CStreamAccess.h"
#include "audio/dsp/streams/StreamFunctions.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace Velk::Audio::DSP {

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
        CEmptyStreams silence(1, n);
        // Inputs as wide as the member serve it as they are.
        const IConstAudioStreams* inputs = b.inputs;
        if (b.inputs && b.inputs->GetCount() != mIn) {
            inputView.SetSize(mIn, false);
            // The enclosing chain's view or the host's buffers hand over their channels without calls.
            const CConstChannelList source(*b.inputs);
            const int32_t k = std::min(source.Count(), mIn);
            for (int32_t j = 0; j < mIn; ++j) {
                if (j < k)
                    inputView.SetStream(j, source.At(j));
                else
                    inputView.Set(j, &silence, 0);
            }
            inputs = &inputView;
        }
        mOut = std::min(mOut, branchOutputs->GetCount());
        outputView.SetSize(mOut, false);
        auto& streams = branchOutputs->GetStorage();
        for (int32_t j = 0; j < mOut; ++j) {
            streams.data[j].Resize(n, false);
            outputView.SetStream(j, &streams.data[j]);
        }
        const int32_t latency = filter ? filter->GetLatency() : 0;
        delays.SetDelay(std::max(targetLatency - latency, 0));

        CProcessBlock memberBlock = b;
        memberBlock.inputs = inputs;
        memberBlock.outputs = &outputView;
        memberBlock.variations = v;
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
        if (command)
            command->delays.Init(512, nOut);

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
}

bool CFilterParallelizer::RunBlock(const CProcessBlock& block, bool silent)
{
    if (silent && !NeedsProcessing(block)) {
        SkipSilentBlock(block);
        return m_produced;
    }
    bool produced = !silent;
    const int n = std::max(block.samplesCount, 0);
    for (int32_t i = 0; i < m_branchOutputs.GetCount(); ++i)
        m_branchOutputs.GetStorage().data[i].Resize(n, false);
    // Up to 64 channels of the sum are cleared only where no branch wrote this block.
    const bool lazySum = m_sum.GetCount() <= 64;
    uint64_t written = 0;
    // Outputs that no branch reads take the sum as it grows, without a copy at the end.
    const CChannelList outputs(block.outputs ? *block.outputs : m_view);
    const int wide = std::min(int(m_sum.GetCount()), int(outputs.Count()));
    const bool direct = lazySum && n > 0 && block.outputs &&
                        !(block.inputs && OutputsMeetInputs(*block.inputs, outputs, wide, n));
    if (!direct) {
        for (int32_t i = 0; i < m_sum.GetCount(); ++i) {
            CDynamicAudioStream& s = m_sum.GetStorage().data[i];
            s.Resize(n, false);
            if (!lazySum)
                ClearStreamSamples(s, n);
        }
    }
    const int32_t target = MembersLatency();
    NoteBlockChanges(block);
    for (auto& command : m_commands) {
        if (!command)
            continue;
        command->targetLatency = target;
        command->block = &block;
        command->active = true;
        command->touched = MemberTouched(*command->member);
    }
    auto add = [&](const CStreamsView& sources, int count) {
        if (direct)
            AddToOutputs(sources, outputs, wide, count, &written);
        else if (lazySum)
            AddToSum(sources, count, &written);
        else
            AddStreams(sources, m_sum, count);
    };
    bool anyActive = false;
    const int32_t count = std::min(GetMembersCount(), int32_t(m_commands.size()));
    for (int32_t i = 0; i < count; ++i) {
        CFilterProcessCommand* command = m_commands[size_t(i)].get();
        if (!command)
            continue;
        if (!ExecutesBranchesElsewhere())
            command->Execute();
        const bool contributes = IsBranchActive(i) && (!silent || command->produced);
        anyActive = anyActive || IsBranchActive(i);
        add(command->outputView, contributes ? n : 0);
        if (silent)
            produced = produced || command->produced;
    }
    if (m_dryPath && m_dryFilter && !silent) {
        m_dryBypass.SetBypass(anyActive);
        if (!m_dryBypass.CanSkip() && block.inputs) {
            m_view.SetSize(m_sum.GetCount(), false);
            for (int32_t c = 0; c < m_sum.GetCount(); ++c)
                m_view.Set(c, &m_branchOutputs, c);
            CProcessBlock dry = block;
            dry.outputs = &m_view;
            dry.variations = nullptr;
            m_dryBypass.Process(dry);
            add(m_view, n);
        }
    }
    if (direct) {
        // As copying out a sum channel no branch wrote, and clearing the channels past the sum's.
        for (int c = 0; c < outputs.Count(); ++c)
            if (c >= wide || !(written & (uint64_t(1) << c)))
                ClearStreamSamples(*outputs.At(c), n);
    } else {
        if (lazySum)
            for (int32_t i = 0; i < m_sum.GetCount(); ++i)
                if (!(written & (uint64_t(1) << i)))
                    ClearStreamSamples(m_sum.GetStorage().data[i], n);
        if (block.outputs)
            CopySumTo(*block.outputs, n);
    }
    m_latencyDirty = true;
    m_produced = produced;
    return produced;
}

namespace {

// The bytes a channel's first max(n, count) samples reach; empty when it has no samples.
struct CReach
{
    uintptr_t first;
    uintptr_t end;
    const IAudioStream* stream;

    CReach() = default; // left unset: only entries made from a channel are read
    CReach(const IAudioStream& s, int n)
        : first(0), end(0), stream(&s)
    {
        const CStreamAccess::CFields f = CStreamAccess(s).Fields();
        if (!f.samples)
            return;
        const int64_t count = std::max<int64_t>(std::max(n, f.count), 1);
        const int64_t increment = f.increment < 0 ? -int64_t(f.increment) : int64_t(f.increment);
        const uintptr_t span = uintptr_t((count - 1) * increment + 1) * sizeof(float);
        first = reinterpret_cast<uintptr_t>(f.samples);
        if (f.increment < 0)
            first -= span - sizeof(float);
        end = first + span;
    }
    bool Meets(const CReach& other) const
    {
        return stream == other.stream || (first < other.end && other.first < end);
    }
};

} // namespace

bool CFilterParallelizer::OutputsMeetInputs(const IConstAudioStreams& inputs, const CChannelList& outputs, int wide,
                                            int n)
{
    const CConstChannelList in(inputs);
    const int32_t count = in.Count();
    // Up to 8 inputs read once; wider lists read theirs again for every output.
    constexpr int32_t kKept = 8;
    CReach kept[kKept];
    const int32_t k = std::min(count, kKept);
    for (int32_t j = 0; j < k; ++j)
        kept[j] = CReach(*in.At(j), n);
    for (int c = 0; c < wide; ++c) {
        const CReach out(*outputs.At(c), n);
        for (int32_t j = 0; j < k; ++j)
            if (out.Meets(kept[j]))
                return true;
        for (int32_t j = k; j < count; ++j)
            if (out.Meets(CReach(*in.At(j), n)))
                return true;
    }
    return false;
}

void CFilterParallelizer::AddToOutputs(const CStreamsView& sources, const CChannelList& outputs, int wide, int n,
                                       uint64_t* written)
{
    if (n <= 0)
        return;
    const int m = std::min(sources.GetCount(), int(m_sum.GetCount()));
    if (m <= 0)
        return;
    const auto& scratch = m_branchOutputs.GetStorage();
    // Channels past the sources' take their last one, as AddStreams spreads it.
    for (int c = 0; c < wide; ++c) {
        const int j = c < m ? c : m - 1;
        const IAudioStream* stream = sources.GetAt(j);
        const float* src;
        int is;
        if (j < scratch.count && stream == static_cast<const IAudioStream*>(&scratch.data[j])) {
            const CDynamicAudioStream& own = scratch.data[j];
            if (own.CDynamicAudioStream::IsSilent())
                continue;
            src = own.CDynamicAudioStream::GetConstSamples();
            is = 1;
        } else {
            const CStreamAccess other(*stream);
            const CStreamAccess::CFields f = other.Fields();
            if (f.silent)
                continue;
            src = f.samples;
            is = f.increment;
        }
        const CStreamAccess destination(*outputs.At(c));
        const uint64_t bit = uint64_t(1) << c;
        const bool first = !(*written & bit);
        if (!first && !src)
            continue;
        *written |= bit;
        float* dst = destination.GetSamples();
        if (!dst)
            continue;
        const int id = destination.GetIncrement();
        // Only the samples a copy of the sum would write: one for an increment-0 channel.
        const int k = id == 0 ? 1 : n;
        if (first) {
            if (!src) {
                for (int i = 0; i < k; ++i)
                    dst[std::ptrdiff_t(i) * id] = 0.0f;
            } else if (is == 1 && id == 1) {
                // The adds of a cleared channel, bit for bit (0 + -0 is +0).
                AddSamplesToZero(dst, src, n);
            } else {
                for (int i = 0; i < k; ++i)
                    dst[std::ptrdiff_t(i) * id] = 0.0f + src[std::ptrdiff_t(i) * is];
            }
        } else if (is == 1 && id == 1) {
            AddSamples(dst, src, n);
        } else {
            for (int i = 0; i < k; ++i)
                dst[std::ptrdiff_t(i) * id] += src[std::ptrdiff_t(i) * is];
        }
    }
}

void CFilterParallelizer::AddToSum(const CStreamsView& sources, int n, uint64_t* written)
{
    if (n <= 0)
        return;
    auto& sum = m_sum.GetStorage();
    const int wide = sum.count;
    const int m = std::min(sources.GetCount(), wide);
    if (m <= 0)
        return;
    // A branch's channel j is normally our own scratch stream j: read it without virtual calls.
    const auto& scratch = m_branchOutputs.GetStorage();
    // Channels past the sources' take their last one, as AddStreams spreads it.
    for (int c = 0; c < wide; ++c) {
        const int j = c < m ? c : m - 1;
        const IAudioStream* stream = sources.GetAt(j);
        const CDynamicAudioStream* own =
            j < scratch.count && stream == static_cast<const IAudioStream*>(&scratch.data[j]) ? &scratch.data[j]
                                                                                             : nullptr;
        const float* src;
        int is;
        if (own) {
            if (own->CDynamicAudioStream::IsSilent())
                continue;
            src = own->CDynamicAudioStream::GetConstSamples();
            is = 1;
        } else {
            const CStreamAccess other(*stream);
            if (other.IsSilent())
                continue;
            src = other.GetConstSamples();
            is = other.GetIncrement();
        }
        CDynamicAudioStream& destination = sum.data[c];
        float* dst = destination.CDynamicAudioStream::GetSamples();
        const int count = destination.CDynamicAudioStream::GetSamplesCount();
        const uint64_t bit = uint64_t(1) << c;
        if (!(*written & bit)) {
            *written |= bit;
            if (!dst)
                continue;
            if (!src) {
                std::fill(dst, dst + count, 0.0f);
                continue;
            }
            // The adds of a cleared channel, bit for bit (0 + -0 is +0).
            const int k = std::min(n, count);
            if (is == 1)
                AddSamplesToZero(dst, src, k);
            else
                for (int i = 0; i < k; ++i)
                    dst[i] = 0.0f + src[std::ptrdiff_t(i) * is];
            std::fill(dst + k, dst + count, 0.0f);
            continue;
        }
        if (!src || !dst)
            continue;
        if (is == 1) {
            AddSamples(dst, src, n);
        } else {
            for (int i = 0; i < n; ++i)
                dst[i] += src[std::ptrdiff_t(i) * is];
        }
    }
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

int32_t CFilterParallelizer::MembersLatency() const
{
    if (m_membersLasting && GetChangesCount() == m_membersCount)
        return m_membersLatency;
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
