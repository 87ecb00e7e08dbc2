#pragma once

#include <cstddef>
#include <memory>
#include <utility>

// What scripts keep, counted in the memory account of the skin window whose
// engine runs the script on this thread (CSkinAuthority::GetScriptMemory);
// engines of no window count nothing here (each string and array is still
// bounded by its engine). Past the account a script exception is raised and
// the refusal logged once for the window.
namespace Velk::AppEngine {
class CScriptMemoryAccount;
}

namespace AngelScript {
class asIScriptEngine;
}

namespace Velk::AngelScriptEngine {

// The add-on's dictionary, its entries counted.
void RegisterLimitedDictionary(AngelScript::asIScriptEngine* engine);

// The account of the script running on this thread, or null.
Velk::AppEngine::CScriptMemoryAccount* GetActiveScriptMemory();

// Holds bytes of the running script's account until the result goes: null,
// with the script exception raised, when they do not fit; a hold of nothing
// when no account counts the script.
std::shared_ptr<void> KeepScriptMemory(size_t bytes);

// share, holding memory as long as it lives (a bitmap's pixels are given back
// to the account with the bitmap's share of the pixel account).
template <class T>
std::shared_ptr<T> HoldingScriptMemory(std::shared_ptr<T> share, std::shared_ptr<void> memory)
{
    auto both = std::make_shared<std::pair<std::shared_ptr<T>, std::shared_ptr<void>>>(share, std::move(memory));
    return std::shared_ptr<T>(both, share.get());
}

// The add-on arrays' memory (CScriptArray::SetMemoryFunctions): refused
// beyond the engine's size limit or the account, and given back to the
// account that was charged, on whatever thread it is freed.
void* AllocateScriptArrayMemory(size_t size);
void FreeScriptArrayMemory(void* memory);

} // namespace Velk::AngelScriptEngine
