#include "audio/dsp/aggregate/CFilterChain.h"

#include "audio/dsp/io/IIOConfiguration.h"
#include "audio/dsp/streams/CChannelList.h"
#include "audio/dsp/streams/CEmptyStream.h"
#include "audio/dsp/streams/StreamFunctions.h"

#include <algorithm>
#include <typeinfo>

namespace Velk::Audio::DSP {

CFilterChain::CFilterChain(int32_t reserve)
    : CAggregateFilter(reserve)
{
}

CFilterChain::CFilterChain(const CFilterChain& other)
    : IFilter()
    , CAggregateFilter(other)
    , m_scratchChannels(other.m_scratchChannels)
    , m_viewWidth(other.m_viewWidth)
    , m_direct(other.m_direct)
    , m_handsOn(other.m_handsOn)
    , m_configInputs(other.m_configInputs)
    , m_configOutputs(other.m_configOutputs)
    , m_latency(other.m_latency)
    , m_latencyDirty(other.m_latencyDirty)
{
}

bool CFilterChain::OnPropertiesApplied(const IConstFilterProperties&)
{
    m_latencyDirty = true;
    return true;
}

void CFilterChain::Init(double sampleRate, const CFilterInitConfig& config)
{
    CAggregateFilter::Init(sampleRate, config);
    const IIOConfiguration& io = GetIOConfiguration();
    const int32_t nIn = io.GetInputs().GetCount();
    const int32_t nOut = io.GetOutputs().GetCount();
    m_configInputs = nIn;
    m_configOutputs = nOut;
    const int32_t width = MembersChannelWidth(nIn, nOut);
    m_viewWidth = width;
    m_inputView.SetSize(width, true);
    m_outputView.SetSize(width, true);
    auto& scratch = m_scratchChannels.GetStorage();
    scratch.SetSize(std::max(width - std::min(nIn, nOut), 0), true);
    // Blocks up to this size run without allocating (256 when none is given).
    const int n = config.blockSize > 0 ? config.blockSize : 256;
    for (int32_t i = 0; i < scratch.count; ++i)
        scratch.data[i].Resize(n, false);
    m_direct = width > 0 && nIn == width && nOut == width;
    for (int32_t k = 0; k < GetMembersCount(); ++k) {
        int32_t mIn, mOut;
        MemberChannelCounts(GetMember(k), mIn, mOut);
        m_direct = m_direct && (mIn == width || mIn == 0) && (mOut == width || mOut == 0);
    }
    m_handsOn = m_direct && typeid(*this) == typeid(CFilterChain);
    m_produced = false;
    m_latencyDirty = true;
}

void CFilterChain::BuildView(CStreamsView& view, const IConstAudioStreams* list, int32_t count,
                             const IConstAudioStreams& silence)
{
    view.SetSize(m_viewWidth, false);
    // The enclosing aggregate's view or the host's buffers hand over their channels without calls.
    const CConstChannelList source(list ? *list : silence);
    const int32_t available = list ? source.Count() : 0;
    auto& scratch = m_scratchChannels.GetStorage();
    for (int32_t i = 0; i < m_viewWidth; ++i) {
        if (i < count) {
            // A host list shorter than the configuration reads as silence.
            if (i < available)
                view.SetStream(i, source.At(i));
            else
                view.Set(i, &silence, 0);
        } else {
            view.SetStream(i, scratch.data ? &scratch.data[i - count] : nullptr);
        }
    }
}

void CFilterChain::SetUpViews(const CProcessBlock& block, bool silent, const IConstAudioStreams& silence)
{
    const int32_t nIn = m_configInputs;
    const int32_t nOut = m_configOutputs;
    const int n = std::max(block.samplesCount, 0);
    auto& scratch = m_scratchChannels.GetStorage();
    for (int32_t i = 0; i < scratch.count; ++i) {
        scratch.data[i].Resize(n, false);
        ClearStreamSamples(scratch.data[i], n);
    }
    if (m_viewWidth == 0)
        return;
    BuildView(m_outputView, block.outputs, nOut, silence);
    if (silent)
        m_inputView.CopyEntries(m_outputView);
    else
        BuildView(m_inputView, block.inputs, nIn, silence);
}

void CFilterChain::PassThrough(int32_t k, const CProcessBlock& block, bool useViews)
{
    const IConstAudioStreams* in = useViews ? &m_inputView : block.inputs;
    IAudioStreams* out = useViews ? &m_outputView : block.outputs;
    if (!out)
        return;
    const int n = block.samplesCount;
    const int32_t inCount = useViews ? m_inputView.GetCount() : in ? in->GetCount() : 0;
    const int32_t outCount = useViews ? m_outputView.GetCount() : out->GetCount();
    for (int32_t j = std::max(GetMemberOutputChannels(k), 0); j < outCount; ++j) {
        if (j < inCount)
            CopyStream(*in->GetAt(j), *out->GetAt(j), n);
        else
            ClearStreamSamples(*out->GetAt(j), n);
    }
}

void CFilterChain::RunMember(int32_t k, const CProcessBlock& block, bool useViews)
{
    CFilterItem& item = GetMember(k);
    bool filled = false;
    const IConstFilterPropertiesVariations* v = MemberVariations(item, block, &filled);
    int32_t mIn, mOut;
    MemberChannelCounts(item, mIn, mOut);
    if (k == 1 && useViews) {
        // From the second member on, everyone reads what the previous ones wrote: the
        // output view as SetUpViews built it.
        m_inputView.CopyEntries(m_outputView);
    }
    if (useViews) {
        m_inputView.SetSize(mIn, false);
        m_outputView.SetSize(mOut, false);
    }
    // From the second member on both views hold the same streams: a member as wide in
    // as out then works in place on one list.
    const bool inPlace = useViews && k >= 1 && mIn == mOut;
    CProcessBlock memberBlock = block;
    if (useViews) {
        if (inPlace)
            memberBlock.inputs = &m_outputView;
        else
            memberBlock.inputs = &m_inputView;
        memberBlock.outputs = &m_outputView;
    }
    memberBlock.variations = v;
    item.Process(memberBlock);
    if (useViews) {
        m_inputView.SetSize(m_viewWidth, false);
        m_outputView.SetSize(m_viewWidth, false);
    }
    if (filled)
        ReleaseVariationValues();
    // From the second member on the two views hold the same streams: passing a channel
    // through copies it onto itself, which changes nothing.
    if (!(useViews && k >= 1))
        PassThrough(k, block, useViews);
}

bool CFilterChain::TakesListsAsTheyAre(const CProcessBlock& block) const
{
    return m_direct && block.inputs && block.outputs && block.inputs->GetCount() == m_viewWidth &&
           block.outputs->GetCount() == m_viewWidth;
}

void CFilterChain::RunDirect(const CProcessBlock& block)
{
    // What the views would hold: the first member reads the chain's inputs, the later
    // ones what the earlier ones wrote into the outputs. The lists are read once, before
    // any member runs.
    const int32_t members = GetMembersCount();
    if (members <= 0)
        return;
    CProcessBlock memberBlock = block;
    IAudioStreams* const outputs = block.outputs;
    const IConstAudioStreams* const written = outputs;
    IAudioStreams* const none = &m_noChannels;
    const IConstAudioStreams* const noInputs = none;
    const std::unique_ptr<CFilterItem>* const items = m_members.data();
    auto lists = [&](const CFilterItem& item, const IConstAudioStreams* inputs) {
        memberBlock.inputs = item.configInputs == 0 ? noInputs : inputs;
        memberBlock.outputs = item.configOutputs == 0 ? none : outputs;
    };
    auto run = [&](CFilterItem& item, const IConstAudioStreams* inputs) {
        lists(item, inputs);
        bool filled = false;
        memberBlock.variations = MemberVariations(item, block, &filled);
        item.Process(memberBlock);
        if (filled)
            ReleaseVariationValues();
    };
    if (block.variations)
        run(*items[0], block.inputs);
    else {
        // Without the block's variations no member gets any (memberBlock has none).
        lists(*items[0], block.inputs);
        items[0]->Process(memberBlock);
    }
    // The outputs are as wide as the chain: only a narrower first member leaves some to copy.
    if (GetMemberOutputChannels(0) < m_viewWidth)
        PassThrough(0, block, false);
    if (block.variations) {
        for (int32_t k = 1; k < members; ++k)
            run(*items[k], written);
        return;
    }
    for (int32_t k = 1; k < members; ++k) {
        lists(*items[k], written);
        items[k]->Process(memberBlock);
    }
}

bool CFilterChain::LeavesSamplesInPlace(const CProcessBlock& block) const
{
    // Without the block's variations no member gets any; a derived chain may run otherwise;
    // with no members the direct run writes nothing.
    if (block.variations || !m_handsOn || m_members.empty())
        return false;
    for (const auto& member : m_members)
        if (member->configOutputs != 0 && !member->LeavesSamplesInPlace(block))
            return false;
    return true;
}

void CFilterChain::Process(const CProcessBlock& block)
{
    NoteBlockChanges(block);
    if (TakesListsAsTheyAre(block))
        RunDirect(block);
    else
        RunThroughViews(block);
    m_latencyDirty = true;
    m_produced = true;
}

// Apart from Process, so that a block on the lists as they are builds no silence.
__attribute__((noinline)) void CFilterChain::RunThroughViews(const CProcessBlock& block)
{
    CEmptyStreams silence(1, block.samplesCount);
    SetUpViews(block, false, silence);
    const bool useViews = m_viewWidth > 0;
    for (int32_t k = 0; k < GetMembersCount(); ++k)
        RunMember(k, block, useViews);
}

bool CFilterChain::ProcessSilentBlock(const CProcessBlock& block)
{
    if (!NeedsProcessing(block)) {
        SkipSilentBlock(block);
        return m_produced;
    }
    NoteBlockChanges(block);
    CEmptyStreams silence(1, block.samplesCount);
    SetUpViews(block, true, silence);
    const bool useViews = m_viewWidth > 0;
    bool produced = false;
    int32_t k = 0;
    // Silent phase: members run their silent path until one produces output.
    for (; k < GetMembersCount(); ++k) {
        CFilterItem& item = GetMember(k);
        bool filled = false;
        const IConstFilterPropertiesVariations* v = MemberVariations(item, block, &filled);
        int32_t mIn, mOut;
        MemberChannelCounts(item, mIn, mOut);
        if (useViews)
            m_outputView.SetSize(mOut, false);
        CProcessBlock memberBlock = block;
        memberBlock.outputs = useViews ? &m_outputView : block.outputs;
        memberBlock.variations = v;
        const bool r = item.ProcessSilentBlock(memberBlock);
        if (useViews)
            m_outputView.SetSize(m_viewWidth, false);
        if (filled)
            ReleaseVariationValues();
        produced = produced || r;
        if (k == 0) {
            IAudioStreams* out = useViews ? &m_outputView : block.outputs;
            if (out)
                for (int32_t j = std::max(GetMemberOutputChannels(0), 0); j < out->GetCount(); ++j)
                    ClearStreamSamples(*out->GetAt(j), block.samplesCount);
        }
        if (r && mOut != 0) {
            ++k;
            break;
        }
    }
    // Active phase: the rest process what the earlier members produced.
    for (; k < GetMembersCount(); ++k)
        RunMember(k, block, useViews);
    m_latencyDirty = true;
    m_produced = produced;
    return produced;
}

int32_t CFilterChain::GetTailLength() const
{
    int64_t sum = 0;
    int64_t result = 0;
    for (const auto& member : m_members) {
        const IFilter* f = member->GetFilter();
        if (!f)
            continue;
        const int32_t t = f->GetTailLength();
        if (t < 0)
            return -1;
        result = std::max(result, sum + t);
        if (f->GetIOConfiguration().GetOutputs().GetCount() > 0)
            sum += t;
    }
    return int32_t(std::min<int64_t>(result, INT32_MAX));
}

int32_t CFilterChain::GetLatency() const
{
    if (m_latencyDirty) {
        if (!(m_latencyLasting && GetChangesCount() == m_latencyCount)) {
            m_latencyCount = GetChangesCount();
            bool lasting = true;
            int64_t sum = 0;
            for (const auto& member : m_members)
                if (const IFilter* f = member->GetFilter()) {
                    bool memberLasting = false;
                    sum += Ask(*f, &memberLasting);
                    lasting = lasting && memberLasting;
                }
            m_latency = int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
            m_latencyLasting = lasting;
        }
        m_latencyDirty = false;
    }
    Answer(m_latencyLasting && GetChangesCount() == m_latencyCount);
    return m_latency;
}

} // namespace Velk::Audio::DSP
