# Installation and the Debian package.
#
#   cmake --install build --prefix P    the programs, graphics files and manual pages
#   (cd build && cpack -G DEB)          build/dosprogs_<version>_<arch>.deb
#
# The calculators and vortell go straight into bin/: they write their result
# files in the directory they are started from. stackdemo's graphics platform
# reads EGAVGA.BGI and LITT.CHR from its current directory, so its binary lives
# in a private directory and bin/stackdemo is a wrapper that runs it from the
# directory holding those two files.
include(GNUInstallDirs)

set(DOSPROGS_LIB_DIR "lib/${PROJECT_NAME}")           # stackdemo's real binary
set(DOSPROGS_DATA_DIR "${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME}")  # its driver and font
set(DOSPROGS_MAN_DIR "${CMAKE_INSTALL_MANDIR}/man6")

# Manual pages go in gzip-compressed, as Debian ships them.
find_program(DOSPROGS_GZIP gzip REQUIRED)
function(dosprogs_install_manual program)
  set(page ${CMAKE_CURRENT_SOURCE_DIR}/man/${program}.6)
  set(packed ${CMAKE_BINARY_DIR}/man/${program}.6.gz)
  if(NOT EXISTS ${page})
    return()
  endif()
  add_custom_command(
    OUTPUT ${packed}
    COMMAND ${CMAKE_COMMAND} -E copy ${page} ${CMAKE_BINARY_DIR}/man/${program}.6
    COMMAND ${DOSPROGS_GZIP} -9 -n -f ${CMAKE_BINARY_DIR}/man/${program}.6
    DEPENDS ${page}
    COMMENT "Compressing manual page ${program}.6"
    VERBATIM)
  add_custom_target(${program}_manual ALL DEPENDS ${packed})
  install(FILES ${packed} DESTINATION ${DOSPROGS_MAN_DIR})
endfunction()

foreach(program talumo kevrid vortell)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    dosprogs_install_manual(${program})
  endif()
endforeach()

if(TARGET stackdemo)
  install(TARGETS stackdemo RUNTIME DESTINATION ${DOSPROGS_LIB_DIR})
  # Generated into bin/ at build time by the graphics platform.
  install(FILES ${DOSPROGS_BIN_DIR}/EGAVGA.BGI ${DOSPROGS_BIN_DIR}/LITT.CHR
          DESTINATION ${DOSPROGS_DATA_DIR})

  # The wrapper finds both directories relative to itself, so the installed
  # tree works under any prefix and inside the package alike.
  foreach(dir DOSPROGS_LIB_DIR DOSPROGS_DATA_DIR CMAKE_INSTALL_BINDIR)
    if(IS_ABSOLUTE "${${dir}}")
      message(FATAL_ERROR "stackdemo's wrapper needs a relative ${dir}, not ${${dir}}")
    endif()
  endforeach()
  file(RELATIVE_PATH STACKDEMO_BIN_TO_LIB /${CMAKE_INSTALL_BINDIR} /${DOSPROGS_LIB_DIR})
  file(RELATIVE_PATH STACKDEMO_BIN_TO_DATA /${CMAKE_INSTALL_BINDIR} /${DOSPROGS_DATA_DIR})
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/wrapper/stackdemo @ONLY CONTENT [[
#!/bin/sh
# stackdemo's graphics platform reads EGAVGA.BGI and LITT.CHR from the current
# directory: run the program from the directory where they are installed.
here=$(dirname -- "$(readlink -f -- "$0")") || exit 1
cd -- "$here/@STACKDEMO_BIN_TO_DATA@" || exit 1
exec "$here/@STACKDEMO_BIN_TO_LIB@/stackdemo" "$@"
]])
  install(PROGRAMS ${CMAKE_BINARY_DIR}/wrapper/stackdemo DESTINATION ${CMAKE_INSTALL_BINDIR})
  dosprogs_install_manual(stackdemo)
endif()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "dosprogs developers")
set(CPACK_PACKAGE_CONTACT "dosprogs developers <dosprogs@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "four small text-screen and graphics demonstration programs")
set(CPACK_PACKAGE_DESCRIPTION [[
Four small interactive programs, each one dialogue from start to end:
talumo computes a power exactly and kevrid a factorial, showing their
progress and writing the result to a text file; vortell shows a password
beside its one-way code; stackdemo is a stack of coloured windows driven
by the mouse in a 640x480 window, with a heap report at the end.
The console programs need a terminal of at least 80 columns and 25 rows;
their dialogues are in Polish without diacritics.]])
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Man pages are written in roff for man-db, the reader Debian ships.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "man-db")
# A source package (cpack --config CPackSourceConfig.cmake) leaves out the
# repository and every build directory.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build[^/]*/" "\\.swp$")
include(CPack)
