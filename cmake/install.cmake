# What `cmake --install` puts under the prefix: the shared library (versioned, with its
# SONAME link and the development link), managercenter.h, a pkg-config file and a CMake
# package (find_package(managercenter CONFIG), target managercenter::managercenter).
# The static library, the tests, the benchmarks and the examples stay in the build tree.
include(CMakePackageConfigHelpers)

install(TARGETS managercenter EXPORT managercenterTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

set(MC_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/managercenter)
install(EXPORT managercenterTargets NAMESPACE managercenter:: DESTINATION ${MC_PACKAGE_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/managercenterConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/managercenterConfig.cmake INSTALL_DESTINATION ${MC_PACKAGE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/managercenterConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/managercenterConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/managercenterConfigVersion.cmake
        DESTINATION ${MC_PACKAGE_DIR})

# The pkg-config file finds the prefix from where it lies, so the prefix may be chosen
# at install time (`cmake --install build --prefix DIR`) or the tree moved afterwards.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(MC_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH MC_PC_UP "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
  string(REGEX REPLACE "/$" "" MC_PC_UP "${MC_PC_UP}")
  set(MC_PC_PREFIX "\${pcfiledir}/${MC_PC_UP}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(MC_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(MC_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/managercenter.pc.in ${CMAKE_CURRENT_BINARY_DIR}/managercenter.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/managercenter.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
