// A framework user's plug-in as a module of its own: its core class, filter
// chain and destructors are code of this module, which a host unloads once
// it deleted the last instance.
#include "tests/plugins/core/ModuleCoreRecord.h"

#include "audio/dsp/aggregate/CFilterChain.h"
#include "audio/dsp/aggregate/ProductShapedChain.h"
#include "audio/plugin/core/CAudioPluginInternalsBase.h"

namespace {

using VelkTestModule::SModuleCoreRecord;

class CModuleChain : public Velk::Audio::DSP::CFilterChain
{
public:
    explicit CModuleChain(SModuleCoreRecord& record) : CFilterChain(5), m_record(record)
    {
        Velk::Audio::DSP::BuildProductShapedChain(*this, 2);
    }
    ~CModuleChain() override { m_record.filtersDestroyed.fetch_add(1); }

private:
    SModuleCoreRecord& m_record;
};

class CModuleCore : public Velk::Audio::Plugin::CAudioPluginInternalsBase
{
public:
    explicit CModuleCore(SModuleCoreRecord& record)
        : CAudioPluginInternalsBase(new CModuleChain(record), 48000.0, 512), m_record(record)
    {
    }
    ~CModuleCore() override
    {
        m_record.destroyedOn = std::this_thread::get_id();
        m_record.coresDestroyed.fetch_add(1);
    }

private:
    SModuleCoreRecord& m_record;
};

} // namespace

extern "C" __attribute__((visibility("default"))) Velk::Audio::Plugin::CAudioPluginInternalsBase*
VelkTestCreateModuleCore(SModuleCoreRecord* record)
{
    return new CModuleCore(*record);
}
