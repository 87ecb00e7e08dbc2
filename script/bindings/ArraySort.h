#pragma once

namespace AngelScript {
struct asSFuncPtr;
}

namespace Velk::AngelScriptEngine {

// The array add-on's sorts with a bounded cost: values by a radix sort,
// strings and a script's order by a merge sort (the add-on sorts values and a
// script's order by insertion: n * n steps), strings handing the engine over
// on a script thread as they go and each comparison of objects a step of the
// call (LongCalls.h). For
// one of the add-on's sort declarations, the function that replaces it
// (object last); null for any other declaration.
const AngelScript::asSFuncPtr* FindArraySort(const char* declaration);

} // namespace Velk::AngelScriptEngine
