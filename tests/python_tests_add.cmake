# Run by ctest before the tests (tests/PythonTests.cmake writes the variables this reads): lists the
# cases of the folder's test_*.py files and adds one test for each. When the listing fails, the one
# test <prefix>discovery runs the listing again and fails with its reason.
execute_process(COMMAND "${python}" "${lister}" "${folder}" ${environment}
  OUTPUT_VARIABLE listed ERROR_VARIABLE why RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  add_test("${prefix}discovery" "${python}" "${lister}" "${folder}" ${environment})
  return()
endif()
string(REGEX REPLACE "\n$" "" listed "${listed}")
string(REPLACE "\n" ";" listed "${listed}")
foreach(line IN LISTS listed)
  string(REPLACE "\t" ";" line "${line}")
  list(GET line 0 file)
  list(GET line 1 case)
  add_test("${prefix}${case}" "${python}" "${folder}/${file}" "${case}")
  # unittest says "OK (skipped=1)" for a skipped case and exits 0.
  set_tests_properties("${prefix}${case}" PROPERTIES ENVIRONMENT "${environment}" TIMEOUT "${timeout}"
    SKIP_REGULAR_EXPRESSION "OK \\(skipped=")
endforeach()
