#pragma once

#include <locale.h>

namespace Velk::CoreUtilities {

// Per-thread locale objects. UseLocale returns the thread's current object
// (or the global sentinel when the thread follows the process locale).
struct CLocaleBlock;
using LocaleHandle = CLocaleBlock*;

extern const LocaleHandle kGlobalLocale;

LocaleHandle NewLocale(int categoryMask, const char* name, LocaleHandle base);
LocaleHandle UseLocale(LocaleHandle locale);
void FreeLocale(LocaleHandle locale);

// Switches the calling thread to the "C" conventions for the scope's life
// and restores exactly what it used before.
class CScopedCLocale
{
public:
    CScopedCLocale();
    ~CScopedCLocale();
    CScopedCLocale(const CScopedCLocale&) = delete;
    CScopedCLocale& operator=(const CScopedCLocale&) = delete;

private:
    locale_t m_previous;
};

} // namespace Velk::CoreUtilities
