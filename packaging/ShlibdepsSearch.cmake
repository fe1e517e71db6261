# Run by cpack once every package's files are staged: dpkg-shlibdeps reads the tools' programs, which
# need the engine and the stand-in from the runtime package's staging folder, where it would not look.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${CPACK_TEMPORARY_DIRECTORY}/runtime${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_ORVAN_LIBDIR})
