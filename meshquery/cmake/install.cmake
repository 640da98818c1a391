# Installation of meshquery: the headers, the query library and the builder library with their soname
# links, a CMake package (find_package(meshquery) gives meshquery::meshquery and meshquery::build) and
# a pkg-config file for each library (meshquery, meshquery_build).
include(CMakePackageConfigHelpers)

set(MESHQUERY_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/meshquery)
set(MESHQUERY_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

install(TARGETS meshquery meshquery_build EXPORT meshqueryTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
)
install(FILES
  ${CMAKE_CURRENT_SOURCE_DIR}/include/meshquery/meshquery.h
  ${MESHQUERY_GENERATED_INCLUDE}/meshquery/version.h
  ${CMAKE_CURRENT_SOURCE_DIR}/builder/include/meshquery/build.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/meshquery
)

install(EXPORT meshqueryTargets NAMESPACE meshquery:: DESTINATION ${MESHQUERY_CMAKE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/meshqueryConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/meshqueryConfig.cmake
  INSTALL_DESTINATION ${MESHQUERY_CMAKE_DIR}
)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/meshqueryConfigVersion.cmake
  VERSION ${MESHQUERY_VERSION}
  COMPATIBILITY SameMajorVersion
)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/meshqueryConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/meshqueryConfigVersion.cmake
  DESTINATION ${MESHQUERY_CMAKE_DIR}
)

# The pkg-config file finds the prefix from its own folder, so the installed tree may be moved
# and `cmake --install --prefix` may choose another prefix than the configured one.
file(RELATIVE_PATH MESHQUERY_PC_TO_PREFIX /prefix/${MESHQUERY_PKGCONFIG_DIR} /prefix)
string(REGEX REPLACE "/$" "" MESHQUERY_PC_TO_PREFIX "${MESHQUERY_PC_TO_PREFIX}")
foreach(package meshquery meshquery_build)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${package}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${package}.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${package}.pc DESTINATION ${MESHQUERY_PKGCONFIG_DIR})
endforeach()
