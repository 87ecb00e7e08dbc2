# HTTP(S) requests of the load-URL action: Debian's cpp-httplib build (its
# cflags select OpenSSL, zlib and brotli). Those libraries cost a process
# more to load than the rest of libvelk's, and few processes fetch anything:
# the requests run in a module of their own beside libvelk.so, opened with the
# first request (appengine/actions/HttpGet.cpp).
find_package(PkgConfig REQUIRED)
pkg_check_modules(CPPHTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# The module reads the library's TLS connections itself (bounded).
pkg_check_modules(VELK_LIBSSL REQUIRED IMPORTED_TARGET libssl)
add_library(velk_http MODULE ${CMAKE_SOURCE_DIR}/appengine/actions/http/HttplibGet.cpp)
target_include_directories(velk_http PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(velk_http PRIVATE PkgConfig::CPPHTTPLIB PkgConfig::VELK_LIBSSL)
set_target_properties(velk_http PROPERTIES OUTPUT_NAME velk-http PREFIX lib
                      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
                      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_dependencies velk velk_http)
