#pragma once

// The custom widget tag velk-host offers skins, as a product registers its
// own: SAMPLE_METER, a bar showing the parameter named by "param_id".
namespace Velk::AppEngine {
class CSkinUIFactory;
}

namespace VelkHost {

void RegisterSampleCustomWidgets(Velk::AppEngine::CSkinUIFactory& loader);

} // namespace VelkHost
