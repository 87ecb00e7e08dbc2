# HTTP(S) requests of the load-URL action: Debian's cpp-httplib build (its
# cflags select OpenSSL, zlib and brotli).
find_package(PkgConfig REQUIRED)
pkg_check_modules(CPPHTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(velk_appengine PUBLIC PkgConfig::CPPHTTPLIB)
