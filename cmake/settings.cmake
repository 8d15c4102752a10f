# How everything is compiled, and where it lands.

option(CORVANE_WERROR "Treat warnings as errors" OFF)
option(CORVANE_NO_UNDEFINED "Refuse to link a shared library that leaves a symbol undefined" ON)
option(CORVANE_SHARED_INSIDES "Link the tests against each library built whole and visible, not a copy of its code each"
       OFF)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
if(NOT CORVANE_SHARED_INSIDES)
  set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
endif()
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
# A source file need not wait for the libraries that it will be linked with.
set(CMAKE_OPTIMIZE_DEPENDENCIES ON)

# The build tree has the layout of an installed one, so programs find their data in the same way in both.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
set(CMAKE_INSTALL_RPATH $ORIGIN $ORIGIN/../lib)
set(CORVANE_DEVICES_DIRECTORY share/corvane/devices)
# Programs find the root, and from it ostrel, the Tcl package and the devices, one folder above the services library,
# so an installed tree keeps that layout too, whatever the platform's habit for libraries.
set(CMAKE_INSTALL_LIBDIR lib)
include(GNUInstallDirs)

add_compile_options(-Wall -Wextra -Wno-missing-field-initializers -fno-semantic-interposition
                    -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
if(CMAKE_CXX_COMPILER_ID STREQUAL GNU)
  # g++ 12 raises this for plain string concatenation.
  add_compile_options(-Wno-restrict)
endif()
if(CORVANE_WERROR)
  add_compile_options(-Werror)
endif()
if(CORVANE_NO_UNDEFINED)
  string(APPEND CMAKE_SHARED_LINKER_FLAGS " -Wl,--no-undefined")
endif()

find_program(CCACHE ccache)
if(CCACHE)
  # Paths relative to the tree let several checkouts share one cache.
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${CCACHE})
endif()
