# The Debian package: cpack -G DEB in the build folder. It installs for /usr whatever prefix
# the build was configured with; the shared libraries it needs are found by dpkg-shlibdeps
# (SDL2, libvterm, zlib, the C and C++ libraries), the data packages it reads are named here.
set(CPACK_PACKAGE_NAME velmora-disk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Velmora disk")
set(CPACK_PACKAGE_CONTACT "Velmora disk maintainers <disk@velmora.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Velmora disk: terminal, picture editor and stereo flight")
set(CPACK_PACKAGE_DESCRIPTION
  "The programs shipped to the members of the Velmora online service, rebuilt for Linux:
korvel, the terminal with its PXL pictures and music; pxldraw, the PXL picture
editor; skyrun, a red/cyan stereo flight over the Keldor terrain. With them:
velmora, a demo of the online service (also as a systemd service), and keldor,
which builds the terrain data set.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The console fonts (Uni2-VGA8/14/16) come from console-setup-linux, the stroked fonts from
# hershey-fonts-data; lrzsz is a far end for the serial line's exec: backend.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "console-setup-linux, hershey-fonts-data")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "lrzsz")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
  ${PROJECT_SOURCE_DIR}/packaging/debian/prerm
  ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
