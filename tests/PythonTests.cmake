# orbivane_python_tests(PREFIX prefix [TIMEOUT seconds] [ENVIRONMENT var=value...]): every test
# method of the test_*.py files in the calling folder, each registered with CTest as
# <prefix>Class.test_method and run as `python3 FILE Class.test_method`. The cases are found when
# ctest runs, as gtest_discover_tests finds GoogleTest's, so a new file or method needs no listing.
# A file that cannot be loaded, or a folder without any case, registers <prefix>discovery, which
# fails with the reason. ENVIRONMENT may hold generator expressions; it is given to the listing too,
# since a test file may read it when imported.
#
# Used by tests/ and by the examples' own project (examples/tests/).
set(ORBIVANE_PYTHON_TESTS_DIR ${CMAKE_CURRENT_LIST_DIR})

function(orbivane_python_tests)
  cmake_parse_arguments(P "" "PREFIX;TIMEOUT" "ENVIRONMENT" ${ARGN})
  if(NOT P_TIMEOUT)
    set(P_TIMEOUT 120)
  endif()
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/python_tests.cmake)
  # [==[ ]==] quoting: the values are written as they are, whatever they hold.
  string(JOIN "\n" content
    "set(python [==[${Python3_EXECUTABLE}]==])"
    "set(lister [==[${ORBIVANE_PYTHON_TESTS_DIR}/python_cases.py]==])"
    "set(folder [==[${CMAKE_CURRENT_SOURCE_DIR}]==])"
    "set(prefix [==[${P_PREFIX}]==])"
    "set(timeout [==[${P_TIMEOUT}]==])"
    "set(environment [==[${P_ENVIRONMENT}]==])"
    "include([==[${ORBIVANE_PYTHON_TESTS_DIR}/python_tests_add.cmake]==])"
    "")
  file(GENERATE OUTPUT ${script} CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
