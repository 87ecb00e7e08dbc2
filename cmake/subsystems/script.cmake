# AngelScript and its add-ons, utfcpp, tinyxml2 and the offscreen OpenGL of
# the script binding.
#
# AngelScript is built here from Debian's own source package of the version
# Debian ships (scripts/install-deps.sh fetches it into .cache/angelscript/
# and applies third_party/angelscript/patches), so that its faults are mended
# at their source and the sanitizers of the dev and tsan builds see inside it.
# Debian builds it inside the namespace "AngelScript": every user sees
# AS_USE_NAMESPACE.
set(VELK_AS_SOURCE ${CMAKE_SOURCE_DIR}/.cache/angelscript/source)
if(NOT EXISTS ${VELK_AS_SOURCE}/.velk-stamp OR NOT EXISTS ${VELK_AS_SOURCE}/angelscript/include/angelscript.h)
  message(FATAL_ERROR "The script library's source is missing from ${VELK_AS_SOURCE}: "
                      "run scripts/install-deps.sh (it fetches Debian's source package and applies our patches).")
endif()
# The stamp says which version and patches the source was made from
# (scripts/install-deps.sh writes it): the same digest of the version and of
# the patches in this tree must match it, or the build would use a library
# made from other patches without a word. A new stamp, or a changed patch,
# configures again.
file(STRINGS ${CMAKE_SOURCE_DIR}/scripts/install-deps.sh VELK_AS_SETUP REGEX "^AS_(PACKAGE|VERSION)=")
string(REGEX REPLACE ".*AS_PACKAGE=([^;]*).*" "\\1" VELK_AS_PACKAGE "${VELK_AS_SETUP}")
string(REGEX REPLACE ".*AS_VERSION=([^;]*).*" "\\1" VELK_AS_VERSION "${VELK_AS_SETUP}")
file(GLOB VELK_AS_PATCHES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/third_party/angelscript/patches/*.patch)
set(VELK_AS_STAMP_TEXT "${VELK_AS_PACKAGE} ${VELK_AS_VERSION}\n")
foreach(patch ${VELK_AS_PATCHES})
  file(SHA256 ${patch} digest)
  get_filename_component(name ${patch} NAME)
  string(APPEND VELK_AS_STAMP_TEXT "${digest}  ${name}\n")
endforeach()
string(SHA256 VELK_AS_STAMP "${VELK_AS_STAMP_TEXT}")
file(READ ${VELK_AS_SOURCE}/.velk-stamp VELK_AS_STAMP_FOUND)
string(STRIP "${VELK_AS_STAMP_FOUND}" VELK_AS_STAMP_FOUND)
if(NOT VELK_AS_STAMP_FOUND STREQUAL VELK_AS_STAMP)
  message(FATAL_ERROR "The script library in ${VELK_AS_SOURCE} was made from other patches than "
                      "third_party/angelscript/patches holds now: run scripts/install-deps.sh")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VELK_AS_SOURCE}/.velk-stamp
                                                               ${CMAKE_SOURCE_DIR}/scripts/install-deps.sh ${VELK_AS_PATCHES})

set(VELK_AS_ADDONS scriptarray scriptany scriptdictionary scripthandle scriptstdstring scriptbuilder scriptfile
                   scripthelper scriptmath datetime)
file(GLOB VELK_AS_LIBRARY_SOURCES CONFIGURE_DEPENDS ${VELK_AS_SOURCE}/angelscript/source/*.cpp)
set(VELK_AS_SOURCES ${VELK_AS_LIBRARY_SOURCES})
foreach(addon ${VELK_AS_ADDONS})
  file(GLOB addon_sources CONFIGURE_DEPENDS ${VELK_AS_SOURCE}/add_on/${addon}/*.cpp)
  list(APPEND VELK_AS_SOURCES ${addon_sources})
endforeach()
# Its objects go into libvelk-script.so whole (an object library, not an
# archive that would keep only what the binding calls): tests and tools call
# the library through it, and one copy of the library's state exists.
add_library(velk_angelscript OBJECT ${VELK_AS_SOURCES})
set_target_properties(velk_angelscript PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_definitions(velk_angelscript PUBLIC AS_USE_NAMESPACE)
# Third-party code: its warnings are not ours. Script arithmetic wraps as the
# library defines it (an int that overflows, a shift by 40): the sanitizers
# look at memory and at the library's own faults, not at script semantics.
target_compile_options(velk_angelscript PRIVATE -w -fwrapv ${VELK_LIBRARY_SANITIZE_OPTIONS})
# Its copies of no bytes from a null address (memcpy(0, 0, 0)) are left to it too.
if(VELK_SANITIZE OR VELK_FUZZ)
  target_compile_options(velk_angelscript PRIVATE -fno-sanitize=signed-integer-overflow,shift,nonnull-attribute)
endif()
# Its style, harmless on x86-64, is left to it in clang's build: it calls what
# is registered through pointers of its own function types (its calling
# conventions) and keeps values at 4-byte boundaries on its stack. Our code
# keeps both checks.
if(VELK_FUZZ)
  target_compile_options(velk_angelscript PRIVATE -fno-sanitize=function,alignment)
endif()
# Optimised as Debian builds it in every preset: the stack a compile takes
# per level of nesting (which the binding measures text against) is the
# packaged library's, and scripts run at its speed under the sanitizers too.
# The parser and compiler recurse once per level of nesting: their frames
# get no redzones, which would take several times that stack (the heap,
# where values are freed, is checked as everywhere).
target_compile_options(velk_angelscript PRIVATE -O2)
if(VELK_SANITIZE OR VELK_FUZZ)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(VELK_AS_NO_STACK_REDZONES --param=asan-stack=0)
  else()
    set(VELK_AS_NO_STACK_REDZONES -mllvm -asan-stack=0)
  endif()
  set_source_files_properties(
    ${VELK_AS_SOURCE}/angelscript/source/as_compiler.cpp ${VELK_AS_SOURCE}/angelscript/source/as_parser.cpp
    ${VELK_AS_SOURCE}/angelscript/source/as_builder.cpp
    TARGET_DIRECTORY velk_angelscript PROPERTIES COMPILE_OPTIONS "${VELK_AS_NO_STACK_REDZONES}")
endif()
target_include_directories(velk_angelscript PRIVATE ${VELK_AS_SOURCE}/angelscript/include)
target_link_libraries(velk_angelscript PUBLIC Threads::Threads)

# The binding includes <angelscript.h> and <angelscript/scriptarray.h> as the
# binary package installs them: a folder in the build tree holds copies of
# those headers under those names (a system folder: their warnings are not
# ours). The file-system add-on's header includes "../scriptarray/scriptarray.h"
# and "../datetime/datetime.h", which lie next to it there instead: a shim maps
# those paths.
set(VELK_AS_INCLUDE ${CMAKE_BINARY_DIR}/generated/angelscript-include)
configure_file(${VELK_AS_SOURCE}/angelscript/include/angelscript.h ${VELK_AS_INCLUDE}/angelscript.h COPYONLY)
foreach(addon ${VELK_AS_ADDONS})
  file(GLOB addon_headers ${VELK_AS_SOURCE}/add_on/${addon}/*.h)
  foreach(header ${addon_headers})
    get_filename_component(name ${header} NAME)
    configure_file(${header} ${VELK_AS_INCLUDE}/angelscript/${name} COPYONLY)
  endforeach()
endforeach()
foreach(shim scriptarray/scriptarray.h datetime/datetime.h)
  get_filename_component(name ${shim} NAME)
  file(CONFIGURE OUTPUT ${VELK_AS_INCLUDE}/${shim} CONTENT "#pragma once\n#include <angelscript/${name}>\n")
endforeach()
target_include_directories(velk_angelscript SYSTEM PUBLIC ${VELK_AS_INCLUDE})

# OpenGL's headers only: the library opens Mesa on first use (opengl.cmake).
pkg_check_modules(VELK_SCRIPT_OSMESA REQUIRED osmesa)
pkg_check_modules(VELK_SCRIPT_TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)

target_include_directories(velk_script PUBLIC ${VELK_SCRIPT_OSMESA_INCLUDE_DIRS})
target_compile_definitions(velk_script PUBLIC AS_USE_NAMESPACE)
target_include_directories(velk_script SYSTEM PUBLIC ${VELK_AS_INCLUDE})
target_link_libraries(velk_script PRIVATE velk_angelscript)
target_link_libraries(velk_script PUBLIC velk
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

