# Read by cpack before it packs (CPACK_PROJECT_CONFIG_FILE): for the Debian package, Depends from
# dpkg-shlibdeps on the program and its modules as they lie in the build, one package for each
# library they link, with the least version that has the symbols they use.
if(CPACK_GENERATOR STREQUAL "DEB")
    file(STRINGS "${CPACK_PIMZEL_BINARIES_FILE}" binaries)
    # dpkg-shlibdeps runs only in a source package's folder, one with a debian/control, which
    # may be empty.
    file(MAKE_DIRECTORY "${CPACK_PIMZEL_SCRATCH}/debian")
    file(TOUCH "${CPACK_PIMZEL_SCRATCH}/debian/control")
    # It warns that the binaries are not where a package's build would have put them; that is all
    # it says unless it fails.
    execute_process(COMMAND "${CPACK_PIMZEL_DPKG_SHLIBDEPS}" -O ${binaries}
                    WORKING_DIRECTORY "${CPACK_PIMZEL_SCRATCH}" RESULT_VARIABLE status
                    OUTPUT_VARIABLE substitutions ERROR_VARIABLE complaints)
    if(NOT status EQUAL 0 OR NOT substitutions MATCHES "shlibs:Depends=([^\n]+)")
        message(FATAL_ERROR "dpkg-shlibdeps found no Depends: ${complaints}")
    endif()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endif()
