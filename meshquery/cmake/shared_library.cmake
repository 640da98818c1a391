# meshquery_shared_library(<target> EXPORT_NAME <name> EXPORTS <version script>)
#
# What meshquery's shared libraries have in common: the version and soname, hidden symbols with a
# version script that exports exactly the C interface, the arithmetic exactly as written (no fused
# multiply-add, no reassociation, no target-specific instruction sets; -fno-math-errno only drops
# the errno bookkeeping around sqrt), and, inside Tarvix Studio, a copy under the plain file name
# in the Binaries folder of the build tree's staged plug-in, where the Python layer looks for it.
function(meshquery_shared_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXPORT_NAME;EXPORTS" "")
  target_link_libraries(${target} PRIVATE Threads::Threads)
  set_target_properties(${target} PROPERTIES
    VERSION ${MESHQUERY_VERSION}
    SOVERSION ${MESHQUERY_VERSION_MAJOR}
    EXPORT_NAME ${arg_EXPORT_NAME}
    POSITION_INDEPENDENT_CODE ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
  )
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -ffp-contract=off -fno-math-errno -Wall -Wextra -Wpedantic)
    target_link_options(${target} PRIVATE -Wl,--version-script=${arg_EXPORTS} -Wl,--no-undefined)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${arg_EXPORTS})
  endif()
  if(TARVIX_PLUGIN_BINARIES)
    set(plain_name ${CMAKE_SHARED_LIBRARY_PREFIX}${target}${CMAKE_SHARED_LIBRARY_SUFFIX})
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory ${TARVIX_PLUGIN_BINARIES}
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${TARVIX_PLUGIN_BINARIES}/${plain_name}
      COMMENT "Copying ${target} into ${TARVIX_PLUGIN_BINARIES}"
    )
  endif()
endfunction()
