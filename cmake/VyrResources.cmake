# The resources that the host ships (message catalogs, criteria sets, rule templates). The platform
# and the library look for them beside their own shared object, at <libdir>/../share/vyrqel/resources,
# so the build tree holds them where an installation does: build/<preset>/share/vyrqel/resources.

set(VYR_RESOURCES_SOURCE ${CMAKE_SOURCE_DIR}/platform/resources)
set(VYR_RESOURCES_DIR ${CMAKE_BINARY_DIR}/share/vyrqel/resources)

file(GLOB_RECURSE vyr_resource_files CONFIGURE_DEPENDS ${VYR_RESOURCES_SOURCE}/*)

# The list of files is a dependency too, so that a file removed from the sources leaves the copy.
set(vyr_resource_list ${CMAKE_BINARY_DIR}/CMakeFiles/VyrResources.list)
set(vyr_resource_stamp ${CMAKE_BINARY_DIR}/CMakeFiles/VyrResources.stamp)
list(JOIN vyr_resource_files "\n" vyr_resource_listing)
file(CONFIGURE OUTPUT ${vyr_resource_list} CONTENT "${vyr_resource_listing}\n" @ONLY)

add_custom_command(
  OUTPUT ${vyr_resource_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VYR_RESOURCES_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${VYR_RESOURCES_SOURCE} ${VYR_RESOURCES_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${vyr_resource_stamp}
  DEPENDS ${vyr_resource_files} ${vyr_resource_list}
  COMMENT "Copying the resources to share/vyrqel/resources"
  VERBATIM)
add_custom_target(VyrResources ALL DEPENDS ${vyr_resource_stamp})
