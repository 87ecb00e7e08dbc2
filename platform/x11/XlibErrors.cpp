#include "platform/x11/XlibErrors.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>

#include <dlfcn.h>

namespace Velk::Platform::X11 {

namespace {

using ErrorHandler = int (*)(Display*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using GetErrorText = int (*)(Display*, int, char*, int);

std::atomic<GetErrorText> g_errorText {nullptr};
std::atomic<int> g_errors {0};

int WriteError(Display* display, XErrorEvent* error)
{
    g_errors.fetch_add(1);
    char text[160] = "";
    if (GetErrorText describe = g_errorText.load())
        describe(display, error->error_code, text, int(sizeof text));
    std::fprintf(stderr, "X error: %s (code %d, request %d.%d, resource 0x%lx): the program goes on\n",
                 text[0] ? text : "unknown error", int(error->error_code), int(error->request_code),
                 int(error->minor_code), static_cast<unsigned long>(error->resourceid));
    std::fflush(stderr);
    return 0;
}

} // namespace

void ReportXlibErrors()
{
    // Only an Xlib that is already loaded: the host itself never needs one.
    static std::atomic<void*> kept {nullptr};
    void* xlib = kept.load();
    if (!xlib) {
        xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
        if (!xlib)
            return;
        // Kept open: Xlib stays while its handler is ours.
        void* none = nullptr;
        if (!kept.compare_exchange_strong(none, xlib)) {
            dlclose(xlib);
            xlib = none;
        }
    }
    auto install = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
    g_errorText.store(reinterpret_cast<GetErrorText>(dlsym(xlib, "XGetErrorText")));
    if (install)
        install(&WriteError);
}

int XlibErrorCount()
{
    return g_errors.load();
}

} // namespace Velk::Platform::X11
