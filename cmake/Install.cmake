# Installs Pimzel like any Linux program, and packs that as a Debian package (cpack -G DEB).
#
# The program lives in a folder of its own, <prefix>/lib/pimzel, because it reads pimzel.ini from
# the folder of its real executable; <prefix>/bin/pimzel is a relative symlink to it, so the
# command is on the PATH and the tree can be moved as a whole.
include(GNUInstallDirs)

set(PIMZEL_INSTALL_DIR lib/pimzel)

install(TARGETS pimzel RUNTIME DESTINATION ${PIMZEL_INSTALL_DIR})
# The sound service's module, which the program opens from beside itself.
install(TARGETS pimzel_sound LIBRARY DESTINATION ${PIMZEL_INSTALL_DIR})
install(FILES resources/pimzel.ini.example DESTINATION ${PIMZEL_INSTALL_DIR})

file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/install")
file(CREATE_LINK ../${PIMZEL_INSTALL_DIR}/pimzel "${PROJECT_BINARY_DIR}/install/pimzel" SYMBOLIC)
install(FILES "${PROJECT_BINARY_DIR}/install/pimzel" DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES resources/pimzel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
foreach(size 16 32 48 64 128 256)
    install(FILES resources/icons/pimzel-${size}.png
            DESTINATION ${icons}/${size}x${size}/apps RENAME pimzel.png)
endforeach()
install(FILES resources/icons/pimzel.svg DESTINATION ${icons}/scalable/apps)

set(CPACK_PACKAGE_NAME pimzel)
set(CPACK_PACKAGE_VENDOR "Pimzel")
set(CPACK_PACKAGE_CONTACT "Pimzel developers <pimzel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen toy that paints circles where the mouse moves")
set(CPACK_PACKAGE_DESCRIPTION
    "Pimzel covers the whole screen with a plain grey surface. Every movement of the mouse paints a
white circle with a black outline under the pointer, and each mouse button plays a sound of its
own, chosen in /usr/lib/pimzel/pimzel.ini. Escape and F1 say how to leave; Alt+F4 ends it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The message box draws its text with the X core fonts of xfonts-base, which no library pulls in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS xfonts-base)
# The theme's bell is the sound played for a name that cannot be; without it a built-in tone is.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS sound-theme-freedesktop)
find_program(PIMZEL_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(PIMZEL_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
    message(STATUS "dpkg-shlibdeps not found (Debian package dpkg-dev): naming the libraries")
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS
           ", libc6, libstdc++6, libx11-6, libsdl2-2.0-0, libsndfile1, libpulse0")
endif()

include(CPack)
