# Reflection code generation: the header tool (Programs/HeaderTool) turns each reflected header of
# a target into Name.generated.h and Name.gen.cpp under the build tree.
#
# quorvin_reflect(<target>) scans, for a module, its Public/ and Private/ trees, and for any other
# target (tests) the headers of its source folder, picking the headers that declare UCLASS,
# USTRUCT, UENUM or UINTERFACE. The tool re-runs when one of them (or the tool) changes; the
# generated folder goes on the target's include path and the
# generated sources into the target. A header that gains its first reflected type needs a CMake
# re-run (it fails to compile until then: its Name.generated.h does not exist).

find_package(Python3 REQUIRED COMPONENTS Interpreter)
# The interpreter found may be a version manager's shim: a shell script that works out which
# Python to start on every call, seconds each on a busy machine. The build runs the interpreter the
# shim resolves to, asked once here.
execute_process(COMMAND ${Python3_EXECUTABLE} -c "import sys; print(sys.executable)"
                OUTPUT_VARIABLE QV_PYTHON OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _qv_py)
if(NOT _qv_py EQUAL 0 OR NOT EXISTS "${QV_PYTHON}")
  set(QV_PYTHON ${Python3_EXECUTABLE})
endif()

set(QV_HEADER_TOOL ${CMAKE_CURRENT_LIST_DIR}/../Programs/HeaderTool/HeaderTool.py)
get_filename_component(QV_HEADER_TOOL ${QV_HEADER_TOOL} ABSOLUTE)
file(GLOB QV_HEADER_TOOL_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_CURRENT_LIST_DIR}/../Programs/HeaderTool/*.py
     ${CMAKE_CURRENT_LIST_DIR}/../Programs/HeaderTool/headertool/*.py)

function(quorvin_reflect TARGET)
  get_target_property(_source_dir ${TARGET} SOURCE_DIR)
  if(EXISTS ${_source_dir}/Public OR EXISTS ${_source_dir}/Private)
    file(GLOB_RECURSE _headers CONFIGURE_DEPENDS ${_source_dir}/Public/*.h ${_source_dir}/Private/*.h)
  else()
    file(GLOB_RECURSE _headers CONFIGURE_DEPENDS ${_source_dir}/*.h)
  endif()
  quorvin_reflect_headers(${TARGET} ${_headers})
endfunction()

# quorvin_reflect_headers(<target> <headers>...): the same for a list of headers, from wherever
# they lie (a benchmark that builds test support sources, say).
# One tool run covers every reflected header of the target: the interpreter starts once per target
# rather than once per header, which on a small machine saves minutes. The tool rewrites only the
# outputs whose text changed, and Ninja skips what depends on an untouched output.
set(QV_REFLECT_BATCH 16 CACHE STRING "Generated reflection sources compiled per object")

function(quorvin_reflect_headers TARGET)
  set(_headers ${ARGN})
  set(_out_dir ${CMAKE_CURRENT_BINARY_DIR}/${TARGET}.gen)
  file(MAKE_DIRECTORY ${_out_dir})
  get_property(_stems TARGET ${TARGET} PROPERTY QV_REFLECTED_STEMS)
  set(_reflected)
  set(_outputs)
  set(_gen_sources)
  foreach(_header IN LISTS _headers)
    file(STRINGS ${_header} _markers REGEX "^[ \t]*(UCLASS|USTRUCT|UENUM|UINTERFACE)[ \t]*\\(")
    if(NOT _markers)
      continue()
    endif()
    get_filename_component(_stem ${_header} NAME_WE)
    if(_stem IN_LIST _stems)
      message(FATAL_ERROR "quorvin_reflect(${TARGET}): two reflected headers are named ${_stem}.h")
    endif()
    list(APPEND _stems ${_stem})
    list(APPEND _reflected ${_header})
    list(APPEND _outputs ${_out_dir}/${_stem}.generated.h ${_out_dir}/${_stem}.gen.cpp)
    list(APPEND _gen_sources ${_stem}.gen.cpp)
  endforeach()
  set_property(TARGET ${TARGET} PROPERTY QV_REFLECTED_STEMS ${_stems})
  target_include_directories(${TARGET} PUBLIC ${_out_dir})
  if(NOT _reflected)
    return()
  endif()
  # A target may reflect several lists (its folder, then support headers from elsewhere): each
  # list is a run of its own; the stem check above keeps their outputs apart.
  get_property(_run TARGET ${TARGET} PROPERTY QV_REFLECT_RUNS)
  if(NOT _run)
    set(_run 0)
  endif()
  math(EXPR _run "${_run} + 1")
  set_property(TARGET ${TARGET} PROPERTY QV_REFLECT_RUNS ${_run})
  list(LENGTH _reflected _count)
  file(RELATIVE_PATH _shown ${QV_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  add_custom_command(
    OUTPUT ${_outputs}
    COMMAND ${QV_PYTHON} ${QV_HEADER_TOOL} --output-dir ${_out_dir} --source-root ${QV_ROOT}
            ${_reflected}
    DEPENDS ${_reflected} ${QV_HEADER_TOOL_SOURCES}
    COMMENT "Reflecting ${_count} headers for ${TARGET} (${_shown})"
    VERBATIM)
  # The generated sources are compiled QV_REFLECT_BATCH to an object: each parses the same engine
  # headers, which costs far more than their own tables, and the tool gives every generated symbol
  # a name of its header's own, so they never clash.
  set_source_files_properties(${_outputs} TARGET_DIRECTORY ${TARGET} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${TARGET} PRIVATE ${_outputs})
  set(_batch_index 0)
  set(_in_batch 0)
  set(_lines)
  list(LENGTH _gen_sources _left)
  foreach(_gen IN LISTS _gen_sources)
    string(APPEND _lines "#include \"${_gen}\"\n")
    math(EXPR _left "${_left} - 1")
    math(EXPR _in_batch "${_in_batch} + 1")
    if(_in_batch EQUAL QV_REFLECT_BATCH OR _left EQUAL 0)
      math(EXPR _batch_index "${_batch_index} + 1")
      set(_batch_cpp ${_out_dir}/Reflected.${_run}.${_batch_index}.cpp)
      file(CONFIGURE OUTPUT ${_batch_cpp}
           CONTENT "// Generated reflection code of ${TARGET}, compiled together.\n${_lines}")
      target_sources(${TARGET} PRIVATE ${_batch_cpp})
      set(_lines)
      set(_in_batch 0)
    endif()
  endforeach()
endfunction()
