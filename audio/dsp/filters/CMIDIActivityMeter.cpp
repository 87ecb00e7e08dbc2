#include "audio/dsp/filters/CMIDIActivityMeter.h"

#include "audio/dsp/info/CFilterProductInfo.h"
#include "datamodel/objects/CEnumToText.h"

namespace Velk::Audio::DSP::Filters {
namespace {

const CParamInfos& ActivityOutputInfos()
{
    static const CParamInfos infos = [] {
        using namespace Velk::DataModel::Objects;
        CParamInfos list;
        list.GetStorage().SetSize(1, false);
        list.GetStorage().data[0] = CParamInfo(kParamTypeBoolean, 0, 1, 0, "MIDI Activity", nullptr, nullptr,
                                               new CEnumToText("Inactive;Active", 0));
        return list;
    }();
    return infos;
}

} // namespace

const IConstFilterProductInfo& CMIDIActivityMeter::GetProductInfo() const
{
    static const CFilterProductInfo info(kMakerName, "MIDI Activity Meter", "1.0", kMakerNotice,
                                         "Measuring MIDI Activity", 13, "");
    return info;
}

const IProcessInfo& CMIDIActivityMeter::GetProcessInfo() const
{
    static const CProcessInfo info(0, 0);
    return info;
}

CMIDIActivityMeter::CMIDIActivityMeter()
{
    m_privateOutputParams = ActivityOutputInfos();
}

CMIDIActivityMeter::CMIDIActivityMeter(const CMIDIActivityMeter& other)
    : IFilter(), CBaseCoreDSPFilter(other), m_activity(0.0), m_outputValues(other.m_outputValues)
{
}

void CMIDIActivityMeter::ProcessBlock(const CProcessBlock& block)
{
    // Without a MIDI list the block makes no call: no frame.
    if (block.midiInput) {
        TakeEvents(block);
        return;
    }
    Fall(block.samplesCount);
}

__attribute__((noinline)) void CMIDIActivityMeter::TakeEvents(const CProcessBlock& block)
{
    if (block.midiInput->GetCount() > 0)
        m_activity = 1.0;
    else
        Fall(block.samplesCount);
}

void CMIDIActivityMeter::Fall(int32_t samples)
{
    // Fallen to 0, it stays there (a block has no negative length).
    if (m_sampleRate <= 0.0 || (m_activity == 0.0 && samples >= 0))
        return;
    m_activity -= double(samples) / (m_sampleRate * 0.1);
    if (!(m_activity > 0.0))
        m_activity = 0.0;
}

} // namespace Velk::Audio::DSP::Filters
