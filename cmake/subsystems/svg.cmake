# The SVG parser and renderer of the graphics subsystem draw with cairo.
pkg_check_modules(VELK_SVG_CAIRO REQUIRED IMPORTED_TARGET cairo)
target_link_libraries(velk_graphics PUBLIC PkgConfig::VELK_SVG_CAIRO)
