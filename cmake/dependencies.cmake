# Every outside library comes from Debian's packages and is found here once.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
# -pthread on every compile line, not only on those of GTK's and RE2's users: _REENTRANT then
# means the same in every file.
add_compile_options(-pthread)
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(fmt REQUIRED)
find_package(Boost 1.74 REQUIRED)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET re2)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlienc libbrotlidec)
pkg_check_modules(IDN2 REQUIRED IMPORTED_TARGET libidn2)
# WOFF 2.0 fonts the editor export unwraps (WOFF 1.0 needs only zlib).
pkg_check_modules(WOFF2DEC REQUIRED IMPORTED_TARGET libwoff2dec)
find_package(ZLIB REQUIRED)
# The desktop shell: a GTK 3 window around a WebKitGTK 4.1 web view (X11 for its window tests).
pkg_check_modules(WEBKITGTK REQUIRED IMPORTED_TARGET gtk+-3.0 webkit2gtk-4.1)
# The display's own connection, asked why GTK could not open it.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)

if(ZORVIK_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()

# mold links several times faster than the default linker; used where installed.
find_program(MOLD_PROGRAM mold)
if(MOLD_PROGRAM)
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=mold" ZORVIK_LINKER_MOLD)
  if(ZORVIK_LINKER_MOLD)
    add_link_options(-fuse-ld=mold)
  endif()
endif()
