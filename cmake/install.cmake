# What `cmake --install` puts in a prefix. The tree is that of the build: bin/, lib/ with the Tcl package in
# lib/corvane/, share/corvane/devices/, and the headers in include/corvane/. Every path inside it is relative, so a
# copy of it works wherever it lands.

include(CMakePackageConfigHelpers)

set(libraries lumet vantor ostrel)
set(platform_libraries corvane_services corvane_database corvane_files corvane_tcl)
foreach(target IN LISTS platform_libraries)
  string(REPLACE corvane_ "" name ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
endforeach()
# The formatter of which each library holds a hidden copy, and its users one more.
set_target_properties(corvane_declarations PROPERTIES EXPORT_NAME declarations)

set(programs corvane_asm corvane_convert)
install(TARGETS ${libraries} ${platform_libraries} corvane_declarations EXPORT corvane)
install(TARGETS ${programs})
install(TARGETS corvane_module LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/corvane)
install(FILES tools/tcl_module/pkgIndex.tcl DESTINATION ${CMAKE_INSTALL_LIBDIR}/corvane)
install(DIRECTORY ${PROJECT_BINARY_DIR}/${CORVANE_DEVICES_DIRECTORY}/ DESTINATION ${CORVANE_DEVICES_DIRECTORY})

# Builds what the install copies and nothing more (no tests), so that a tree can be installed, or the Tcl package used
# from the build, after a build of this target alone.
add_custom_target(corvane_installed)
add_dependencies(corvane_installed ${libraries} ${platform_libraries} ${programs} corvane_module corvane_sample_devices)

# The declarations of the platform and each library's include/, side by side: their names do not meet.
install(DIRECTORY h/ ziz/h/ comp/asmm/include/ comp/asm2/include/ ziz/fbgen/include/
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/corvane FILES_MATCHING PATTERN *.h)

# find_package(Corvane) gives Corvane::lumet, Corvane::vantor, Corvane::ostrel and Corvane::services and the rest.
set(package_directory ${CMAKE_INSTALL_LIBDIR}/cmake/Corvane)
install(EXPORT corvane NAMESPACE Corvane:: FILE CorvaneTargets.cmake DESTINATION ${package_directory})
configure_package_config_file(cmake/CorvaneConfig.cmake.in ${PROJECT_BINARY_DIR}/CorvaneConfig.cmake
                              INSTALL_DESTINATION ${package_directory})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/CorvaneConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/CorvaneConfig.cmake ${PROJECT_BINARY_DIR}/CorvaneConfigVersion.cmake
        DESTINATION ${package_directory})
