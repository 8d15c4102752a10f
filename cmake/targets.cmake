# The kinds of target that the tree is made of. Each takes its sources from the folder that it is declared in.

include(GoogleTest)

function(corvane_find_sources result folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT sources)
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/empty.cpp CONTENT "")
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/empty.cpp)
  endif()
  set(${result} ${sources} PARENT_SCOPE)
endfunction()

# Compiles the schemas of a folder into `target`. Their headers are included as "name.pb.h".
function(corvane_add_schemas target folder)
  file(GLOB schemas CONFIGURE_DEPENDS ${folder}/*.proto)
  set(generated ${PROJECT_BINARY_DIR}/generated)
  file(MAKE_DIRECTORY ${generated})
  foreach(schema IN LISTS schemas)
    cmake_path(GET schema STEM name)
    add_custom_command(
      OUTPUT ${generated}/${name}.pb.h ${generated}/${name}.pb.cc
      COMMAND protobuf::protoc --cpp_out=${generated} --proto_path=${folder} ${schema}
      DEPENDS ${schemas}
      COMMENT "Compiling the schema ${name}")
    target_sources(${target} PRIVATE ${generated}/${name}.pb.cc)
    # The message classes are part of the interface of the library that compiles them, whatever it hides.
    set_source_files_properties(${generated}/${name}.pb.cc PROPERTIES COMPILE_OPTIONS "-w;-fvisibility=default")
  endforeach()
  target_include_directories(${target} SYSTEM PUBLIC $<BUILD_INTERFACE:${generated}>)
endfunction()

# Keeps the standard library's template code out of what a shared library exports.
function(corvane_hide_standard_templates target)
  set(map ${PROJECT_SOURCE_DIR}/cmake/exports.map)
  target_link_options(${target} PRIVATE -Wl,--version-script=${map})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()

# One folder of the platform layer, as the shared library corvane_<folder>. The rest goes to target_link_libraries.
# It shows what h/ and ziz/h declare, and its schemas' messages; its own helpers are hidden.
function(corvane_add_platform_library folder)
  set(target corvane_${folder})
  corvane_find_sources(sources ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  add_library(${target} SHARED ${sources})
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden)
  target_compile_definitions(${target} PRIVATE CORVANE_BUILDING_PLATFORM)
  corvane_add_schemas(${target} ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/schema)
  target_include_directories(${target} PRIVATE ${folder})
  target_link_libraries(${target} PUBLIC corvane_declarations ${ARGN})
  corvane_hide_standard_templates(${target})
endfunction()

# One of the three libraries. <name>_objects holds its code, for the tests that need its insides; <name> shows only
# include/ and what is marked CORVANE_EXPORT.
#
# With CORVANE_SHARED_INSIDES, <name> shows everything and <name>_objects is another name for it: the sanitizers make
# programs so large that a copy of each library's code in each test program would fill a small disk.
function(corvane_add_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PUBLIC;PRIVATE")
  corvane_find_sources(sources ${CMAKE_CURRENT_SOURCE_DIR})

  if(CORVANE_SHARED_INSIDES)
    add_library(${name} SHARED ${sources})
    target_include_directories(${name} PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
                                              $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>)
    target_link_libraries(${name} PUBLIC ${arg_PUBLIC} ${arg_PRIVATE})
    add_library(${name}_objects ALIAS ${name})
    return()
  endif()

  add_library(${name}_objects OBJECT ${sources})
  set_target_properties(${name}_objects PROPERTIES CXX_VISIBILITY_PRESET hidden)
  target_include_directories(${name}_objects PUBLIC . include)
  target_link_libraries(${name}_objects PUBLIC ${arg_PUBLIC} ${arg_PRIVATE})

  add_library(${name} SHARED)
  target_include_directories(${name} INTERFACE $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>)
  corvane_hide_standard_templates(${name})
  target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE $<BUILD_INTERFACE:${name}_objects>)
endfunction()

# The tests of one folder of tests/, as the program <folder>_tests. CTest runs each test in a process of its own.
function(corvane_add_tests)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "LIBRARIES")
  cmake_path(GET CMAKE_CURRENT_SOURCE_DIR FILENAME folder)
  set(target ${folder}_tests)
  file(GLOB sources CONFIGURE_DEPENDS *.cpp)
  add_executable(${target} ${sources})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} corvane_test_support GTest::gmock_main)
  if(corvane_samples IN_LIST arg_LIBRARIES)
    add_dependencies(${target} corvane_sample_devices)
  endif()
  # Tests are many and short: optimising them costs far more time than it saves.
  target_compile_options(${target} PRIVATE -O0)
  gtest_discover_tests(${target} TEST_PREFIX ${folder}. DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
endfunction()
