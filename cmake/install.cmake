# Installation and the Debian package (CPack).
#
#   cmake --install build --prefix /usr/local
#   (cd build && cpack)          # build/pigmento_<version>_<arch>.deb
#
# Installs `pigmento`, the `Pigmento` command beside it (the name that saved
# settings files call, so that `sh TINTS.BAT` works), the manual page (for
# both names), the bash completion, the copyright file, the changelog and
# the guides of docs/, and PIGMENTO.COM when the DOS build made it.

if(NOT TARGET pigmento)
  return()
endif()

# The build's binary keeps its debug information (17 MB); what is installed
# is stripped (0.8 MB), as `cmake --install --strip` would do.
option(PIGMENTO_INSTALL_STRIP "Strip pigmento when installing" ON)
if(PIGMENTO_INSTALL_STRIP)
  install(CODE "set(CMAKE_INSTALL_DO_STRIP 1)" COMPONENT pigmento)
endif()
install(TARGETS pigmento RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT pigmento)

# `Pigmento`: a relative symbolic link to `pigmento`, also made in the build
# folder so that a settings file runs there too.
file(CREATE_LINK pigmento ${PROJECT_BINARY_DIR}/Pigmento SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/Pigmento DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT pigmento)

# The manual page, compressed as Debian keeps them.
set(PIGMENTO_MAN_SOURCE ${PROJECT_SOURCE_DIR}/man/pigmento.1)
find_program(GZIP_PROGRAM gzip)
if(EXISTS ${PIGMENTO_MAN_SOURCE})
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
  # `man Pigmento`: the same page, by a link as Debian makes them.
  get_filename_component(man_name ${PIGMENTO_MAN_PAGE} NAME)
  string(REPLACE "pigmento" "Pigmento" link_name ${man_name})
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man)
  file(CREATE_LINK ${man_name} ${PROJECT_BINARY_DIR}/man/${link_name} SYMBOLIC)
  install(FILES ${PROJECT_BINARY_DIR}/man/${link_name} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT pigmento)
endif()

# Bash completion of the host options and the parameters, loaded by
# bash-completion for either name.
set(PIGMENTO_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${PROJECT_SOURCE_DIR}/completion/pigmento.bash DESTINATION ${PIGMENTO_COMPLETION_DIR}
        RENAME pigmento COMPONENT pigmento)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/completion)
file(CREATE_LINK pigmento ${PROJECT_BINARY_DIR}/completion/Pigmento SYMBOLIC)
install(FILES ${PROJECT_BINARY_DIR}/completion/Pigmento DESTINATION ${PIGMENTO_COMPLETION_DIR}
        COMPONENT pigmento)

# The copyright file (the MIT licence of LICENSE, in Debian's machine-readable
# form) and the changelog, where Debian keeps them (a native
# package: changelog.gz).
set(PIGMENTO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/pigmento)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${PIGMENTO_DOC_DIR} COMPONENT pigmento)
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^pigmento \\(${PROJECT_VERSION}\\)")
  message(WARNING "packaging/changelog does not begin with version ${PROJECT_VERSION}: ${changelog_top}")
endif()
if(GZIP_PROGRAM)
  set(PIGMENTO_CHANGELOG ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
  add_custom_command(OUTPUT ${PIGMENTO_CHANGELOG}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/packaging
    COMMAND ${GZIP_PROGRAM} -n -9 -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${PIGMENTO_CHANGELOG}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
    COMMENT "Compressing the changelog")
  add_custom_target(pigmento_changelog ALL DEPENDS ${PIGMENTO_CHANGELOG})
  install(FILES ${PIGMENTO_CHANGELOG} DESTINATION ${PIGMENTO_DOC_DIR} COMPONENT pigmento)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/changelog DESTINATION ${PIGMENTO_DOC_DIR} COMPONENT pigmento)
endif()

# The guides that --help and the manual page name (docs/*.md), beside the
# copyright file, with the pictures they and the README show (docs/*.png,
# docs/images/ as images/, where web.md looks), and the README, whose
# links to docs/ and LICENSE are made to point beside it (a link to
# another file of the source tree becomes its text and the path).
file(GLOB PIGMENTO_GUIDES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.md)
file(GLOB PIGMENTO_PICTURES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/*.png)
install(FILES ${PIGMENTO_GUIDES} ${PIGMENTO_PICTURES} DESTINATION ${PIGMENTO_DOC_DIR} COMPONENT pigmento)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/images DESTINATION ${PIGMENTO_DOC_DIR} COMPONENT pigmento)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
string(REGEX MATCHALL "\\[[^]]*\\]\\([^)#][^)]*\\)" readme_links "${readme}")
foreach(link IN LISTS readme_links)
  string(REGEX REPLACE "^\\[([^]]*)\\]\\(([^)]*)\\)$" "\\1" text "${link}")
  string(REGEX REPLACE "^\\[([^]]*)\\]\\(([^)]*)\\)$" "\\2" target "${link}")
  if(target MATCHES "^https?:")
    continue()
  elseif(target MATCHES "^docs/")
    string(REGEX REPLACE "^docs/" "" target "${target}")
    set(installed "[${text}](${target})")
  elseif(target STREQUAL "LICENSE")
    set(installed "[${text}](copyright)")
  else()
    set(installed "${text} (in the source tree)")
  endif()
  string(REPLACE "${link}" "${installed}" readme "${readme}")
endforeach()
file(WRITE ${PROJECT_BINARY_DIR}/packaging/README.md "${readme}")
install(FILES ${PROJECT_BINARY_DIR}/packaging/README.md DESTINATION ${PIGMENTO_DOC_DIR} COMPONENT pigmento)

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
# CPack indents the lines after the first itself.
set(CPACK_PACKAGE_DESCRIPTION
  "Pigmento sets the text console's colours of a VGA PC: the attribute the shell\nwrites with, the 16 palette registers, the border and the blink switch. On\nLinux it runs the DOS program on an emulated PC kept between runs, whose\nconsole is your terminal: the terminal's colours follow what you chose.")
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
