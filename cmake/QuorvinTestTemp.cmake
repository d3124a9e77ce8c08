# The tests' temporary folder, given to every test as TMPDIR and TEST_TMPDIR (quorvin_test_temp in
# QuorvinBuild.cmake); two steps of a CTest fixture around all the tests:
#   cmake -DFOLDER=<folder> -DMODE=prepare -P QuorvinTestTemp.cmake   empties it before the first test
#   cmake -DFOLDER=<folder> -DMODE=check -P QuorvinTestTemp.cmake     after the last one fails naming
#                                                                     what the tests left, and removes it
# A test removes what it writes, whether it passes or fails; the check finds one that does not.

foreach(_required FOLDER MODE)
  if(NOT DEFINED ${_required} OR "${${_required}}" STREQUAL "")
    message(FATAL_ERROR "QuorvinTestTemp: ${_required} is not set")
  endif()
endforeach()

if(MODE STREQUAL "prepare")
  file(REMOVE_RECURSE "${FOLDER}")
  file(MAKE_DIRECTORY "${FOLDER}")
elseif(MODE STREQUAL "check")
  file(GLOB _left LIST_DIRECTORIES true RELATIVE "${FOLDER}" "${FOLDER}/*")
  file(REMOVE_RECURSE "${FOLDER}")
  if(_left)
    list(LENGTH _left _count)
    list(JOIN _left "\n  " _names)
    message(FATAL_ERROR "QuorvinTestTemp: the tests left ${_count} entries in their temporary folder ${FOLDER}:\n  ${_names}")
  endif()
else()
  message(FATAL_ERROR "QuorvinTestTemp: MODE is prepare or check, not '${MODE}'")
endif()
