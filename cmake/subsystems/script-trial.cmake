# The compile-trial helper (tools/velk-script-check): a small program beside
# libvelk-script.so that the binding starts once per process to compile
# content's script texts before the process does (script/engine/
# ScriptCompileTrial.cpp finds it from the library's own location). It links
# the script library and its add-ons, not the framework.
add_executable(velk-script-check ${CMAKE_SOURCE_DIR}/tools/velk-script-check/main.cpp)
target_include_directories(velk-script-check PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(velk-script-check PRIVATE Threads::Threads)
set_target_properties(velk-script-check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
# Its test hooks (tools/velk-script-check/main.cpp) exist only where tests are built.
if(VELK_BUILD_TESTS)
  target_compile_definitions(velk-script-check PRIVATE VELK_SCRIPT_CHECK_TEST_HOOKS)
endif()

# The library comes from script.cmake, which this folder's order may include
# after this file, and the programs that need the helper from folders added
# later: both are settled once the whole tree is read.
function(velk_script_trial_settle)
  if(TARGET velk_angelscript)
    target_link_libraries(velk-script-check PRIVATE velk_angelscript)
  else()
    target_link_libraries(velk-script-check PRIVATE ${ANGELSCRIPT_ADDON_LIBRARY} ${ANGELSCRIPT_LIBRARY})
  endif()
  target_include_directories(velk-script-check PRIVATE ${ANGELSCRIPT_INCLUDE_DIR} ${VELK_AS_SHIM}/include)
  target_compile_definitions(velk-script-check PRIVATE AS_USE_NAMESPACE)
  # Whatever loads the binding finds the helper built beside it.
  foreach(target velk_script velk-host test_script test_appengine ScriptTrialBench)
    if(TARGET ${target})
      add_dependencies(${target} velk-script-check)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL velk_script_trial_settle)
