#pragma once

// What the product's about box hands its skin: the product's texts and the
// window skin's name, author and engine version. One place, so that every
// opener of the box (the window's menu, velk-host about) fills the same.
namespace Velk::AppEngine {
class CGUISkinAboutDialog;
class CGUISkinWidget;
}
namespace Velk::DataModel::Objects {
class IConstProductInfo;
}

namespace Velk::Audio::Plugin {

void FillAboutValues(Velk::AppEngine::CGUISkinAboutDialog& dialog,
                     const Velk::DataModel::Objects::IConstProductInfo& product,
                     const Velk::AppEngine::CGUISkinWidget& windowSkin);

} // namespace Velk::Audio::Plugin
