# SPDX-License-Identifier: GPL-3.0-or-later
# Manual pages are written in scdoc's plain-text syntax beside the program they
# describe and turned into gzipped roff at build time, into <build>/man/, where the
# tests that hold them against --help find them.
find_program(SCDOC_EXECUTABLE scdoc REQUIRED)
find_program(GZIP_EXECUTABLE gzip REQUIRED)
include(GNUInstallDirs)

# vellora_add_man_page(<page>.<section>.scd): builds <page>.<section> and its .gz with
# every build and installs the .gz under share/man/man<section>.
function(vellora_add_man_page source)
  get_filename_component(page ${source} NAME_WLE)
  string(REGEX REPLACE "^.*\\.([0-9])$" "\\1" section ${page})
  set(roff ${PROJECT_BINARY_DIR}/man/${page})
  # The paths go to the shell as arguments, never into the command text.
  add_custom_command(
    OUTPUT ${roff} ${roff}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND sh -c "\"$0\" < \"$1\" > \"$2\"" ${SCDOC_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${roff}
    COMMAND sh -c "\"$0\" -9 -n -c \"$1\" > \"$1.gz\"" ${GZIP_EXECUTABLE} ${roff}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${source}
    VERBATIM)
  add_custom_target(man_${page} ALL DEPENDS ${roff} ${roff}.gz)
  install(FILES ${roff}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
