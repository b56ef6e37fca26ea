# Installing Sweepgraph under the GNU directories, and its Debian package (`make package`).
#
#   bin/sweepgraph
#   share/sweepgraph/                          the resources (found relative to the program)
#   share/applications/<id>.desktop            the menu entry
#   share/icons/hicolor/<size>/apps/<id>.png   the icon, and scalable/apps/<id>.svg
#   share/metainfo/<id>.metainfo.xml           what software centres show
#   share/man/man1/sweepgraph.1.gz
#   share/doc/sweepgraph/                      copyright and changelog.gz
#
# <id> is SWEEPGRAPH_APP_ID: the files are named after it, and the program gives it to the desktop
# as its desktop file name, so that the desktop matches the running window to its menu entry.

include(GNUInstallDirs)

set(SWEEPGRAPH_MAINTAINER "The Sweepgraph developers <maintainers@users.noreply.c-seed-d169fd29.example>"
  CACHE STRING "Who maintains the package: name <address>")
set(SWEEPGRAPH_HOMEPAGE "https://c-seed-d169fd29.example/sweepgraph"
  CACHE STRING "The project's home page")
set(SWEEPGRAPH_SCREENSHOT_URL "${SWEEPGRAPH_HOMEPAGE}/raw/main/docs/screenshot.png"
  CACHE STRING "Where software centres fetch the screenshot (docs/screenshot.png) from")
set(SWEEPGRAPH_ICON_SIZES 16 24 32 48 64 128 256) # scripts/make-icons.sh makes these

set(data_in ${CMAKE_CURRENT_SOURCE_DIR}/data)
set(data_out ${CMAKE_CURRENT_BINARY_DIR}/data)
set(SWEEPGRAPH_DESKTOP_FILE ${data_out}/${SWEEPGRAPH_APP_ID}.desktop)
set(SWEEPGRAPH_METAINFO_FILE ${data_out}/${SWEEPGRAPH_APP_ID}.metainfo.xml)
configure_file(${data_in}/sweepgraph.desktop.in ${SWEEPGRAPH_DESKTOP_FILE} @ONLY)
configure_file(${data_in}/sweepgraph.metainfo.xml.in ${SWEEPGRAPH_METAINFO_FILE} @ONLY)
configure_file(${data_in}/sweepgraph.1.in ${data_out}/sweepgraph.1 @ONLY)
configure_file(${data_in}/debian/copyright.in ${data_out}/copyright @ONLY)
configure_file(${data_in}/debian/changelog.in ${data_out}/changelog @ONLY)

# The manual page and the changelog go compressed, with no time stamp in the gzip header.
add_custom_command(OUTPUT ${data_out}/sweepgraph.1.gz ${data_out}/changelog.gz
  COMMAND gzip -9 -n -k -f ${data_out}/sweepgraph.1 ${data_out}/changelog
  DEPENDS ${data_out}/sweepgraph.1 ${data_out}/changelog
  COMMENT "Compressing the manual page and the changelog" VERBATIM)

# The build folder mirrors the installed layout for the icon: next to build/resources lies
# build/icons/hicolor/<size>/apps/<id>.png, as share/icons does next to share/sweepgraph.
set(built_icons)
foreach(size ${SWEEPGRAPH_ICON_SIZES})
  set(built ${CMAKE_CURRENT_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/${SWEEPGRAPH_APP_ID}.png)
  add_custom_command(OUTPUT ${built}
    COMMAND ${CMAKE_COMMAND} -E copy ${data_in}/icons/sweepgraph-${size}.png ${built}
    DEPENDS ${data_in}/icons/sweepgraph-${size}.png VERBATIM)
  list(APPEND built_icons ${built})
  install(FILES ${data_in}/icons/sweepgraph-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${SWEEPGRAPH_APP_ID}.png)
endforeach()
add_custom_target(sweepgraph_desktop_files ALL DEPENDS ${built_icons} ${data_out}/sweepgraph.1.gz ${data_out}/changelog.gz)
add_dependencies(sweepgraph sweepgraph_desktop_files)

install(TARGETS sweepgraph RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/sweepgraph)
install(FILES ${SWEEPGRAPH_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${SWEEPGRAPH_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${data_in}/icons/sweepgraph.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${SWEEPGRAPH_APP_ID}.svg)
install(FILES ${data_out}/sweepgraph.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${data_out}/copyright ${data_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/sweepgraph)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sweepgraph)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Sweepgraph developers")
set(CPACK_PACKAGE_CONTACT ${SWEEPGRAPH_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plot a curve and sweep its constant")
set(CPACK_PACKAGE_DESCRIPTION
  "Sweepgraph plots f(x) = (C/x)*tan(x) from -2 pi to 2 pi for a constant C that
you set with a slider or by typing it in. Run sweeps C back and forth between
the slider's limits with a looping sound, a values panel lists the function at
100 points, and every control can be read by a screen reader.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${SWEEPGRAPH_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${SWEEPGRAPH_HOMEPAGE})
# The dependencies come from the libraries the program links (dpkg-shlibdeps), and Qt's Wayland
# platform plugin, which Qt loads at run time, so that the program runs natively on a Wayland
# desktop.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-wayland")
# The interface names Arial and Courier, for which these fonts stand in; the sweep's sound is
# played through a PulseAudio server (or PipeWire's stand-in for one).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, pulseaudio | pipewire-pulse")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
