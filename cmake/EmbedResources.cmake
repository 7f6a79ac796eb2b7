# SPDX-License-Identifier: MIT
# embed_resources(<target> NAME <resource> FILE <path> [NAME ... FILE ...])
# Generates a source file that holds each file's bytes under its resource name, found at run time
# through toolkit::EmbeddedResources(), and adds it to <target>: an OBJECT library, as nothing
# names the table, which hands itself to the toolkit as the program starts.
function(embed_resources target)
  set(args ${ARGN})
  set(pairs "")
  set(depends "")
  while(args)
    list(POP_FRONT args key_name name key_file file)
    if(NOT key_name STREQUAL "NAME" OR NOT key_file STREQUAL "FILE")
      message(FATAL_ERROR "embed_resources: expected NAME <resource> FILE <path>")
    endif()
    get_filename_component(file "${file}" ABSOLUTE)
    list(APPEND pairs "${name}=${file}")
    list(APPEND depends "${file}")
  endwhile()
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp")
  string(REPLACE ";" "|" joined "${pairs}")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} "-DPAIRS=${joined}" "-DOUTPUT=${output}"
            -P "${PROJECT_SOURCE_DIR}/cmake/GenerateResources.cmake"
    DEPENDS ${depends} "${PROJECT_SOURCE_DIR}/cmake/GenerateResources.cmake"
    COMMENT "Embedding resources of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:toolkit,INTERFACE_INCLUDE_DIRECTORIES>)
endfunction()
