# Helpers shared by the folder build files.

# Our own sources and their literals are UTF-8, the program's text; warnings are on and clean.
set(VESK_CXX_FLAGS -Wall -Wextra -finput-charset=UTF-8)

# vesk_layer(<target> <folder> [libraries...]): one static library from the .cpp files of one
# source folder (not its subfolders), including from src/ and linking the layers it builds on.
function(vesk_layer target folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE ${VESK_CXX_FLAGS})
  target_link_libraries(${target} PUBLIC ${ARGN})
endfunction()

# The project's four-part version as an ELF note, read back by FileVersionText.
set(VESK_VERSION_NOTE ${CMAKE_BINARY_DIR}/generated/version_note.cpp)
configure_file(${CMAKE_SOURCE_DIR}/src/version_note.cpp.in ${VESK_VERSION_NOTE} @ONLY)

# vesk_executable(<target> sources... LIBS libraries...): a program of ours, stamped with the version.
function(vesk_executable target)
  cmake_parse_arguments(arg "" "" "LIBS" ${ARGN})
  add_executable(${target} ${arg_UNPARSED_ARGUMENTS} ${VESK_VERSION_NOTE})
  target_compile_options(${target} PRIVATE ${VESK_CXX_FLAGS})
  target_link_libraries(${target} PRIVATE ${arg_LIBS})
endfunction()

# vesk_tests(<target> <folder under tests/> LIBS libraries... [LABELS labels...]): one GoogleTest
# program from the *_test.cpp files of a test folder, each test registered with ctest.
include(GoogleTest)
find_package(GTest REQUIRED)
function(vesk_tests target folder)
  cmake_parse_arguments(arg "" "" "LIBS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*_test.cpp)
  vesk_executable(${target} ${sources} LIBS ${arg_LIBS} GTest::gmock GTest::gtest_main)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${target} PRIVATE
    VESK_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VESK_BINARY_DIR="${CMAKE_BINARY_DIR}"
    VESK_VERSION="${PROJECT_VERSION}")
  # Tests of the database layer and the session write the same rows of the shared test server
  # (test accounts, disciplines): ctest runs them one at a time, beside the other tests.
  if("db" IN_LIST arg_LABELS)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${arg_LABELS}"
                         RESOURCE_LOCK test_database)
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${arg_LABELS}")
  endif()
endfunction()
