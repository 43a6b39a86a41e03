# Helpers shared by every folder of the tree.

set(BAZVIN_WARNINGS -Wall -Wextra -Werror)
if(BAZVIN_FUZZ)
  # The gcc build is the warnings gate; clang's own extra warnings must not stop a fuzz build.
  set(BAZVIN_WARNINGS -Wall -Wextra)
endif()

# An existing build's moc step reruns only when a file it parsed before changes, so a header
# added later with Q_OBJECT would never be moc'ed there and the link would fail. When the
# folder's files change, the step's stamp goes and the step runs again.
function(bazvin_rerun_moc_on_new_files target sources)
  if(NOT "${sources}" STREQUAL "${BAZVIN_FILES_OF_${target}}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
    set(BAZVIN_FILES_OF_${target} "${sources}" CACHE INTERNAL "")
  endif()
endfunction()

# bazvin_library(<target> [DEPS <targets>...])
# A static library of every .cpp in the calling folder except main.cpp.
function(bazvin_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources AND NOT ARG_SOURCES)
    # A folder without code yet still links: an interface library with its dependencies.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${target} STATIC ${sources} ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_BINARY_DIR})
  target_compile_options(${target} PRIVATE ${BAZVIN_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  bazvin_rerun_moc_on_new_files(${target} "${sources}")
endfunction()

# bazvin_program(<target> [DEPS <targets>...]): main.cpp of the calling folder.
function(bazvin_program target)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  add_executable(${target} ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${BAZVIN_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
endfunction()

# bazvin_test(<target> [DEPS <targets>...])
# One GoogleTest program of every .cpp in the calling test folder, run through CTest.
function(bazvin_test target)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${BAZVIN_WARNINGS})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} bazvin_test_main GTest::gtest GTest::gmock)
  bazvin_rerun_moc_on_new_files(${target} "${sources}")
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()
