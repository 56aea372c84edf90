# What `cmake --install` gives: the shared libraries in lib/ (the platform with the module of its
# general fuse and its body builder, the host's free volume meshers and the module of their
# tetrahedral mesher, the library and the module of its integer program solver), every header of
# the platform's Interfaces and the library's ProtectedInterfaces flattened into include/vyrqel, the
# resources in share/vyrqel/resources, and a package for find_package(VyrQel) with the targets
# VyrQel::VyrQel and VyrQel::BodyBuilder.
#
# The libraries find the resources at <libdir>/../share/vyrqel/resources, so the library folder is
# lib/ and never a multiarch one.

include(CMakePackageConfigHelpers)

set(VYR_INSTALL_LIBDIR lib)
set(VYR_INSTALL_INCLUDEDIR include/vyrqel)
set(VYR_INSTALL_RESOURCEDIR share/vyrqel/resources)
set(VYR_INSTALL_CMAKEDIR lib/cmake/VyrQel)

set(vyr_install_rpath "$ORIGIN")
# nglib lies in a folder of its own, outside the loader's search path.
if(NGLIB_LIBRARY)
  get_filename_component(vyr_nglib_dir ${NGLIB_LIBRARY} DIRECTORY)
  list(APPEND vyr_install_rpath ${vyr_nglib_dir})
endif()
set(vyr_installed_libraries VyrPlatform VyrSolidGlue VyrBodyBuilder VyrQelAlgorithmsServant VyrQelIntproCoin
  VyrFreeVolume VyrFreeVolumeTetrahedra)
set_target_properties(${vyr_installed_libraries} PROPERTIES INSTALL_RPATH "${vyr_install_rpath}")
install(TARGETS ${vyr_installed_libraries} LIBRARY DESTINATION ${VYR_INSTALL_LIBDIR})
if(TARGET vyrqel)
  set_target_properties(vyrqel PROPERTIES INSTALL_RPATH "$ORIGIN/../${VYR_INSTALL_LIBDIR}")
  install(TARGETS vyrqel RUNTIME DESTINATION bin)
endif()
install(DIRECTORY ${VYR_RESOURCES_SOURCE}/ DESTINATION ${VYR_INSTALL_RESOURCEDIR})

# Headers are included by their plain file name, so two of one name would be ambiguous anyway.
file(GLOB_RECURSE vyr_all_headers CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/platform/*.h ${CMAKE_SOURCE_DIR}/library/*.h)
set(vyr_public_headers)
set(vyr_header_names)
foreach(header IN LISTS vyr_all_headers)
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${header})
  if(relative MATCHES "^(platform|library)/[^/]+/(Interfaces|ProtectedInterfaces)/")
    get_filename_component(name ${header} NAME)
    if(name IN_LIST vyr_header_names)
      message(FATAL_ERROR "two public headers are named ${name}; one is ${relative}")
    endif()
    list(APPEND vyr_header_names ${name})
    list(APPEND vyr_public_headers ${header})
  endif()
endforeach()
install(FILES ${vyr_public_headers} DESTINATION ${VYR_INSTALL_INCLUDEDIR})

# A package that an installed header includes must be found by the consumer too.
set(VYR_CONFIG_DEPENDENCIES)
foreach(header IN LISTS vyr_public_headers)
  file(STRINGS ${header} eigen_includes REGEX "^[ \t]*#[ \t]*include[ \t]*<Eigen/")
  if(eigen_includes)
    set(VYR_CONFIG_DEPENDENCIES "find_dependency(Eigen3 3.3 NO_MODULE)\nlist(APPEND _vyr_interface_libs Eigen3::Eigen)")
    break()
  endif()
endforeach()

# A consumer of a sanitized build must link the sanitizer runtimes first.
set(VYR_CONFIG_LINK_OPTIONS)
set(VYR_CONFIG_DEFINITIONS)
if(VYR_SANITIZE)
  set(VYR_CONFIG_LINK_OPTIONS -fsanitize=address,undefined)
  set(VYR_CONFIG_DEFINITIONS VYR_SANITIZE=1)
endif()

configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/VyrQelConfig.cmake.in
  ${CMAKE_BINARY_DIR}/cmake/VyrQelConfig.cmake
  INSTALL_DESTINATION ${VYR_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/cmake/VyrQelConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/cmake/VyrQelConfig.cmake ${CMAKE_BINARY_DIR}/cmake/VyrQelConfigVersion.cmake
  DESTINATION ${VYR_INSTALL_CMAKEDIR})
