# The Debian package (`cpack -G DEB` in the build folder, or scripts/package.sh): the program and
# the files of data/, with the library dependencies worked out from the program itself.

set(TILARY_PACKAGE_MAINTAINER "Kelvanor <tilary@kelvanor.com>" CACHE STRING "Maintainer of the Debian package")

# The Debian documentation every package carries.
set(doc_stage ${PROJECT_BINARY_DIR}/share/doc/tilary)
add_custom_command(OUTPUT ${doc_stage}/changelog.Debian.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${doc_stage}
  COMMAND ${GZIP_PROGRAM} -9nc ${PROJECT_SOURCE_DIR}/data/changelog > ${doc_stage}/changelog.Debian.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog)
add_custom_target(tilary-package-docs ALL DEPENDS ${doc_stage}/changelog.Debian.gz)
install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${doc_stage}/changelog.Debian.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tilary)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tilary)
set(CPACK_PACKAGE_VENDOR Kelvanor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TILARY_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "window layouts for X11 desktops")
set(CPACK_PACKAGE_DESCRIPTION
    "Tilary puts the windows of an X11 desktop on halves, thirds, quarters and\nzones at once: a global shortcut, a drag against a screen edge with a live\npreview, or a click on the pill over a window's title bar. It tiles the\nwhole desktop, keeps workspaces per monitor set-up, applies rules per\napplication and has a command line for scripts and key bindings.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Upstream version plus the packaging revision (data/changelog names the same).
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TILARY_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its X11 platform plugin at run time, so no library dependency names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "dbus-user-session | dbus-x11")
# Only the application: the test and benchmark programs have no install rules.
set(CPACK_DEB_COMPONENT_INSTALL OFF)
include(CPack)
