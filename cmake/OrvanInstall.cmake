# Where an installed tree puts each kind of file, and the helpers that give a target its place, its
# version and a RUNPATH relative to itself, so that an installed tree works wherever it is unpacked
# and names nothing of the build.

# Debian's multiarch folder whatever the prefix: the packages install under /usr, an install by hand
# under /usr/local, and the dynamic loader searches both.
if(CMAKE_LIBRARY_ARCHITECTURE AND NOT DEFINED CMAKE_INSTALL_LIBDIR)
    set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (lib)")
endif()
include(GNUInstallDirs)

# A folder of our own under the include folder: "engine" alone is too common a name to put there.
set(ORVAN_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/orvan-liberacao)
# The plug-in and the database extension are opened by path, never linked against.
set(ORVAN_INSTALL_PLUGINDIR ${CMAKE_INSTALL_LIBDIR}/orvan-liberacao)
set(ORVAN_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/OrvanLiberacao)

# Before 1.0 every minor version may change the binary interface, so it is part of the SONAME.
if(PROJECT_VERSION_MAJOR EQUAL 0)
    set(ORVAN_SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
else()
    set(ORVAN_SOVERSION ${PROJECT_VERSION_MAJOR})
endif()
if(WIN32)
    # A Windows host loads the DLL by the name the suite gives it, beside the host's executable.
    set(ORVAN_PLUGIN_FILE_NAME orvan_liberacao.dll)
else()
    set(ORVAN_PLUGIN_FILE_NAME
        ${CMAKE_SHARED_LIBRARY_PREFIX}orvan_liberacao${CMAKE_SHARED_LIBRARY_SUFFIX}.${ORVAN_SOVERSION})
endif()

# The RUNPATH of a binary installed in `from` that finds the shared libraries of the library folder.
function(orvan_origin_runpath out from)
    file(RELATIVE_PATH relative /prefix/${from} /prefix/${CMAKE_INSTALL_LIBDIR})
    string(REGEX REPLACE "/$" "" relative "${relative}")
    if(relative STREQUAL "")
        set(${out} "$ORIGIN" PARENT_SCOPE)
    else()
        set(${out} "$ORIGIN/${relative}" PARENT_SCOPE)
    endif()
endfunction()

# orvan_install_library(target EXPORT_NAME name HEADERS dir [DEPENDS target...]) — a shared library
# hosts link against: a runtime package of its own, named after its SONAME as Debian names library
# packages (liborvan_engine.so.0.1 in liborvan-engine0.1), so that the next SONAME installs beside it;
# link name and headers in the -dev package, exported to the CMake package. DEPENDS names the libraries
# of ours it links.
function(orvan_install_library target)
    cmake_parse_arguments(ARG "" "EXPORT_NAME;HEADERS" "DEPENDS" ${ARGN})
    orvan_origin_runpath(runpath ${CMAKE_INSTALL_LIBDIR})
    set_target_properties(${target} PROPERTIES
        VERSION ${PROJECT_VERSION} SOVERSION ${ORVAN_SOVERSION}
        INSTALL_RPATH "${runpath}" EXPORT_NAME ${ARG_EXPORT_NAME})
    install(TARGETS ${target} EXPORT OrvanLiberacaoTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${target} NAMELINK_COMPONENT dev)
    install(DIRECTORY ${ARG_HEADERS} DESTINATION ${ORVAN_INSTALL_INCLUDEDIR} COMPONENT dev)
    string(REPLACE "_" "-" package lib${target})
    if(package MATCHES "[0-9]$")
        string(APPEND package "-")
    endif()
    set_property(GLOBAL APPEND PROPERTY ORVAN_LIBRARY_COMPONENTS ${target})
    set_property(GLOBAL PROPERTY ORVAN_LIBRARY_${target}_PACKAGE ${package}${ORVAN_SOVERSION})
    set_property(GLOBAL PROPERTY ORVAN_LIBRARY_${target}_FILE
        ${CMAKE_SHARED_LIBRARY_PREFIX}${target}${CMAKE_SHARED_LIBRARY_SUFFIX}.${ORVAN_SOVERSION})
    set_property(GLOBAL PROPERTY ORVAN_LIBRARY_${target}_DEPENDS ${ARG_DEPENDS})
endfunction()

# orvan_install_plugin(target) — a library loaded by path (the plug-in, the database extension): into
# the private folder, without a link name.
function(orvan_install_plugin target)
    orvan_origin_runpath(runpath ${ORVAN_INSTALL_PLUGINDIR})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
        set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${ORVAN_SOVERSION})
    endif()
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "${runpath}")
    install(TARGETS ${target} LIBRARY DESTINATION ${ORVAN_INSTALL_PLUGINDIR} COMPONENT runtime NAMELINK_SKIP)
endfunction()

# orvan_install_program(target) — a program of the tools package.
function(orvan_install_program target)
    orvan_origin_runpath(runpath ${CMAKE_INSTALL_BINDIR})
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "${runpath}")
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
endfunction()
