# Everything comes from Debian 12; scripts/packages.txt lists the packages.

find_package(Boost 1.81 REQUIRED)
find_package(CLI11 REQUIRED)
find_package(fmt 9 REQUIRED)
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
find_package(Protobuf REQUIRED)
find_package(TBB REQUIRED)
find_package(XercesC REQUIRED)
find_package(ZLIB REQUIRED)

find_package(PkgConfig REQUIRED)
pkg_check_modules(inih REQUIRED IMPORTED_TARGET inih)
pkg_check_modules(safec REQUIRED IMPORTED_TARGET libsafec)
pkg_check_modules(tcl REQUIRED IMPORTED_TARGET tcl8.6)

find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
