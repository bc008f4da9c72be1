# The documents an installation carries beside the program, made when the build is configured
# and again whenever their sources change: the manual page from its template, the changelogs
# from CHANGELOG.md, the copyright file from LICENSE, the AppStream metadata from its template.
# Compressed files are as Debian wants them: the most compression, no name or time inside.
set(documents "${PROJECT_BINARY_DIR}/documents")
file(MAKE_DIRECTORY "${documents}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    CHANGELOG.md LICENSE resources/pimzel.6.in)

function(pimzel_gzip path)
    execute_process(COMMAND gzip -9nf "${path}" COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# The newest release, the first heading, must be this version: "## 0.01 - 2026-12-18".
file(STRINGS CHANGELOG.md releases REGEX "^## ")
list(GET releases 0 newest)
if(NOT newest MATCHES "^## ([^ ]+) - ([0-9]+-[0-9]+-[0-9]+)$"
   OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "CHANGELOG.md begins with \"${newest}\", "
                        "not with \"## ${PROJECT_VERSION} - <date>\"")
endif()
set(PIMZEL_RELEASE_DATE ${CMAKE_MATCH_2})

configure_file(resources/pimzel.6.in "${documents}/pimzel.6" @ONLY)
pimzel_gzip("${documents}/pimzel.6")

configure_file(CHANGELOG.md "${documents}/changelog" COPYONLY)
pimzel_gzip("${documents}/changelog")

# The Debian changelog has an entry for each release's package, which says no more than that.
set(debian_changelog "")
foreach(release IN LISTS releases)
    string(REGEX MATCH "^## ([^ ]+) - (.+)$" _ "${release}")
    execute_process(COMMAND env LC_ALL=C date -u -R -d "${CMAKE_MATCH_2}"
                    OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    string(APPEND debian_changelog
        "pimzel (${CMAKE_MATCH_1}-${CPACK_DEBIAN_PACKAGE_RELEASE}) unstable; urgency=medium\n\n"
        "  * Release ${CMAKE_MATCH_1}, packaged with CPack; changelog.gz says what it brings.\n\n"
        " -- ${PIMZEL_MAINTAINER}  ${date}\n\n")
endforeach()
string(STRIP "${debian_changelog}" debian_changelog)
file(WRITE "${documents}/changelog.Debian" "${debian_changelog}\n")
pimzel_gzip("${documents}/changelog.Debian")

# The machine-readable form of LICENSE: its permission notice as one License paragraph, each
# line indented, an empty line written as a dot.
file(READ LICENSE license)
string(FIND "${license}" "Permission is hereby granted" notice_start)
string(SUBSTRING "${license}" ${notice_start} -1 notice)
string(STRIP "${notice}" notice)
string(REPLACE "\n\n" "\n.\n" notice "${notice}")
string(REPLACE "\n" "\n " notice "${notice}")
file(WRITE "${documents}/copyright"
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "Upstream-Name: Pimzel\n"
    "Upstream-Contact: ${PIMZEL_MAINTAINER}\n"
    "Source: ${PROJECT_HOMEPAGE_URL}\n\n"
    "Files: *\n"
    "Copyright: 2026 Pimzel developers\n"
    "Comment: The MIT licence, as LICENSE in the sources states it (SPDX identifier MIT).\n"
    "License: Expat\n"
    " ${notice}\n")

string(REGEX MATCH "<.*>" PIMZEL_MAINTAINER_ADDRESS "${PIMZEL_MAINTAINER}")
string(REGEX REPLACE "[<>]" "" PIMZEL_MAINTAINER_ADDRESS "${PIMZEL_MAINTAINER_ADDRESS}")
configure_file(resources/org.pimzel.Pimzel.metainfo.xml.in
               "${documents}/${PIMZEL_APPSTREAM_ID}.metainfo.xml" @ONLY)

install(FILES "${documents}/pimzel.6.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES "${documents}/copyright" "${documents}/changelog.gz"
              "${documents}/changelog.Debian.gz"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pimzel)
install(FILES "${documents}/${PIMZEL_APPSTREAM_ID}.metainfo.xml"
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
