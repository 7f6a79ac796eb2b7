# SPDX-License-Identifier: MIT
# Runs the benchmark BENCH (a command: a cross build's emulator, then the program) with --benchmark_format=json over one cheap benchmark and fails unless
# standard output is one JSON document that holds its median under its row name.
cmake_minimum_required(VERSION 3.25)
execute_process(
  COMMAND ${BENCH} --benchmark_format=json --benchmark_filter=^kernel/ --benchmark_min_time=0.01
          --benchmark_repetitions=2
  OUTPUT_VARIABLE report RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "burning-ship-bench failed: ${result}")
endif()
# CMake's parser stops at the end of the first value; nothing may follow it.
string(STRIP "${report}" report)
string(JSON count ERROR_VARIABLE error LENGTH "${report}" benchmarks)
if(error OR NOT report MATCHES "^{.*}$")
  message(FATAL_ERROR "the report is not one JSON document:\n${report}")
endif()
set(names "")
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
  string(JSON name GET "${report}" benchmarks ${index} name)
  list(APPEND names "${name}")
endforeach()
if(NOT "kernel/865x687_median" IN_LIST names)
  message(FATAL_ERROR "no kernel/865x687_median among: ${names}")
endif()
