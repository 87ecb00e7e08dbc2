#pragma once

#include <cstddef>
#include <string_view>

// Searches in texts that content gives, with the results of std::string's
// find, rfind, find_first_of, find_last_of, find_first_not_of and
// find_last_not_of (npos when nothing is found), in time linear in the text
// and the pattern together, whatever they hold, and with constant extra
// memory: the standard library's searches compare the whole pattern at
// every place, which a script makes last for days.
namespace Velk::AngelScriptEngine::LinearSearch {

constexpr size_t npos = std::string_view::npos;

size_t Find(std::string_view text, std::string_view pattern, size_t from = 0);
size_t FindLast(std::string_view text, std::string_view pattern, size_t from = npos);
size_t FindFirstOf(std::string_view text, std::string_view set, size_t from = 0);
size_t FindLastOf(std::string_view text, std::string_view set, size_t from = npos);
size_t FindFirstNotOf(std::string_view text, std::string_view set, size_t from = 0);
size_t FindLastNotOf(std::string_view text, std::string_view set, size_t from = npos);

} // namespace Velk::AngelScriptEngine::LinearSearch
