# SPDX-License-Identifier: GPL-3.0-or-later
# Installing Korvel, and its two Debian packages:
#   cmake --install build [--prefix P]     (default prefix /usr/local)
#   cd build && cpack -G DEB               (korvel-cli_*.deb and korvel_*.deb)
# Two parts, each a package: `cli` (korvel-cli, its manual page and shell
# completions; no Qt) and `desktop` (the program with windows, its desktop
# entry, icon, MIME package and AppStream metainfo; it depends on korvel-cli).
# The desktop entry, icon, MIME package and metainfo share one id.
include(GNUInstallDirs)

set(KORVEL_APP_ID org.korvel.Korvel)
set(KORVEL_DATA ${PROJECT_SOURCE_DIR}/data)
set(KORVEL_DATA_OUT ${PROJECT_BINARY_DIR}/data)

install(TARGETS korvel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT cli)
if(TARGET korvel)
  install(TARGETS korvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT desktop)
  install(FILES ${KORVEL_DATA}/${KORVEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
          COMPONENT desktop)
  install(FILES ${KORVEL_DATA}/${KORVEL_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          COMPONENT desktop)
  install(FILES ${KORVEL_DATA}/${KORVEL_APP_ID}.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
          COMPONENT desktop)
  # The metainfo carries the version and its date.
  configure_file(${KORVEL_DATA}/${KORVEL_APP_ID}.metainfo.xml.in
                 ${KORVEL_DATA_OUT}/${KORVEL_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${KORVEL_DATA_OUT}/${KORVEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
          COMPONENT desktop)
endif()

# Shell completions of korvel-cli, where each shell looks for those of
# installed packages.
install(FILES ${KORVEL_DATA}/completions/korvel-cli.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME korvel-cli COMPONENT cli)
install(FILES ${KORVEL_DATA}/completions/_korvel-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions
        COMPONENT cli)
install(FILES ${KORVEL_DATA}/completions/korvel-cli.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d
        COMPONENT cli)

# The manual pages carry the version and its date, and each package's
# documentation folder its copyright, licence and changelog (gzipped as
# Debian wants it).
execute_process(COMMAND date -R -u -d ${KORVEL_RELEASE_DATE}
                OUTPUT_VARIABLE KORVEL_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${KORVEL_DATA}/changelog.in ${KORVEL_DATA_OUT}/changelog @ONLY)
set(KORVEL_GZIPPED)
foreach(page korvel korvel-cli)
  configure_file(${KORVEL_DATA}/man/${page}.1.in ${KORVEL_DATA_OUT}/man/${page}.1 @ONLY)
  list(APPEND KORVEL_GZIPPED man/${page}.1)
endforeach()
list(APPEND KORVEL_GZIPPED changelog)
set(KORVEL_GZIPPED_OUT)
foreach(file IN LISTS KORVEL_GZIPPED)
  add_custom_command(OUTPUT ${KORVEL_DATA_OUT}/${file}.gz
                     COMMAND gzip -9nkf ${KORVEL_DATA_OUT}/${file}
                     DEPENDS ${KORVEL_DATA_OUT}/${file}
                     VERBATIM)
  list(APPEND KORVEL_GZIPPED_OUT ${KORVEL_DATA_OUT}/${file}.gz)
endforeach()
add_custom_target(korvel_gzipped_data ALL DEPENDS ${KORVEL_GZIPPED_OUT})
install(FILES ${KORVEL_DATA_OUT}/man/korvel-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cli)
function(korvel_package_docs component package)
  install(FILES ${KORVEL_DATA}/copyright ${PROJECT_SOURCE_DIR}/LICENSE ${KORVEL_DATA_OUT}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endfunction()
korvel_package_docs(cli korvel-cli)
if(TARGET korvel)
  install(FILES ${KORVEL_DATA_OUT}/man/korvel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT desktop)
  korvel_package_docs(desktop korvel)
endif()

# The tracker's default bank and demo song, for the desktop program's tracker.
if(TARGET korvel)
  install(FILES ${KORVEL_TRACKER_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/korvel/tracker COMPONENT desktop)
endif()

# The Debian packages: what `cmake --install` puts under /usr, one package
# per part.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING IGNORE)
set(CPACK_PACKAGE_NAME korvel)
set(CPACK_PACKAGE_VENDOR "The Korvel developers")
set(KORVEL_PACKAGE_MAINTAINER "The Korvel developers <maintainers@korvel.invalid>"
    CACHE STRING "Maintainer field of the Debian packages")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KORVEL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_CLI_PACKAGE_NAME korvel-cli)
set(CPACK_COMPONENT_CLI_DESCRIPTION
    "YM2149 sound chip emulator and YM music player (command line)
korvel-cli emulates the YM2149 sound chip of the Atari ST, at the Atari ST,
Amstrad and ZX Spectrum clocks, without windows: it renders register
settings and YM music files to sound files, plays them as a playlist in the
terminal, converts them, and describes them (also as JSON).")
if(TARGET korvel)
  set(CPACK_COMPONENTS_ALL cli desktop)
  set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME korvel)
  # The windows' fonts; the libraries come from dpkg-shlibdeps.
  set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS "korvel-cli (= ${PROJECT_VERSION}), fonts-dejavu-core")
  set(CPACK_DEBIAN_DESKTOP_PACKAGE_RECOMMENDS "fonts-dejavu-extra")
  set(CPACK_COMPONENT_DESKTOP_DESCRIPTION
      "YM2149 sound chip emulator, YM music player and tracker
Korvel emulates the YM2149 sound chip of the Atari ST, at the Atari ST,
Amstrad and ZX Spectrum clocks: a front panel for every register field, a
player for YM music files with its own score file, a playlist (also M3U),
and a three-channel tracker with an instrument engine.")
else()
  set(CPACK_COMPONENTS_ALL cli)
endif()
include(CPack)
