#include "core/utilities/CLocale.h"

#include <new>

namespace Velk::CoreUtilities {

struct CLocaleBlock
{
    locale_t locale;
};

namespace {
CLocaleBlock g_globalSentinel{LC_GLOBAL_LOCALE};
thread_local LocaleHandle t_current = nullptr;

locale_t CLocaleObject()
{
    // Created once and never freed: every thread may switch to it at any time.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}
} // namespace

const LocaleHandle kGlobalLocale = &g_globalSentinel;

LocaleHandle NewLocale(int categoryMask, const char* name, LocaleHandle base)
{
    locale_t baseLocale = nullptr;
    if (base && base != kGlobalLocale) {
        baseLocale = base->locale;
        if (t_current == base)
            t_current = nullptr; // newlocale takes over the object the thread uses
        delete base; // consumed by the call
    }
    if (!name)
        name = "C";
    locale_t l = newlocale(categoryMask ? categoryMask : LC_ALL_MASK, name, baseLocale);
    if (!l) {
        if (baseLocale)
            freelocale(baseLocale);
        return nullptr;
    }
    return new CLocaleBlock{l};
}

LocaleHandle UseLocale(LocaleHandle locale)
{
    LocaleHandle previous = t_current ? t_current : kGlobalLocale;
    if (!locale)
        return previous;
    if (locale == kGlobalLocale) {
        uselocale(LC_GLOBAL_LOCALE);
        t_current = nullptr;
    } else {
        uselocale(locale->locale);
        t_current = locale;
    }
    return previous;
}

void FreeLocale(LocaleHandle locale)
{
    if (!locale || locale == kGlobalLocale)
        return;
    if (t_current == locale) {
        uselocale(LC_GLOBAL_LOCALE);
        t_current = nullptr;
    }
    freelocale(locale->locale);
    delete locale;
}

CScopedCLocale::CScopedCLocale()
    : m_previous(uselocale(CLocaleObject()))
{
}

CScopedCLocale::~CScopedCLocale()
{
    uselocale(m_previous);
}

} // namespace Velk::CoreUtilities
