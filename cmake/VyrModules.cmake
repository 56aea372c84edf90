# Helpers that declare a module as an object library.
#
#   vyr_module(NAME <name> ROOT <dir> [USES <module>...] [LIBS <target>...] [EXCLUDE <folder>...])
#
# Sources are every .cpp under ROOT/src, but for those under ROOT/src/<folder> of EXCLUDE, which
# another target of the same folder builds. Headers are found by their plain file name: every folder
# under ROOT/Interfaces, ROOT/ProtectedInterfaces (public) and ROOT/LocalInterfaces (private) that
# holds a header is put on the include path, so a header folder can split by topic without any
# include changing.

function(vyr_header_dirs out root)
  set(dirs)
  if(EXISTS ${root})
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${root}/*.h)
    foreach(header IN LISTS headers)
      get_filename_component(dir ${header} DIRECTORY)
      list(APPEND dirs ${dir})
    endforeach()
    list(APPEND dirs ${root})
    list(REMOVE_DUPLICATES dirs)
  endif()
  set(${out} ${dirs} PARENT_SCOPE)
endfunction()

function(vyr_module)
  cmake_parse_arguments(M "" "NAME;ROOT" "USES;LIBS;PRIVATE_LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${M_ROOT}/src/*.cpp)
  foreach(folder IN LISTS M_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${M_ROOT}/src/${folder}/")
  endforeach()
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${M_NAME} OBJECT ${sources})
  vyr_header_dirs(public_dirs ${M_ROOT}/Interfaces)
  vyr_header_dirs(protected_dirs ${M_ROOT}/ProtectedInterfaces)
  vyr_header_dirs(local_dirs ${M_ROOT}/LocalInterfaces)
  target_include_directories(${M_NAME} PUBLIC ${public_dirs} ${protected_dirs} PRIVATE ${local_dirs})
  target_link_libraries(${M_NAME} PUBLIC ${M_USES} ${M_LIBS} PRIVATE ${M_PRIVATE_LIBS})
  target_precompile_headers(${M_NAME} REUSE_FROM VyrPch)
  add_dependencies(${M_NAME} VyrResources)
endfunction()

# One test program a module: every .cpp of tests/<dir>, linked with the shared test support. The
# programs share one precompiled header, VyrTestPch, which tests/CMakeLists.txt declares.
function(vyr_test_program name dir)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE VyrTestSupport ${T_LIBS} GTest::gtest_main GTest::gmock)
  target_precompile_headers(${name} REUSE_FROM VyrTestPch)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "VYR_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
