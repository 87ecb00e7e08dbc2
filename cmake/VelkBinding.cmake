# velk_bind_locally(<shared library target> [<object library>...])
#
# The library's references to its own functions, vtables, VTTs and type
# information are bound when it is linked: the loader no longer looks them up by
# name at every start (libvelk.so had ~28,000 such lookups), and what is left to
# it is relative relocations, packed (DT_RELR). Its global data keeps default
# binding through a dynamic list of it (cmake/VelkDynamicList.py, run over the
# library's objects before each link): an executable that copies a variable of
# the library (copy relocations of PIE code) or defines the same inline or
# template variable (the class registrations' flags, function-local statics)
# still shares one object with it. Vtables and type information may exist twice,
# the library's and an executable's copy: they never change, and libstdc++
# compares type information by name, so exceptions and dynamic_cast across the
# boundary are unaffected. Nothing interposes the library's functions.
include(CheckLinkerFlag)
check_linker_flag(CXX -Wl,-z,pack-relative-relocs VELK_LINKER_PACK_RELATIVE_RELOCS)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(velk_bind_locally target)
  set(objects_file ${CMAKE_CURRENT_BINARY_DIR}/${target}-objects.txt)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}-data.dynlist)
  set(objects "$<JOIN:$<TARGET_OBJECTS:${target}>,\n>")
  foreach(library ${ARGN})
    string(APPEND objects "\n$<JOIN:$<TARGET_OBJECTS:${library}>,\n>")
  endforeach()
  file(GENERATE OUTPUT ${objects_file} CONTENT "${objects}\n")
  add_custom_command(TARGET ${target} PRE_LINK
                     COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/VelkDynamicList.py
                             ${CMAKE_NM} ${list_file} ${objects_file}
                     VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/VelkDynamicList.py)
  target_link_options(${target} PRIVATE -Wl,--dynamic-list=${list_file})
  if(VELK_LINKER_PACK_RELATIVE_RELOCS)
    target_link_options(${target} PRIVATE -Wl,-z,pack-relative-relocs)
  endif()
endfunction()
