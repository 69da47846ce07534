# Installing Korvel as a desktop program, and its Debian package:
#   cmake --install build [--prefix P]     (default prefix /usr/local)
#   cd build && cpack -G DEB
# The desktop entry, icon, MIME package and AppStream metainfo share one id.
include(GNUInstallDirs)

set(KORVEL_APP_ID org.korvel.Korvel)
set(KORVEL_DATA ${PROJECT_SOURCE_DIR}/data)
set(KORVEL_DATA_OUT ${PROJECT_BINARY_DIR}/data)

install(TARGETS korvel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET korvel)
  install(TARGETS korvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${KORVEL_DATA}/${KORVEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KORVEL_DATA}/${KORVEL_APP_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${KORVEL_DATA}/${KORVEL_APP_ID}.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)

# The metainfo and the manual pages carry the version and its date.
configure_file(${KORVEL_DATA}/${KORVEL_APP_ID}.metainfo.xml.in
               ${KORVEL_DATA_OUT}/${KORVEL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${KORVEL_DATA_OUT}/${KORVEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(KORVEL_MAN_PAGES)
foreach(page korvel korvel-cli)
  configure_file(${KORVEL_DATA}/man/${page}.1.in ${KORVEL_DATA_OUT}/man/${page}.1 @ONLY)
  add_custom_command(OUTPUT ${KORVEL_DATA_OUT}/man/${page}.1.gz
                     COMMAND gzip -9nkf ${page}.1
                     WORKING_DIRECTORY ${KORVEL_DATA_OUT}/man
                     DEPENDS ${KORVEL_DATA_OUT}/man/${page}.1
                     VERBATIM)
  list(APPEND KORVEL_MAN_PAGES ${KORVEL_DATA_OUT}/man/${page}.1.gz)
endforeach()
add_custom_target(korvel_man_pages ALL DEPENDS ${KORVEL_MAN_PAGES})
install(FILES ${KORVEL_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The tracker's default bank and demo song.
install(FILES ${KORVEL_TRACKER_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/korvel/tracker)

# The Debian package: what `cmake --install` puts under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvel)
set(CPACK_PACKAGE_VENDOR "The Korvel developers")
set(KORVEL_PACKAGE_MAINTAINER "The Korvel developers <maintainers@korvel.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KORVEL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "YM2149 sound chip emulator, YM music player and tracker")
set(CPACK_PACKAGE_DESCRIPTION
    "Korvel emulates the YM2149 sound chip of the Atari ST, at the Atari ST,
Amstrad and ZX Spectrum clocks: a front panel for every register field, a
player for YM music files with its own score file, a playlist (also M3U),
and a three-channel tracker with an instrument engine. korvel-cli renders,
plays, converts and describes the same files without windows.")
# The windows' fonts; the libraries come from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-extra")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
