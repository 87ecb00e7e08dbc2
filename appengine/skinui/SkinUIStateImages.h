#pragma once

// The images of a widget's states: an attribute name alone for the normal
// state, with "_disabled", "_hover", "_focus" and "_pushed" for the others.
#include "appengine/skinui/CSkinUIElementsHandler.h"
#include "widgets/composition/CPushableWidgetState.h"

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Velk::AppEngine {

using SStateImageSlot = std::pair<int32_t, const char*>;

constexpr std::initializer_list<SStateImageSlot> kPushableImageStates = {
    {Velk::DataModel::GUIWidgets::PushableWidget::Normal, nullptr},
    {Velk::DataModel::GUIWidgets::PushableWidget::Disabled, "_disabled"},
    {Velk::DataModel::GUIWidgets::PushableWidget::MouseOver, "_hover"},
    {Velk::DataModel::GUIWidgets::PushableWidget::Focused, "_focus"},
    {Velk::DataModel::GUIWidgets::PushableWidget::Pushed, "_pushed"}};

// Hands set(state, image, mouse mask) each image that exists; a missing
// attribute leaves its state as it is. The references are set's.
template <class TSetImage>
void LoadStateImages(CSkinUIElementsHandler& handler, const CSkinUIElementsHandler::Attributes& attributes,
                     const char* name, std::initializer_list<SStateImageSlot> states, TSetImage set)
{
    for (const auto& [state, suffix] : states) {
        Velk::Graphics::ISharedImageResource* image = nullptr;
        Velk::Graphics::ISharedImageResource* mask = nullptr;
        std::vector<const char*> parts = {name};
        if (suffix)
            parts.push_back(suffix);
        handler.LoadElementImage(attributes, parts, image, mask);
        if (image || mask)
            set(state, image, mask);
    }
}

} // namespace Velk::AppEngine
