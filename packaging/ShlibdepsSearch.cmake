# Run by cpack once every package's files are staged: dpkg-shlibdeps reads the programs, the plug-in and
# the stand-in, which need our public libraries from their own packages' staging folders, where it would
# not look. It is given one folder that holds them all (CPack passes a single -l well, not a list).
set(libraries ${CPACK_TEMPORARY_DIRECTORY}/_shlibdeps)
file(REMOVE_RECURSE ${libraries})
file(MAKE_DIRECTORY ${libraries})
foreach(component IN LISTS CPACK_ORVAN_LIBRARY_COMPONENTS)
    file(GLOB files ${CPACK_TEMPORARY_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_ORVAN_LIBDIR}/*.so.*)
    foreach(file IN LISTS files)
        get_filename_component(name ${file} NAME)
        file(CREATE_LINK ${file} ${libraries}/${name} SYMBOLIC)
    endforeach()
endforeach()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${libraries})
