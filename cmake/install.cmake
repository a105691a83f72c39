# Installation: cmake --install build --prefix P puts the programs, the
# graphics files, the manual pages, the desktop entries, icons and AppStream
# record, and the licences under P. The Debian
# package (debian/rules) moves the programs to games/ and their files to
# share/games/dosprogs.
#
# The calculators and vortell go straight into the program directory: they
# write their result files in the directory they are started from.
# stackdemo's graphics platform reads EGAVGA.BGI and LITT.CHR from its current
# directory, so its binary lives in a private directory and the installed
# stackdemo command is a wrapper that runs it from the directory holding them.
include(GNUInstallDirs)

set(DOSPROGS_INSTALL_BINDIR "${CMAKE_INSTALL_BINDIR}" CACHE STRING "The programs, under the prefix")
set(DOSPROGS_INSTALL_LIBDIR "${CMAKE_INSTALL_LIBEXECDIR}/${PROJECT_NAME}" CACHE STRING
    "stackdemo's real binary, under the prefix")
set(DOSPROGS_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/${PROJECT_NAME}" CACHE STRING
    "stackdemo's driver and font, under the prefix")
option(DOSPROGS_INSTALL_LICENSES "Install LICENSE and LICENSE.Hershey in the documentation directory" ON)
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
    install(TARGETS ${program} RUNTIME DESTINATION ${DOSPROGS_INSTALL_BINDIR})
    dosprogs_install_manual(${program})
  endif()
endforeach()

if(TARGET stackdemo)
  install(TARGETS stackdemo RUNTIME DESTINATION ${DOSPROGS_INSTALL_LIBDIR})
  # Generated into bin/ at build time by the graphics platform.
  install(FILES ${DOSPROGS_BIN_DIR}/EGAVGA.BGI ${DOSPROGS_BIN_DIR}/LITT.CHR
          DESTINATION ${DOSPROGS_INSTALL_DATADIR})

  # The wrapper finds both directories relative to itself, so the installed
  # tree works under any prefix and inside the package alike.
  foreach(dir DOSPROGS_INSTALL_LIBDIR DOSPROGS_INSTALL_DATADIR DOSPROGS_INSTALL_BINDIR)
    if(IS_ABSOLUTE "${${dir}}")
      message(FATAL_ERROR "stackdemo's wrapper needs a relative ${dir}, not ${${dir}}")
    endif()
  endforeach()
  file(RELATIVE_PATH STACKDEMO_BIN_TO_LIB /${DOSPROGS_INSTALL_BINDIR} /${DOSPROGS_INSTALL_LIBDIR})
  file(RELATIVE_PATH STACKDEMO_BIN_TO_DATA /${DOSPROGS_INSTALL_BINDIR} /${DOSPROGS_INSTALL_DATADIR})
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/wrapper/stackdemo @ONLY CONTENT [[
#!/bin/sh
# stackdemo's graphics platform reads EGAVGA.BGI and LITT.CHR from the current
# directory: run the program from the directory where they are installed.
here=$(dirname -- "$(readlink -f -- "$0")") || exit 1
cd -- "$here/@STACKDEMO_BIN_TO_DATA@" || exit 1
exec "$here/@STACKDEMO_BIN_TO_LIB@/stackdemo" "$@"
]])
  install(PROGRAMS ${CMAKE_BINARY_DIR}/wrapper/stackdemo DESTINATION ${DOSPROGS_INSTALL_BINDIR})
  dosprogs_install_manual(stackdemo)
endif()

# On the desktop: a menu entry per program, its icons in the hicolor theme and
# the package's AppStream record. An entry starts its program by its full path
# (a desktop session's PATH may lack /usr/games), written when installing, under
# the prefix given then.
if(TARGET icons)
  foreach(program talumo kevrid vortell stackdemo)
    if(NOT TARGET ${program})
      continue()
    endif()
    set(staged ${CMAKE_BINARY_DIR}/desktop/entries/${program}.desktop)
    install(CODE "
      file(READ [[${PROJECT_SOURCE_DIR}/desktop/${program}.desktop]] entry)
      string(REPLACE \"\nExec=${program} \"
             \"\nExec=\${CMAKE_INSTALL_PREFIX}/${DOSPROGS_INSTALL_BINDIR}/${program} \" entry \"\${entry}\")
      file(WRITE [[${staged}]] \"\${entry}\")
      file(INSTALL [[${staged}]] DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")")
  endforeach()
  install(DIRECTORY ${DOSPROGS_ICON_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
  install(FILES desktop/org.example.dosprogs.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

if(DOSPROGS_INSTALL_LICENSES)
  install(FILES LICENSE LICENSE.Hershey DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
