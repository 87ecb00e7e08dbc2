#pragma once

#include <cstdint>

namespace Velk::Audio::Plugin {
class IPackageInfo;
}

namespace Velk::DataModel::Objects {

class IConstProductInfo;

// Packs four characters big-endian: the first in the most significant byte.
constexpr uint32_t MakeFourCharCode(char a, char b, char c, char d)
{
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8)
           | uint32_t(uint8_t(d));
}

// Options the format adapter declares to the host (fields 5 to 8 carry the
// plug-in identifiers).
struct SPluginOptions
{
    bool option0 = false;
    int option1 = 0;
    bool option2 = false;
    int option3 = 0;
    bool option4 = false;
    bool option5 = false;
    bool option6 = false;
    bool option7 = false;
    bool option8 = false;
    bool option9 = false;
    bool option10 = false;
    bool option11 = false;
    bool option12 = false;
    int option13 = 0;
};

uint32_t GetManufacturerCode();
uint32_t GetProductCode();
const char* GetBundlePrefix();
double GetConfigurationValue();
const IConstProductInfo* GetProductInfo();
const Velk::Audio::Plugin::IPackageInfo* GetPackageInfo();
SPluginOptions& FillPluginOptions(SPluginOptions& options);

} // namespace Velk::DataModel::Objects
