#include "audio/dsp/info/CFilterProductInfo.h"
#include "audio/plugin/info/CPackageInfo.h"
#include "audio/plugin/info/ProductIdentity.h"

#include <gtest/gtest.h>

#include <string>

using namespace Velk::DataModel::Objects;

TEST(ProductIdentity, FourCharacterCodes)
{
    EXPECT_EQ(GetManufacturerCode(), 0x6372766Eu); // 'crvn'
    EXPECT_EQ(GetProductCode(), 0x646F6475u);      // 'dodu'
    EXPECT_STREQ(GetBundlePrefix(), "com.corvanelaudio");
    EXPECT_DOUBLE_EQ(GetConfigurationValue(), 50.0);
}

TEST(ProductIdentity, Records)
{
    const IConstProductInfo* product = GetProductInfo();
    ASSERT_NE(product, nullptr);
    EXPECT_STREQ(product->GetMakerName(), "Corvanel Audio");
    EXPECT_STREQ(product->GetName(), "Corvanel's Vantrel");
    EXPECT_STREQ(product->GetVersion(), "1.4");
    EXPECT_STREQ(product->GetShortName(), "CV Vantrel");
    EXPECT_STREQ(product->GetComment(), "");
    EXPECT_NE(std::string(product->GetNotice()).find("Corvanel Audio"), std::string::npos);
    auto* filterProduct = dynamic_cast<const Velk::Audio::DSP::IConstFilterProductInfo*>(product);
    ASSERT_NE(filterProduct, nullptr);
    EXPECT_EQ(filterProduct->GetCategory(), 12);

    const Velk::Audio::Plugin::IPackageInfo* package = GetPackageInfo();
    ASSERT_NE(package, nullptr);
    EXPECT_STREQ(package->GetMakerName(), "Corvanel Audio");
    EXPECT_STREQ(package->GetPackageName(), "Corvanel's Vantrel");
    EXPECT_STREQ(package->GetThirdName(), "");

    // Without a short name the display name stands in.
    Velk::Audio::DSP::CFilterProductInfo unnamed(nullptr, "Display", nullptr, nullptr, nullptr, 13, nullptr);
    EXPECT_STREQ(unnamed.GetShortName(), "Display");
    EXPECT_STREQ(unnamed.GetMakerName(), "");
}

TEST(ProductIdentity, PluginOptions)
{
    SPluginOptions options;
    SPluginOptions& filled = FillPluginOptions(options);
    EXPECT_EQ(&filled, &options);
    const bool flags[] = {options.option0, options.option2, options.option4,  options.option5,  options.option6,
                          options.option7, options.option8, options.option9,  options.option10, options.option11,
                          options.option12};
    const bool expected[] = {true, true, false, true, false, true, false, false, false, false, true};
    for (size_t i = 0; i < sizeof(flags); ++i)
        EXPECT_EQ(flags[i], expected[i]) << i;
    EXPECT_EQ(options.option1, 128);
    EXPECT_EQ(options.option3, 2);
    EXPECT_EQ(options.option13, 0);
}
