# Installation and the Debian package (CPack).
#
#   cmake --install build --prefix /usr/local
#   (cd build && cpack)          # build/pigmento_<version>_<arch>.deb
#
# Installs `pigmento`, the `Pigmento` command beside it (the name that saved
# settings files call, so that `sh TINTS.BAT` works), the manual page, and
# PIGMENTO.COM when the DOS build made it.

if(NOT TARGET pigmento)
  return()
endif()

install(TARGETS pigmento RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT pigmento)

# `Pigmento`: a relative symbolic link to `pigmento`, also made in the build
# folder so that a settings file runs there too.
file(CREATE_LINK pigmento ${PROJECT_BINARY_DIR}/Pigmento SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/Pigmento DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT pigmento)

# The manual page, compressed as Debian keeps them.
set(PIGMENTO_MAN_SOURCE ${PROJECT_SOURCE_DIR}/man/pigmento.1)
if(EXISTS ${PIGMENTO_MAN_SOURCE})
  find_program(GZIP_PROGRAM gzip)
  if(GZIP_PROGRAM)
    set(PIGMENTO_MAN_PAGE ${PROJECT_BINARY_DIR}/man/pigmento.1.gz)
    add_custom_command(OUTPUT ${PIGMENTO_MAN_PAGE}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND ${GZIP_PROGRAM} -n -9 -c ${PIGMENTO_MAN_SOURCE} > ${PIGMENTO_MAN_PAGE}
      DEPENDS ${PIGMENTO_MAN_SOURCE}
      COMMENT "Compressing the manual page")
    add_custom_target(pigmento_man ALL DEPENDS ${PIGMENTO_MAN_PAGE})
  else()
    set(PIGMENTO_MAN_PAGE ${PIGMENTO_MAN_SOURCE})
  endif()
  install(FILES ${PIGMENTO_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT pigmento)
endif()

# The real DOS program, for copying to a DOS machine or disk image.
if(PIGMENTO_DOS)
  install(FILES ${PROJECT_BINARY_DIR}/PIGMENTO.COM DESTINATION ${CMAKE_INSTALL_DATADIR}/pigmento
          COMPONENT pigmento OPTIONAL)
endif()

# The Debian package.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "pigmento")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console colours for VGA PCs, in your terminal")
set(CPACK_PACKAGE_DESCRIPTION
  "Pigmento sets the text console's colours of a VGA PC: the attribute the shell\n writes with, the 16 palette registers, the border and the blink switch. On\n Linux it runs the DOS program on an emulated PC kept between runs, whose\n console is your terminal: the terminal's colours follow what you chose.")
set(CPACK_PACKAGE_CONTACT "Pigmento developers <dev@pigmento.invalid>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://pigmento.invalid/")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries pigmento opens at first use, which dpkg-shlibdeps cannot see.
string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_DEPENDS "${PIGMENTO_LOADED_PACKAGES}")
# The headless host's screenshots draw with the PC font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-pc")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
include(CPack)
