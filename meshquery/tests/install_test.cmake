# Builds meshquery (both libraries) on its own, installs it into a fresh prefix, then builds the C
# example (which builds its hierarchy with meshquery_build) against the installed files twice
# (through find_package and through pkg-config) and runs both builds.
# Usage: cmake -DSOURCE_DIR=<meshquery> -DWORK_DIR=<scratch folder> -DGENERATOR=<generator>
#              -DC_COMPILER=<cc> -DPKG_CONFIG=<pkg-config> -P install_test.cmake
foreach(variable SOURCE_DIR WORK_DIR GENERATOR C_COMPILER PKG_CONFIG)
  if(NOT ${variable})
    message(FATAL_ERROR "install_test: ${variable} is not set")
  endif()
endforeach()

function(run description)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "install_test: ${description} failed (${status}):\n${output}")
  endif()
  set(run_output "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

run("configuring meshquery on its own"
  ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_INSTALL_PREFIX=/nowhere -DCMAKE_INSTALL_LIBDIR=lib)
run("building meshquery" ${CMAKE_COMMAND} --build ${WORK_DIR}/build)
# The prefix given at install time wins over the configured one, also in the pkg-config file.
run("installing meshquery" ${CMAKE_COMMAND} --install ${WORK_DIR}/build --prefix ${prefix})

file(READ ${SOURCE_DIR}/CMakeLists.txt lists)
string(REGEX MATCH "set\\(MESHQUERY_VERSION ([0-9]+)\\.([0-9]+)\\.([0-9]+)\\)" found "${lists}")
set(version ${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${CMAKE_MATCH_3})
set(major ${CMAKE_MATCH_1})
foreach(file
    include/meshquery/meshquery.h include/meshquery/version.h include/meshquery/build.h
    lib/libmeshquery.so lib/libmeshquery.so.${major} lib/libmeshquery.so.${version}
    lib/libmeshquery_build.so lib/libmeshquery_build.so.${major} lib/libmeshquery_build.so.${version}
    lib/cmake/meshquery/meshqueryConfig.cmake lib/cmake/meshquery/meshqueryConfigVersion.cmake
    lib/cmake/meshquery/meshqueryTargets.cmake lib/pkgconfig/meshquery.pc lib/pkgconfig/meshquery_build.pc)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "install_test: ${file} is not installed")
  endif()
endforeach()
foreach(link libmeshquery.so libmeshquery.so.${major} libmeshquery_build.so libmeshquery_build.so.${major})
  if(NOT IS_SYMLINK ${prefix}/lib/${link})
    message(FATAL_ERROR "install_test: lib/${link} is not a link")
  endif()
endforeach()
file(READ ${prefix}/include/meshquery/version.h version_header)
if(NOT version_header MATCHES "#define MESHQUERY_VERSION_STRING \"${version}\"")
  message(FATAL_ERROR "install_test: version.h does not say ${version}:\n${version_header}")
endif()

# What the example must print: the version, then each point's nearest triangle and distance.
set(expected "meshquery ${version}
(0.2, 0.2, -2): triangle 0 at distance 2.000000
(1, 1, 1): triangle 3 at distance 1.154701
(-1, 0.25, 0.25): triangle 2 at distance 1.000000
")
function(check_example program how)
  run("running the example built with ${how}" ${program})
  if(NOT run_output STREQUAL expected)
    message(FATAL_ERROR "install_test: the example built with ${how} printed\n${run_output}\nnot\n${expected}")
  endif()
endfunction()

# find_package(meshquery) through CMAKE_PREFIX_PATH.
run("configuring the example"
  ${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/c -B ${WORK_DIR}/example -G ${GENERATOR}
  -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_PREFIX_PATH=${prefix})
run("building the example" ${CMAKE_COMMAND} --build ${WORK_DIR}/example)
check_example(${WORK_DIR}/example/meshquery_example "find_package")

# pkg-config --cflags --libs meshquery meshquery_build, with the installed library's folder as the run path.
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
run("pkg-config" ${PKG_CONFIG} --cflags --libs meshquery meshquery_build)
separate_arguments(flags UNIX_COMMAND "${run_output}")
run("pkg-config --variable=libdir" ${PKG_CONFIG} --variable=libdir meshquery)
string(STRIP "${run_output}" libdir)
run("compiling the example with pkg-config's flags"
  ${C_COMPILER} ${SOURCE_DIR}/examples/c/main.c ${flags} -Wl,-rpath,${libdir} -o ${WORK_DIR}/example_pc)
check_example(${WORK_DIR}/example_pc "pkg-config")
message(STATUS "meshquery ${version} installs, and the C example builds and runs with find_package and pkg-config")
