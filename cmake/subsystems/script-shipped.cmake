# The script library as Debian ships it: the same source package without our
# patches (scripts/install-deps.sh --shipped fetches it into
# .cache/angelscript/shipped/), compiled with the same flags, and a second
# binding built against it, in ${CMAKE_BINARY_DIR}/shipped/ with the names the
# binding looks for (libvelk-script.so, velk-script-check beside it). Only the
# fuzz build makes it, for the differential harnesses (fuzz/README.md); the
# normal build is unchanged.
#
# The binding and its compile-trial helper use what our patches add to the
# library's failed internal checks: their count (asGetThreadFailedChecks,
# asGetThreadLastFailedCheck) and, in the helper, a stop at each one
# (asSetStopAtEveryFailedCheck). The shipped library has neither: a shim
# (fuzz/shipped/ShippedShim.cpp) counts none and stops at none.
set(VELK_AS_SHIPPED_SOURCE ${CMAKE_SOURCE_DIR}/.cache/angelscript/shipped)
set(VELK_AS_SHIPPED OFF)
if(VELK_FUZZ)
  if(EXISTS ${VELK_AS_SHIPPED_SOURCE}/.velk-stamp AND EXISTS ${VELK_AS_SHIPPED_SOURCE}/angelscript/include/angelscript.h)
    set(VELK_AS_SHIPPED ON)
  else()
    message(STATUS "The shipped script library is missing (scripts/install-deps.sh --shipped fetches it): "
                   "the differential fuzz harnesses are not built")
  endif()
endif()

function(velk_script_shipped_settle)
  set(source ${VELK_AS_SHIPPED_SOURCE})
  set(include ${CMAKE_BINARY_DIR}/generated/angelscript-shipped-include)
  set(out ${CMAKE_BINARY_DIR}/shipped)
  # The library and its add-ons, as velk_angelscript builds ours.
  file(GLOB library_sources CONFIGURE_DEPENDS ${source}/angelscript/source/*.cpp)
  set(sources ${library_sources} ${CMAKE_SOURCE_DIR}/fuzz/shipped/ShippedShim.cpp)
  foreach(addon ${VELK_AS_ADDONS})
    file(GLOB addon_sources CONFIGURE_DEPENDS ${source}/add_on/${addon}/*.cpp)
    list(APPEND sources ${addon_sources})
  endforeach()
  add_library(velk_angelscript_shipped OBJECT ${sources})
  foreach(property POSITION_INDEPENDENT_CODE COMPILE_OPTIONS COMPILE_DEFINITIONS INTERFACE_COMPILE_DEFINITIONS
                   LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(value velk_angelscript ${property})
    if(value)
      set_property(TARGET velk_angelscript_shipped PROPERTY ${property} "${value}")
    endif()
  endforeach()
  foreach(file as_compiler.cpp as_parser.cpp as_builder.cpp)
    get_source_file_property(options ${VELK_AS_SOURCE}/angelscript/source/${file} TARGET_DIRECTORY velk_angelscript
                             COMPILE_OPTIONS)
    if(options)
      set_source_files_properties(${source}/angelscript/source/${file} TARGET_DIRECTORY velk_angelscript_shipped
                                  PROPERTIES COMPILE_OPTIONS "${options}")
    endif()
  endforeach()
  target_include_directories(velk_angelscript_shipped PRIVATE ${source}/angelscript/include ${CMAKE_SOURCE_DIR})
  # Its headers under the names the binding includes; angelscript.h is the
  # shipped one with the shim's two declarations after it.
  configure_file(${source}/angelscript/include/angelscript.h ${include}/angelscript/shipped-angelscript.h COPYONLY)
  file(CONFIGURE OUTPUT ${include}/angelscript.h CONTENT
       "#pragma once\n#include <angelscript/shipped-angelscript.h>\n#include \"${CMAKE_SOURCE_DIR}/fuzz/shipped/ShippedShim.h\"\n")
  foreach(addon ${VELK_AS_ADDONS})
    file(GLOB addon_headers ${source}/add_on/${addon}/*.h)
    foreach(header ${addon_headers})
      get_filename_component(name ${header} NAME)
      configure_file(${header} ${include}/angelscript/${name} COPYONLY)
    endforeach()
  endforeach()
  foreach(shim scriptarray/scriptarray.h datetime/datetime.h)
    get_filename_component(name ${shim} NAME)
    file(CONFIGURE OUTPUT ${include}/${shim} CONTENT "#pragma once\n#include <angelscript/${name}>\n")
  endforeach()
  target_include_directories(velk_angelscript_shipped SYSTEM PUBLIC ${include})

  # The binding: velk_script's sources and settings, with the shipped library
  # and headers in place of ours.
  get_target_property(binding_sources velk_script SOURCES)
  add_library(velk_script_shipped SHARED ${binding_sources})
  foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS INCLUDE_DIRECTORIES INTERFACE_INCLUDE_DIRECTORIES
                   INTERFACE_COMPILE_DEFINITIONS LINK_OPTIONS LINK_LIBRARIES INTERFACE_LINK_LIBRARIES
                   INTERFACE_SYSTEM_INCLUDE_DIRECTORIES)
    get_target_property(value velk_script ${property})
    if(value)
      list(TRANSFORM value REPLACE "^velk_angelscript$" velk_angelscript_shipped)
      list(TRANSFORM value REPLACE "^\\$<LINK_ONLY:velk_angelscript>$" "$<LINK_ONLY:velk_angelscript_shipped>")
      list(TRANSFORM value REPLACE "^${VELK_AS_INCLUDE}$" ${include})
      # Not velk_script's list of its own data (made as it links).
      list(FILTER value EXCLUDE REGEX "--dynamic-list=")
      set_property(TARGET velk_script_shipped PROPERTY ${property} "${value}")
    endif()
  endforeach()
  set_target_properties(velk_script_shipped PROPERTIES OUTPUT_NAME velk-script LIBRARY_OUTPUT_DIRECTORY ${out})

  # The compile-trial helper beside it.
  add_executable(velk-script-check-shipped ${CMAKE_SOURCE_DIR}/tools/velk-script-check/main.cpp)
  target_include_directories(velk-script-check-shipped PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(velk-script-check-shipped PRIVATE AS_USE_NAMESPACE)
  target_link_libraries(velk-script-check-shipped PRIVATE velk_angelscript_shipped Threads::Threads)
  set_target_properties(velk-script-check-shipped PROPERTIES OUTPUT_NAME velk-script-check RUNTIME_OUTPUT_DIRECTORY ${out})
  add_dependencies(velk_script_shipped velk-script-check-shipped)
endfunction()
if(VELK_AS_SHIPPED)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL velk_script_shipped_settle)
endif()
