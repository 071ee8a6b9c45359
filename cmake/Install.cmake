# Installing the disk the way Linux programs install: programs into bin, the files that come
# with each into share/NAME, desktop entries and icons, manual pages, the demo service's
# systemd unit; and the Debian package built from the same rules (cmake/Package.cmake).
include(GNUInstallDirs)

set(SUITE_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)

# Where the demo service's systemd unit goes, decided when installing: systemd reads system
# units from /usr/lib and /usr/local/lib; any other prefix (~/.local) keeps the unit with the
# service's files, to be copied to /etc/systemd/system by hand. @UNITDIR@ in a template.
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\" OR CMAKE_INSTALL_PREFIX STREQUAL \"/usr/local\")
    set(SUITE_UNIT_DIR lib/systemd/system)
  else()
    set(SUITE_UNIT_DIR ${CMAKE_INSTALL_DATADIR}/velmora)
  endif()
  set(UNITDIR \"\${CMAKE_INSTALL_PREFIX}/\${SUITE_UNIT_DIR}\")
")

# Writes `template` at install time into DESTINATION/NAME with @BINDIR@, @DATADIR@ and
# @LOCALSTATEDIR@ set to the folders of the prefix being installed into, so that the same
# rules serve `cmake --install --prefix DIR` and the package (which installs for /usr).
function(suite_install_configured template destination)
  get_filename_component(name ${template} NAME)
  install(CODE "
    set(BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    set(DATADIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
    set(out \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/${name}\")
    message(STATUS \"Installing: \${out}\")
    configure_file(\"${template}\" \"\${out}\" @ONLY)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${CMAKE_INSTALL_PREFIX}/${destination}/${name}\")
  ")
endfunction()

# Installs a manual page (a template, like suite_install_configured, so that it names the
# folders of the prefix being installed into) compressed into man/manSECTION.
function(suite_install_man_page page)
  get_filename_component(name ${page} NAME)
  string(REGEX REPLACE "^.*\\.([0-9])$" "\\1" section ${name})
  set(man ${CMAKE_INSTALL_MANDIR}/man${section})
  install(CODE "
    set(BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    set(DATADIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
    set(configured \"${CMAKE_BINARY_DIR}/man/${name}\")
    configure_file(\"${page}\" \"\${configured}\" @ONLY)
    set(out \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${man}/${name}.gz\")
    message(STATUS \"Installing: \${out}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${man}\")
    execute_process(COMMAND gzip -9n -c \"\${configured}\" OUTPUT_FILE \"\${out}\" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR \"cannot compress \${configured}\")
    endif()
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${CMAKE_INSTALL_PREFIX}/${man}/${name}.gz\")
  ")
endfunction()

# suite_install_program(TARGET
#   [DATA FILE...]      files installed into share/TARGET/
#   [DATA_DIR DIR...]   the contents of each folder installed into share/TARGET/
#   [DESKTOP FILE]      a desktop entry (a template, see suite_install_configured)
#   [ICON FILE...]      its icons: NAME.svg (scalable) or NAME-SIZE.png
#   [MAN PAGE...]       manual pages, NAME.SECTION, installed compressed
#   [RENAME NAME])      the program's installed name, when not the target's
# Relative paths are taken from the top of the source tree.
function(suite_install_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "DESKTOP;RENAME" "DATA;DATA_DIR;ICON;MAN")
  if(arg_RENAME)
    install(PROGRAMS $<TARGET_FILE:${target}> DESTINATION ${CMAKE_INSTALL_BINDIR}
            RENAME ${arg_RENAME})
  else()
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
  set(share ${CMAKE_INSTALL_DATADIR}/${target})
  foreach(file ${arg_DATA})
    get_filename_component(file ${file} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
    install(FILES ${file} DESTINATION ${share})
  endforeach()
  foreach(dir ${arg_DATA_DIR})
    get_filename_component(dir ${dir} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
    install(DIRECTORY ${dir}/ DESTINATION ${share})
  endforeach()
  if(arg_DESKTOP)
    get_filename_component(desktop ${arg_DESKTOP} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
    suite_install_configured(${desktop} ${CMAKE_INSTALL_DATADIR}/applications)
  endif()
  foreach(icon ${arg_ICON})
    get_filename_component(icon ${icon} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
    get_filename_component(icon_name ${icon} NAME)
    if(icon_name MATCHES "^(.+)-([0-9]+)\\.png$")
      install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${CMAKE_MATCH_2}x${CMAKE_MATCH_2}/apps
              RENAME ${CMAKE_MATCH_1}.png)
    else()
      install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    endif()
  endforeach()
  foreach(page ${arg_MAN})
    get_filename_component(page ${page} ABSOLUTE BASE_DIR ${PROJECT_SOURCE_DIR})
    suite_install_man_page(${page})
  endforeach()
endfunction()

# The programs of the disk.
suite_install_program(korvel DATA pictures/KORO1.PXL
  DESKTOP packaging/desktop/korvel.desktop ICON packaging/icons/korvel.svg
  MAN packaging/man/korvel.1)
suite_install_program(pxldraw
  DESKTOP packaging/desktop/pxldraw.desktop ICON packaging/icons/pxldraw.svg
  MAN packaging/man/pxldraw.1)
suite_install_program(skyrun
  DESKTOP packaging/desktop/skyrun.desktop ICON packaging/icons/skyrun.svg
  MAN packaging/man/skyrun.1)
suite_install_program(velmora DATA_DIR ${CMAKE_BINARY_DIR}/bin/velmora-data
  MAN packaging/man/velmora.1)
# The service for systemd: loopback, its data in /var/lib/velmora.
suite_install_configured(${SUITE_PACKAGING}/systemd/velmora.service \${SUITE_UNIT_DIR})
suite_install_program(keldor MAN packaging/man/keldor.1)
# The terrain data set that the build made with keldor is skyrun's.
install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/keldor-data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/skyrun)
# The voice companions korvel runs as the sound card's programs, built as VREC, VPLAY and
# VOICE and installed under lower-case names (the terminal's command search takes either).
foreach(voice VREC VPLAY VOICE)
  string(TOLOWER ${voice} name)
  suite_install_program(${voice} RENAME ${name} MAN packaging/man/${name}.1)
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)
