# Libraries the core subsystem calls.
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
target_link_libraries(velk_core PUBLIC PkgConfig::TINYXML2 Threads::Threads ${CMAKE_DL_LIBS})

# libxml2 reads the XML documents nested deeper than tinyxml2 accepts. It is
# opened by its SONAME when the first such document arrives, not linked: with
# the Unicode library it brings it would cost every process's start-up.
pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
target_include_directories(velk_core PRIVATE ${LIBXML2_INCLUDE_DIRS})
find_library(VELK_LIBXML2_LIBRARY xml2 HINTS ${LIBXML2_LIBRARY_DIRS} REQUIRED)
velk_library_soname(velk_libxml2_soname ${VELK_LIBXML2_LIBRARY})
target_compile_definitions(velk_core PRIVATE VELK_LIBXML2_SONAME="${velk_libxml2_soname}")
