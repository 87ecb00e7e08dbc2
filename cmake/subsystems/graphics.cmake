# Drawing: cairo over pixman, fonts through fontconfig and FreeType, PNG
# through libpng. The platform stand-in's GDI is built on the same libraries.
# None is linked: loading them (with X11, expat, zlib and more that cairo
# brings) would cost every process, and commands that draw nothing are most.
# They open together with the first drawing call; without them nothing can be
# drawn, and the process ends saying so.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo cairo-ft)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)

# Their headers, for every subsystem that draws.
add_library(velk_drawing_headers INTERFACE)
foreach(package CAIRO PIXMAN FONTCONFIG FREETYPE LIBPNG)
  target_include_directories(velk_drawing_headers SYSTEM INTERFACE ${${package}_INCLUDE_DIRS})
  target_compile_options(velk_drawing_headers INTERFACE ${${package}_CFLAGS_OTHER})
endforeach()
target_link_libraries(velk_platform PUBLIC velk_drawing_headers)
target_link_libraries(velk_graphics PUBLIC velk_drawing_headers)

set(velk_drawing_files "")
foreach(entry FREETYPE=freetype FONTCONFIG=fontconfig PIXMAN=pixman-1 LIBPNG=png16 CAIRO=cairo)
  string(REPLACE "=" ";" parts ${entry})
  list(GET parts 0 package)
  list(GET parts 1 name)
  find_library(VELK_DRAWING_${package}_LIBRARY ${name} HINTS ${${package}_LIBRARY_DIRS} REQUIRED)
  list(APPEND velk_drawing_files ${VELK_DRAWING_${package}_LIBRARY})
endforeach()
velk_deferred_libraries(Drawing TARGET velk_platform PURPOSE "Drawing (cairo)" LIBRARIES ${velk_drawing_files})

# Code outside the library that calls these libraries itself links this.
add_library(velk_drawing_libraries INTERFACE)
target_link_libraries(velk_drawing_libraries INTERFACE
  PkgConfig::CAIRO PkgConfig::PIXMAN PkgConfig::FONTCONFIG PkgConfig::FREETYPE PkgConfig::LIBPNG)
