# Fails unless the library's dynamic symbol table defines exactly the expected names (by default
# mi_cpu_abi and mi_cpu_query, the query library's).
# Usage: cmake -DNM=<nm> -DLIBRARY=<library> [-DEXPECTED=<sorted;names>] -P check_exports.cmake
if(NOT DEFINED EXPECTED)
  set(EXPECTED "mi_cpu_abi;mi_cpu_query")
endif()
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
if(NOT symbols STREQUAL "${EXPECTED}")
  message(FATAL_ERROR "unexpected exports: ${symbols}")
endif()
message(STATUS "exports: ${symbols}")
