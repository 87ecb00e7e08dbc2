#pragma once

// Foreign editors talk to the display through Xlib on connections of their
// own. Xlib's default error handler ends the process on the first error, so a
// plug-in that touches a window its host already took away would take the
// host down with it.
namespace Velk::Platform::X11 {

// When Xlib is in the process (a plug-in brought it), its error handler from
// now on writes each X error on standard error and lets the program go on.
// Nothing happens without Xlib. Safe to call again: it re-installs the handler
// in case a plug-in replaced it for good.
void ReportXlibErrors();

// X errors the handler has written since the process started.
int XlibErrorCount();

} // namespace Velk::Platform::X11
