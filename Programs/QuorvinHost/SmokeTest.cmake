# Runs the host once and checks that its output holds the expected lines in order and no sanitizer
# report. Each line is found with a plain search from where the previous one was found: one regular
# expression spanning the whole output took ctest minutes of backtracking, during which it noticed
# no other test ending.
#   cmake -DHOST=<exe> -P SmokeTest.cmake
execute_process(COMMAND ${HOST} --frames 2 --plain --offscreen --max-fps 30 --vsync 1
                        --exec t.MaxFPS
                OUTPUT_VARIABLE _out ERROR_VARIABLE _out RESULT_VARIABLE _status)
message("${_out}")
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "the host exited with ${_status}")
endif()
foreach(_bad "ERROR: AddressSanitizer" "runtime error" "LeakSanitizer")
  string(FIND "${_out}" "${_bad}" _at)
  if(_at GREATER -1)
    message(FATAL_ERROR "the output holds a sanitizer report (${_bad})")
  endif()
endforeach()
string(REGEX MATCH "Shader directory /Quorvin -> [^\n]*Plugins/Quorvin/Shaders/Private\n" _shader "${_out}")
if(NOT _shader)
  message(FATAL_ERROR "the shader directory was not mapped to the plugin's Shaders/Private")
endif()
string(FIND "${_out}" "${_shader}" _from)
set(_rest "${_out}")
foreach(_expected "Default themes table: " " themes." "t.MaxFPS = \"30\""
                  "frame rate cap 30, 0 uncapped; VSync on" "Quorvin host: engine layer down.")
  string(SUBSTRING "${_rest}" ${_from} -1 _rest)
  string(FIND "${_rest}" "${_expected}" _from)
  if(_from EQUAL -1)
    message(FATAL_ERROR "expected, in order: \"${_expected}\"")
  endif()
endforeach()
string(REGEX MATCH "Default themes table: ([0-9]+) themes\\." _themes "${_out}")
if(NOT CMAKE_MATCH_1 OR CMAKE_MATCH_1 EQUAL 0)
  message(FATAL_ERROR "the default themes table is empty")
endif()
