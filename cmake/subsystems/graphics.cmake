# Drawing: cairo over pixman, fonts through fontconfig and FreeType, PNG
# through libpng. The platform stand-in's GDI is built on the same libraries.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo cairo-ft)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)

target_link_libraries(velk_platform PUBLIC
  PkgConfig::CAIRO PkgConfig::PIXMAN PkgConfig::FONTCONFIG PkgConfig::FREETYPE)
target_link_libraries(velk_graphics PUBLIC
  PkgConfig::CAIRO PkgConfig::PIXMAN PkgConfig::FONTCONFIG PkgConfig::FREETYPE PkgConfig::LIBPNG)
