# Reflection code generation: the header tool (Programs/HeaderTool) turns each reflected header of
# a target into Name.generated.h and Name.gen.cpp under the build tree.
#
# quorvin_reflect(<target>) scans, for a module, its Public/ and Private/ trees, and for any other
# target (tests) the headers of its source folder, picking the headers that declare UCLASS,
# USTRUCT, UENUM or UINTERFACE. Each such header gets its own rule that re-runs the tool when the
# header (or the tool) changes; the generated folder goes on the target's include path and the
# generated sources into the target. A header that gains its first reflected type needs a CMake
# re-run (it fails to compile until then: its Name.generated.h does not exist).

find_package(Python3 REQUIRED COMPONENTS Interpreter)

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
function(quorvin_reflect_headers TARGET)
  set(_headers ${ARGN})
  set(_out_dir ${CMAKE_CURRENT_BINARY_DIR}/${TARGET}.gen)
  file(MAKE_DIRECTORY ${_out_dir})
  set(_stems)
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
    set(_gen_h ${_out_dir}/${_stem}.generated.h)
    set(_gen_cpp ${_out_dir}/${_stem}.gen.cpp)
    file(RELATIVE_PATH _shown ${QV_ROOT} ${_header})
    add_custom_command(
      OUTPUT ${_gen_h} ${_gen_cpp}
      COMMAND Python3::Interpreter ${QV_HEADER_TOOL} --output-dir ${_out_dir} ${_header}
      DEPENDS ${_header} ${QV_HEADER_TOOL_SOURCES}
      COMMENT "Reflecting ${_shown}"
      VERBATIM)
    target_sources(${TARGET} PRIVATE ${_gen_h} ${_gen_cpp})
  endforeach()
  target_include_directories(${TARGET} PUBLIC ${_out_dir})
endfunction()
