# Installs Pimzel like any Linux program, and packs that as a Debian package (cpack -G DEB).
#
# The program lives in a folder of its own, <prefix>/lib/pimzel, with the modules it opens from
# beside its real executable; <prefix>/bin/pimzel is a relative symlink to it, so the command is
# on the PATH and the tree can be moved as a whole. No settings file is installed: users keep
# theirs in ~/.config/pimzel/, and /etc/xdg/pimzel/ holds the system's; the annotated example is
# among the documents.
include(GNUInstallDirs)

# Who answers for the package: its Maintainer, the changelog's signature, AppStream's contact.
set(PIMZEL_MAINTAINER "Pimzel developers <developers@pimzel.org>")
# The reverse-DNS name of the project's own domain (PROJECT_HOMEPAGE_URL): software centres
# know the program by it.
set(PIMZEL_APPSTREAM_ID org.pimzel.Pimzel)
# The Debian revision: the packaging comes with the sources, so each release is packed once.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)

set(PIMZEL_INSTALL_DIR lib/pimzel)

install(TARGETS pimzel RUNTIME DESTINATION ${PIMZEL_INSTALL_DIR})
# The modules the program opens from beside itself (platform/process/ModuleTable.h): both backends, the
# message box's fonts and the sound service's.
get_property(pimzel_modules GLOBAL PROPERTY PIMZEL_MODULES)
install(TARGETS ${pimzel_modules} LIBRARY DESTINATION ${PIMZEL_INSTALL_DIR})
set(PIMZEL_BINARIES pimzel ${pimzel_modules})
# A stripped installation (the package's) loses the compilers' .comment notes too, as Debian's
# own packages do: every object, the C runtime's included, names its compiler there.
foreach(binary IN LISTS PIMZEL_BINARIES)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${PIMZEL_INSTALL_DIR}/$<TARGET_FILE_NAME:${binary}>\"
            COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endforeach()
install(FILES resources/pimzel.ini.example
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pimzel/examples RENAME pimzel.ini)

file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/install")
file(CREATE_LINK ../${PIMZEL_INSTALL_DIR}/pimzel "${PROJECT_BINARY_DIR}/install/pimzel" SYMBOLIC)
install(FILES "${PROJECT_BINARY_DIR}/install/pimzel" DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES resources/pimzel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The login sessions that are Pimzel alone, which a login screen offers as "Pimzel": the only
# application of the kiosk compositor cage (offered only where cage is installed), and the only
# client of the X server, with no window manager: Pimzel covers the screen and takes Alt+F4
# itself, and the session ends when it does.
install(FILES resources/wayland-session.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/wayland-sessions RENAME pimzel.desktop)
install(FILES resources/xsession.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/xsessions RENAME pimzel.desktop)
set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
foreach(size 16 32 48 64 128 256)
    install(FILES resources/icons/pimzel-${size}.png
            DESTINATION ${icons}/${size}x${size}/apps RENAME pimzel.png)
endforeach()
install(FILES resources/icons/pimzel.svg DESTINATION ${icons}/scalable/apps)
install(FILES resources/pimzel.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME pimzel)

include(cmake/Documents.cmake)

set(CPACK_PACKAGE_NAME pimzel)
set(CPACK_PACKAGE_VENDOR "Pimzel developers")
set(CPACK_PACKAGE_CONTACT "${PIMZEL_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen toy that paints circles where the mouse moves")
# Debian shows each line as it is: they stay under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Pimzel covers the whole screen with a plain grey surface. Every movement of
the mouse paints a white circle with a black outline under the pointer, and
each mouse button plays a sound of its own, which each user can choose in
~/.config/pimzel/pimzel.ini. Escape and F1 say how to leave; Alt+F4 ends it.
.
It is meant for small children getting to know the mouse: there is nothing to
get wrong, no menu to open by accident and no button that closes it. For a
child's own account, the login session Pimzel runs it alone, with no desktop
behind it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A toy that teaches small children the mouse, as the desktop entry's Education category says;
# an education program's command is in /usr/bin, on every user's PATH.
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# The message box draws its text in a TrueType font found through fontconfig, which pulls in no
# font. Debian has font packages recommended, never depended on: apt installs them all the same.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
# The theme's bell plays for a name that cannot be played; without the theme a built-in tone does.
string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", sound-theme-freedesktop")
# The Wayland login session runs in cage. Suggested, not recommended: the X session needs
# nothing more, and on a machine without a Wayland desktop cage would bring some 40 packages
# (wlroots, Mesa, libinput) to every installation of a toy most run from their desktop.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS cage)
# Depends names the packages of the libraries the program and its modules link, as
# dpkg-shlibdeps finds them when cpack runs (cmake/DebianDepends.cmake). CPack's own search would
# also take the modules for shared libraries of the system's and have the package call ldconfig
# for them on every install and removal.
find_program(PIMZEL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(PIMZEL_DPKG_SHLIBDEPS)
    set(binary_files "")
    foreach(binary IN LISTS PIMZEL_BINARIES)
        string(APPEND binary_files "$<TARGET_FILE:${binary}>\n")
    endforeach()
    file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/packed-binaries.txt" CONTENT "${binary_files}")
    set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/DebianDepends.cmake")
    set(CPACK_PIMZEL_DPKG_SHLIBDEPS "${PIMZEL_DPKG_SHLIBDEPS}")
    set(CPACK_PIMZEL_BINARIES_FILE "${PROJECT_BINARY_DIR}/packed-binaries.txt")
    set(CPACK_PIMZEL_SCRATCH "${PROJECT_BINARY_DIR}/shlibdeps")
else()
    message(STATUS "dpkg-shlibdeps not found (Debian package dpkg-dev): naming the libraries")
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libc6, libstdc++6, libx11-6, libxrandr2, libxinerama1, libfontconfig1, \
libwayland-client0, libwayland-cursor0, libxkbcommon0, libfreetype6, libsndfile1, libpulse0, libasound2")
endif()

include(CPack)
