# Real windows: the presenter that shows the stand-in's windows on an X
# display (xcb, MIT-SHM, RandR, XKB keymaps and per-client flags). Nothing
# connects unless asked, so none of them is linked: they open with the first
# connection (without them the connection fails like one to an absent
# display). The extensions' identities are data, looked up by name by the
# presenter.
pkg_check_modules(VELK_X11 REQUIRED IMPORTED_TARGET xcb xcb-shm xcb-randr xcb-xkb xkbcommon xkbcommon-x11)
target_include_directories(velk_platform SYSTEM PUBLIC ${VELK_X11_INCLUDE_DIRS})
set(velk_x11_files "")
foreach(name xcb xcb-shm xcb-randr xcb-xkb xkbcommon xkbcommon-x11)
  string(MAKE_C_IDENTIFIER ${name} id)
  find_library(VELK_X11_${id}_LIBRARY ${name} HINTS ${VELK_X11_LIBRARY_DIRS} REQUIRED)
  list(APPEND velk_x11_files ${VELK_X11_${id}_LIBRARY})
endforeach()
velk_deferred_libraries(X11 TARGET velk_platform PURPOSE "The X display (xcb)" OPTIONAL LIBRARIES ${velk_x11_files})
