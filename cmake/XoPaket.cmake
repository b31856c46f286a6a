# Install rules, the release packages (a Debian package natively, a zip for
# Windows), the version resource of the .exe and the tests of the packages.

# --- Version and banner texts ---------------------------------------------------
# Read from the program's own constants, so that the packages and the version
# resource say what the banner says.
set(XO_KONSTANTEN_DATEIEN src/program/XoProgramm.cpp src/konsole/XoKonsole.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${XO_KONSTANTEN_DATEIEN})

# xo_konstante(NAME VAR): VAR := the text of the constant NAME (u"...").
function(xo_konstante name var)
  foreach(datei ${XO_KONSTANTEN_DATEIEN})
    file(STRINGS ${CMAKE_SOURCE_DIR}/${datei} zeile REGEX " ${name} = u\"[^\"]*\";")
    if(zeile MATCHES " ${name} = u\"([^\"]*)\"")
      set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "The constant ${name} is not in ${XO_KONSTANTEN_DATEIEN}")
endfunction()

xo_konstante(Version XO_VERSION)
xo_konstante(Jahre XO_JAHRE)
xo_konstante(BuildTag XO_BUILD_TAG)
xo_konstante(Hinweis XO_HINWEIS)
xo_konstante(Marke XO_MARKE)
xo_konstante(EMail XO_EMAIL)
xo_konstante(Internet XO_INTERNET)

if(NOT XO_VERSION MATCHES "^V([0-9]+)\\.([0-9]+)$")
  message(FATAL_ERROR "Version \"${XO_VERSION}\" is not of the form V1.20")
endif()
set(XO_VERSION_MAJOR ${CMAKE_MATCH_1})
set(XO_VERSION_MINOR ${CMAKE_MATCH_2})
set(XO_VERSION "${XO_VERSION_MAJOR}.${XO_VERSION_MINOR}")
string(REGEX REPLACE "^Build " "" XO_DATUM "${XO_BUILD_TAG}")
# The banner's second line, e.g. "Freeware von Example Software, Example Tools 2010-2025".
set(XO_COPYRIGHT "${XO_HINWEIS}${XO_MARKE}${XO_JAHRE}")
if(NOT XO_HINWEIS MATCHES "^Freeware von (.*), $")
  message(FATAL_ERROR "No vendor in \"${XO_HINWEIS}\"")
endif()
set(XO_FIRMA "${CMAKE_MATCH_1}")
set(XO_MAINTAINER "${XO_FIRMA} <${XO_EMAIL}>")

# --- Release builds are stripped ------------------------------------------------
target_link_options(umbenenner PRIVATE $<$<CONFIG:Release>:-s>)

# --- Version resource of the .exe ------------------------------------------------
if(WIN32)
  enable_language(RC)
  configure_file(paket/umbenenner.rc.in ${CMAKE_BINARY_DIR}/paket/umbenenner.rc @ONLY)
  target_sources(umbenenner PRIVATE ${CMAKE_BINARY_DIR}/paket/umbenenner.rc)
  set_source_files_properties(${CMAKE_BINARY_DIR}/paket/umbenenner.rc PROPERTIES
    OBJECT_DEPENDS ${CMAKE_SOURCE_DIR}/paket/umbenenner.manifest)
endif()

# --- Files of the packages --------------------------------------------------------
set(XO_PAKET ${CMAKE_BINARY_DIR}/paket)
if(WIN32)
  # LIESMICH.txt is read with Notepad: CR LF and Windows-1252.
  configure_file(paket/LIESMICH.txt.in ${XO_PAKET}/LIESMICH.utf8.txt @ONLY NEWLINE_STYLE CRLF)
  add_custom_command(OUTPUT ${XO_PAKET}/LIESMICH.txt
    COMMAND iconv -f UTF-8 -t WINDOWS-1252 ${XO_PAKET}/LIESMICH.utf8.txt > ${XO_PAKET}/LIESMICH.txt
    DEPENDS ${XO_PAKET}/LIESMICH.utf8.txt VERBATIM)
  add_custom_target(xo_paketdateien ALL DEPENDS ${XO_PAKET}/LIESMICH.txt)
else()
  configure_file(paket/umbenenner.1.in ${XO_PAKET}/umbenenner.1 @ONLY)
  configure_file(paket/copyright.in ${XO_PAKET}/copyright @ONLY)
  # Debian wants both compressed, without a time stamp in the gzip header.
  add_custom_command(OUTPUT ${XO_PAKET}/umbenenner.1.gz
    COMMAND gzip -9 -n -c ${XO_PAKET}/umbenenner.1 > ${XO_PAKET}/umbenenner.1.gz
    DEPENDS ${XO_PAKET}/umbenenner.1 VERBATIM)
  add_custom_command(OUTPUT ${XO_PAKET}/changelog.gz
    COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/paket/changelog > ${XO_PAKET}/changelog.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/paket/changelog VERBATIM)
  add_custom_target(xo_paketdateien ALL DEPENDS ${XO_PAKET}/umbenenner.1.gz ${XO_PAKET}/changelog.gz)
endif()

# --- Install rules ---------------------------------------------------------------
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(WIN32)
  # The zip holds the program and its two text files side by side.
  install(TARGETS umbenenner RUNTIME DESTINATION .)
  install(FILES paket/Beispiel.dat ${XO_PAKET}/LIESMICH.txt DESTINATION .)
else()
  install(TARGETS umbenenner RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The page is German; it goes to the German folder and, so that
  # "man umbenenner" finds it in every locale, to the default one as well.
  install(FILES ${XO_PAKET}/umbenenner.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${XO_PAKET}/umbenenner.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1)
  install(FILES ${XO_PAKET}/copyright ${XO_PAKET}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES paket/Beispiel.dat DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()

# --- Packages ----------------------------------------------------------------------
set(CPACK_PACKAGE_NAME umbenenner)
set(CPACK_PACKAGE_VERSION ${XO_VERSION})
set(CPACK_PACKAGE_VERSION_MAJOR ${XO_VERSION_MAJOR})
set(CPACK_PACKAGE_VERSION_MINOR ${XO_VERSION_MINOR})
set(CPACK_PACKAGE_VERSION_PATCH 0)
set(CPACK_PACKAGE_VENDOR "${XO_FIRMA}")
set(CPACK_PACKAGE_CONTACT "${XO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Strings in Datei- und Ordnernamen ersetzen / bulk renamer")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/pakete)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME umbenenner-${XO_VERSION}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(XO_PAKETDATEI ${CPACK_PACKAGE_FILE_NAME}.zip)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE XO_ARCHITEKTUR
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  set(CPACK_DEBIAN_FILE_NAME umbenenner_${XO_VERSION}_${XO_ARCHITEKTUR}.deb)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${XO_ARCHITEKTUR})
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${XO_INTERNET}")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # The long description; the summary above is its first line.
  file(READ paket/beschreibung.txt CPACK_DEBIAN_PACKAGE_DESCRIPTION)
  set(XO_PAKETDATEI ${CPACK_DEBIAN_FILE_NAME})
endif()

# Reproducible packages: every date in them is the date of the changelog's
# last entry, as SOURCE_DATE_EPOCH (the way Debian's tools take it), unless
# cpack's environment names one. The zip's DOS times are local times: in UTC.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/paket/changelog)
file(STRINGS paket/changelog XO_CHANGELOG_ZEILE REGEX "^ -- .*>  " LIMIT_COUNT 1)
string(REGEX REPLACE "^ -- .*>  " "" XO_CHANGELOG_DATUM "${XO_CHANGELOG_ZEILE}")
execute_process(COMMAND date -u -d "${XO_CHANGELOG_DATUM}" +%s
                OUTPUT_VARIABLE XO_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT XO_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "No date in the changelog's last entry: \"${XO_CHANGELOG_ZEILE}\"")
endif()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/XoCPackZeit.cmake @ONLY CONTENT [[
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} @XO_SOURCE_DATE_EPOCH@)
endif()
set(ENV{TZ} UTC)
]])
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/XoCPackZeit.cmake)
include(CPack)

# --- Tests of the packages -----------------------------------------------------
# Each builds its package with cpack into a folder of its own, then looks at
# it and runs the program from it. Not for the sanitizer and fuzz builds.
if(NOT XO_SANITIZE AND NOT XO_FUZZ)
  set(XO_PAKETTEST ${CMAKE_BINARY_DIR}/pakettest)
  add_test(NAME paket_bauen
    COMMAND ${CMAKE_CPACK_COMMAND} --config ${CMAKE_BINARY_DIR}/CPackConfig.cmake -B ${XO_PAKETTEST})
  # The packages' dates are the changelog's, whatever the caller's environment.
  set_tests_properties(paket_bauen PROPERTIES FIXTURES_SETUP paket
                       ENVIRONMENT_MODIFICATION "SOURCE_DATE_EPOCH=unset:")
  if(WIN32)
    add_test(NAME paket_zip
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/paket/pruefe-zip.sh ${XO_PAKETTEST}/${XO_PAKETDATEI} ${XO_VERSION}
              ${XO_SOURCE_DATE_EPOCH})
    set_tests_properties(paket_zip PROPERTIES FIXTURES_REQUIRED paket ENVIRONMENT "WINEDEBUG=-all")
  else()
    add_test(NAME paket_deb
      COMMAND bash ${CMAKE_SOURCE_DIR}/tests/paket/pruefe-deb.sh ${XO_PAKETTEST}/${XO_PAKETDATEI} ${XO_VERSION}
              ${XO_SOURCE_DATE_EPOCH})
    set_tests_properties(paket_deb PROPERTIES FIXTURES_REQUIRED paket)
  endif()
endif()

# The manual page against the help screen of the built program.
if(TARGET umbenenner_e2e)
  target_sources(umbenenner_e2e PRIVATE tests/paket/XoHandbuchTest.cpp)
  target_compile_definitions(umbenenner_e2e PRIVATE XO_HANDBUCH="${XO_PAKET}/umbenenner.1")
  add_dependencies(umbenenner_e2e xo_paketdateien)
endif()
