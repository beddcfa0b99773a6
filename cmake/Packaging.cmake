# SPDX-License-Identifier: GPL-3.0-or-later
# `cpack -G DEB` (or `cpack --config build/CPackConfig.cmake`) packs everything
# `cmake --install` installs into vellora_<version>_<arch>.deb. Depends joins the
# packages of the shared libraries the programs link (dpkg-shlibdeps) to what they
# start or read at run time: the office that lays out documents and slides, the fonts,
# and xdg-open for --open and the window's "open the PDF".
include(GNUInstallDirs)

set(VELLORA_MAINTAINER "The Vellora Converter developers <developers@vellora.example>")

# Debian wants the package's changelog and copyright beside its documentation.
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND sh -c "gzip -9 -n -c \"$0\" > \"$0.gz\"" ${PROJECT_BINARY_DIR}/packaging/changelog
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vellora)
# The one lintian finding that is intended, with the reason beside it.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vellora)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vellora Converter developers")
set(CPACK_PACKAGE_CONTACT ${VELLORA_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert Word documents, presentations and pictures to PDF")
set(CPACK_PACKAGE_DESCRIPTION
    "Vellora Converter turns Word documents (.doc, .docx, .rtf, .odt),
PowerPoint presentations (.ppt, .pps, .pptx, .odp) and pictures (JPEG,
PNG, BMP, TIFF, GIF, WebP, HEIF) into PDF files, with an optional
watermark in any language.

The package holds the Qt window (vellora) and the command line
(vellora-convert). LibreOffice, started privately and offline, lays out
the pages and slides.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VELLORA_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vellora.example")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libreoffice-writer-nogui, libreoffice-impress-nogui, fonts-dejavu-core, fonts-dejavu-extra, fonts-liberation2, fonts-crosextra-carlito, fonts-crosextra-caladea, fonts-wqy-microhei, xdg-utils, icc-profiles-free, tesseract-ocr-eng")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
