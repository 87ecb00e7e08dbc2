# AngelScript and its add-ons, utfcpp, tinyxml2 and the offscreen OpenGL of
# the script binding. Debian builds AngelScript inside the namespace
# "AngelScript", so every user must see AS_USE_NAMESPACE.
find_path(ANGELSCRIPT_INCLUDE_DIR angelscript.h REQUIRED)
find_library(ANGELSCRIPT_LIBRARY angelscript REQUIRED)
find_library(ANGELSCRIPT_ADDON_LIBRARY angelscript-addon REQUIRED)
# OpenGL's headers only: the library opens Mesa on first use (opengl.cmake).
pkg_check_modules(VELK_SCRIPT_OSMESA REQUIRED osmesa)
pkg_check_modules(VELK_SCRIPT_TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)

# The file-system add-on's header includes "../scriptarray/scriptarray.h" and
# "../datetime/datetime.h", which the package installs next to it instead:
# a shim folder makes those paths resolve through an include directory.
set(VELK_AS_SHIM ${CMAKE_BINARY_DIR}/generated/angelscript-shim)
file(WRITE ${VELK_AS_SHIM}/scriptarray/scriptarray.h "#pragma once\n#include <angelscript/scriptarray.h>\n")
file(WRITE ${VELK_AS_SHIM}/datetime/datetime.h "#pragma once\n#include <angelscript/datetime.h>\n")
file(MAKE_DIRECTORY ${VELK_AS_SHIM}/include)

target_compile_definitions(velk_script PUBLIC AS_USE_NAMESPACE)
target_include_directories(velk_script PUBLIC ${ANGELSCRIPT_INCLUDE_DIR} ${VELK_AS_SHIM}/include
                           ${VELK_SCRIPT_OSMESA_INCLUDE_DIRS})
target_link_libraries(velk_script PUBLIC velk ${ANGELSCRIPT_ADDON_LIBRARY} ${ANGELSCRIPT_LIBRARY}
                      PkgConfig::VELK_SCRIPT_TINYXML2 velk_drawing_headers
                      Threads::Threads)

# AngelScript is loaded only by processes that run scripts: the binding is a
# library of its own beside libvelk.so, which opens it when an engine factory
# is first asked for (appengine/model/ScriptModule.cpp). Programs that use the
# binding's classes themselves link it.
set_target_properties(velk_script PROPERTIES OUTPUT_NAME velk-script
                      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
if(NOT VELK_FUZZ)
  target_link_options(velk_script PRIVATE -Wl,--no-undefined)
endif()
# Its cairo and OpenGL calls go through groups of its own, opened on first use
# like the library's.
velk_deferred_libraries(ScriptDrawing TARGET velk_script PURPOSE "Drawing (cairo)" LIBRARIES ${velk_drawing_files})
velk_deferred_libraries(ScriptOpenGL TARGET velk_script PURPOSE "OpenGL" OPTIONAL
                        LIBRARIES ${VELK_OSMESA_LIBRARY} ${VELK_GLU_LIBRARY})

