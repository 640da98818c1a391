# Fails unless the library's dynamic symbol table defines exactly mi_cpu_abi and mi_cpu_query.
# Usage: cmake -DNM=<nm> -DLIBRARY=<libmeshquery.so> -P check_exports.cmake
execute_process(
  COMMAND ${NM} -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE status
)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(symbols "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* " "" name "${line}")
  list(APPEND symbols ${name})
endforeach()
list(SORT symbols)
if(NOT symbols STREQUAL "mi_cpu_abi;mi_cpu_query")
  message(FATAL_ERROR "unexpected exports: ${symbols}")
endif()
message(STATUS "exports: ${symbols}")
