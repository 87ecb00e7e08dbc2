# Libraries the core subsystem calls.
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
# libxml2 reads the XML documents nested deeper than tinyxml2 accepts.
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
target_link_libraries(velk_core PUBLIC PkgConfig::TINYXML2 PkgConfig::LIBXML2 Threads::Threads ${CMAKE_DL_LIBS})
