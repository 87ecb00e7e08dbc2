#include "audio/plugin/info/ProductIdentity.h"

#include "appengine/access/ContentFolders.h"
#include "audio/dsp/filters/FilterCommon.h"
#include "audio/dsp/info/CFilterProductInfo.h"
#include "audio/plugin/info/CPackageInfo.h"

namespace Velk::DataModel::Objects {

namespace {

const Velk::Audio::DSP::CFilterProductInfo& ProductRecord()
{
    static const Velk::Audio::DSP::CFilterProductInfo s_record(Velk::Audio::DSP::Filters::kMakerName, "Corvanel's Vantrel", "1.4",
                                                               Velk::Audio::DSP::Filters::kMakerNotice, "", 12,
                                                               "CV Vantrel");
    return s_record;
}

const Velk::Audio::Plugin::CPackageInfo& PackageRecord()
{
    static const Velk::Audio::Plugin::CPackageInfo s_record(Velk::Audio::DSP::Filters::kMakerName, "Corvanel's Vantrel", "");
    return s_record;
}

// Both records are built when the module loads, before any host call
// arrives; a static initialiser of another file that asks first still finds
// them built.
[[maybe_unused]] const void* const s_productAtLoad = &ProductRecord();
[[maybe_unused]] const void* const s_packageAtLoad = &PackageRecord();
// Content's folders are named after the maker, from the same start.
[[maybe_unused]] const bool s_contentFoldersNamed =
    (Velk::AppEngine::SetContentFolderName(Velk::Audio::DSP::Filters::kMakerName), true);

} // namespace

uint32_t GetManufacturerCode()
{
    return MakeFourCharCode('c', 'r', 'v', 'n');
}

uint32_t GetProductCode()
{
    return MakeFourCharCode('d', 'o', 'd', 'u');
}

const char* GetBundlePrefix()
{
    return "com.corvanelaudio";
}

double GetConfigurationValue()
{
    return 50.0;
}

const IConstProductInfo* GetProductInfo()
{
    return &ProductRecord();
}

const Velk::Audio::Plugin::IPackageInfo* GetPackageInfo()
{
    return &PackageRecord();
}

SPluginOptions& FillPluginOptions(SPluginOptions& options)
{
    options.option0 = true;
    options.option1 = 128;
    options.option2 = true;
    options.option3 = 2;
    options.option4 = false;
    options.option5 = true;
    options.option6 = false;
    options.option7 = true;
    options.option8 = false;
    options.option9 = false;
    options.option10 = false;
    options.option11 = false;
    options.option12 = true;
    options.option13 = 0;
    return options;
}

} // namespace Velk::DataModel::Objects
