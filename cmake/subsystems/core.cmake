# Libraries the core subsystem calls.
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
target_link_libraries(velk_core PUBLIC PkgConfig::TINYXML2 Threads::Threads ${CMAKE_DL_LIBS})
