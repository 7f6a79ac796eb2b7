# SPDX-License-Identifier: MIT
# Runs the icon tool into WORK and fails unless every PNG file it makes is byte for byte the one
# committed under SOURCE: a change to the picture's arithmetic or to the encoder shows up here.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/icons")
execute_process(COMMAND "${TOOL}" "${WORK}/icons" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "make-icons failed: ${result}")
endif()

set(stale "")
file(GLOB made RELATIVE "${WORK}" "${WORK}/icons/*.png")
list(LENGTH made count)
if(NOT count EQUAL 6)
  message(FATAL_ERROR "make-icons made ${count} PNG files, not 6")
endif()
foreach(file IN LISTS made)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}/${file}"
                          "${SOURCE}/resources/${file}" RESULT_VARIABLE different)
  if(NOT different EQUAL 0)
    list(APPEND stale "resources/${file}")
  endif()
endforeach()
if(stale)
  message(FATAL_ERROR "Out of date: ${stale}. Run make-icons resources/icons and commit the "
                      "result.")
endif()
