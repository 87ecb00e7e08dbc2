#pragma once

// The ';' lists of the drag and drop attributes, matched by position.
#include "core/utilities/CStringTokenizer.h"

#include <string>
#include <vector>

namespace Velk::AppEngine {

// Empty items are kept; an empty text gives none.
inline std::vector<std::string> SplitDragDropList(const std::string& text, char separator = ';')
{
    std::vector<std::string> items;
    const Velk::Core::CCharString source(text.c_str());
    Velk::Core::CStringTokenizer tokens(source, separator);
    for (tokens.Start(); !tokens.IsDone(); tokens.Next())
        items.emplace_back(tokens.GetToken().GetString() ? tokens.GetToken().GetString() : "");
    return items;
}

// The item at a position, empty past the end of the list.
inline const std::string& DragDropItem(const std::vector<std::string>& items, size_t index)
{
    static const std::string none;
    return index < items.size() ? items[index] : none;
}

} // namespace Velk::AppEngine
