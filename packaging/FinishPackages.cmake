# Run by cpack once the packages are written, for what its DEB generator cannot say itself:
# - "Multi-Arch: same" for the packages whose files lie in the architecture's own folders, so that a
#   machine may hold the amd64 and the i386 library side by side;
# - no postinst/postrm that only call ldconfig: the library packages declare dpkg's ldconfig trigger,
#   which runs it once for all of them instead of once per package and script.
cmake_policy(SET CMP0057 NEW) # if(IN_LIST)
# Each package is unpacked with its control files and packed again, its files as they were, where cpack
# made it, before cpack copies it to the package folder.
set(packages)
foreach(package IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(folder ${package} DIRECTORY)
    file(GLOB debug_packages ${folder}/*.ddeb)
    list(APPEND packages ${package} ${debug_packages})
endforeach()
list(REMOVE_DUPLICATES packages)
foreach(package IN LISTS packages)
    get_filename_component(folder ${package} DIRECTORY)
    set(work ${folder}/_finish)
    file(REMOVE_RECURSE ${work})
    execute_process(COMMAND dpkg-deb --raw-extract ${package} ${work} COMMAND_ERROR_IS_FATAL ANY)

    file(READ ${work}/DEBIAN/control control)
    string(REGEX MATCH "Package: ([^\n]+)" ignored "${control}")
    set(name ${CMAKE_MATCH_1})
    string(REGEX REPLACE "-dbgsym$" "" owner ${name})
    if(owner IN_LIST CPACK_ORVAN_MULTIARCH_SAME_PACKAGES AND NOT control MATCHES "(^|\n)Multi-Arch:")
        string(STRIP "${control}" control)
        file(WRITE ${work}/DEBIAN/control "${control}\nMulti-Arch: same\n")
    endif()

    foreach(script postinst postrm)
        if(EXISTS ${work}/DEBIAN/${script})
            file(STRINGS ${work}/DEBIAN/${script} commands REGEX "^[ \t]*[a-z]")
            list(FILTER commands EXCLUDE REGEX "^[ \t]*(set -e|if |fi$|ldconfig$)")
            if(NOT commands)
                file(REMOVE ${work}/DEBIAN/${script})
            endif()
        endif()
    endforeach()

    execute_process(COMMAND dpkg-deb --root-owner-group -Zxz --build ${work} ${package}
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${work})
endforeach()
