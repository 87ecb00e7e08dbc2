# Real windows: the presenter that shows the stand-in's windows on an X
# display (xcb, MIT-SHM, RandR, XKB keymaps). Nothing connects unless asked.
pkg_check_modules(VELK_X11 REQUIRED IMPORTED_TARGET xcb xcb-shm xcb-randr xkbcommon xkbcommon-x11)
target_link_libraries(velk_platform PUBLIC PkgConfig::VELK_X11)
