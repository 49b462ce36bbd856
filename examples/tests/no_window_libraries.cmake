# cmake -DPROGRAM=path -P no_window_libraries.cmake: fails when the program needs SDL2 or a GL
# library at run time, or when its list of needed libraries cannot be read.
execute_process(COMMAND readelf -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${dynamic}")
if(NOT status EQUAL 0 OR NOT needed MATCHES "libc\\.so")
  message(FATAL_ERROR "cannot read the libraries ${PROGRAM} needs")
endif()
if(needed MATCHES "SDL|libGL|libOpenGL|libGLX|libEGL")
  message(FATAL_ERROR "${PROGRAM} needs window libraries: ${needed}")
endif()
message(STATUS "${PROGRAM} needs: ${needed}")
