# Runs a built program with --help and --version where no display can be reached: each must
# answer on standard output and end with 0 (a program that made a window first would fail).
#   cmake -DPROGRAM=<file> -DNAME=<binview|mivo> -DVERSION=<x.y> -P check_command_line.cmake
set(ENV{DISPLAY} "")
set(ENV{WAYLAND_DISPLAY} "")
set(ENV{QT_QPA_PLATFORM} "xcb")
foreach(case "--help;--version;-v" "--version;${NAME} ${VERSION}" "-h;--help")
  list(GET case 0 option)
  list(SUBLIST case 1 -1 expected)
  execute_process(COMMAND ${PROGRAM} ${option} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err
                  TIMEOUT 20)
  if(NOT rc STREQUAL "0")
    message(FATAL_ERROR "${NAME} ${option}: exit ${rc}\n${out}${err}")
  endif()
  foreach(text ${expected})
    string(FIND "${out}" "${text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${NAME} ${option}: \"${text}\" missing from its output:\n${out}")
    endif()
  endforeach()
  message(STATUS "${NAME} ${option}:\n${out}")
endforeach()
