# Project-wide compiler settings, applied per target so that third-party code is left alone.
set(ORVAN_WARNINGS
    -Wall -Wextra -Wshadow -Wsuggest-override -Wformat=2
    -Wzero-as-null-pointer-constant -Wnon-virtual-dtor)
# Warnings stop our own test and CI builds; a packager's plain configure only shows them, since another
# compiler version may warn where this one does not.
if(ORVAN_WERROR)
    list(APPEND ORVAN_WARNINGS -Werror)
endif()

# The standard library's, Qt's and GoogleTest's headers take most of a source file's compile time;
# precompiled, a target with several sources parses them once.
option(ORVAN_PRECOMPILE_HEADERS "Precompile the library headers that most sources include" ON)

# lld links several times faster than the default linker, which the sanitizer build's debug
# information and the many test programs feel most.
option(ORVAN_FAST_LINKER "Link with lld when the compiler can use it" ON)
if(ORVAN_FAST_LINKER)
    include(CheckLinkerFlag)
    check_linker_flag(CXX -fuse-ld=lld ORVAN_HAS_LLD)
    if(ORVAN_HAS_LLD)
        add_link_options(-fuse-ld=lld)
    endif()
endif()

set(ORVAN_SANITIZER_FLAGS)
if(ORVAN_SANITIZE)
    set(ORVAN_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    # Sanitizers are applied to every target (ours and the test executables) so that the runtime is
    # loaded by the executable before any plug-in is opened.
    add_compile_options(${ORVAN_SANITIZER_FLAGS})
    add_link_options(${ORVAN_SANITIZER_FLAGS})
endif()

# What Debian's packages are built with (`DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags` on
# Debian 12), with stack-clash and control-flow protection besides: these programs hold passwords and
# read XML from the network. PIE is the compilers' default here. FORTIFY_SOURCE needs the optimizer, and
# AddressSanitizer checks the same calls its own way.
option(ORVAN_HARDEN "Compile and link with Debian's hardening flags" ON)
if(ORVAN_HARDEN)
    add_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection
        -Wformat -Werror=format-security)
    if(NOT ORVAN_SANITIZE)
        add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    endif()
    add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
# An optimized build keeps the line tables, which the packages move into their -dbgsym packages: a
# crash at a site then gives a backtrace with functions, files and lines.
set(ORVAN_OPTIMIZED_DEBUG_INFO -g1 CACHE STRING
    "Debug information of the optimized builds (-g1: functions and lines; -g: variables too; empty: none)")
if(ORVAN_OPTIMIZED_DEBUG_INFO)
    add_compile_options($<$<NOT:$<CONFIG:Debug>>:${ORVAN_OPTIMIZED_DEBUG_INFO}>)
endif()
# Coverage-guided fuzzing with clang's libFuzzer (tests/fuzz) steers by the coverage of the code it drives,
# so in the sanitizer build every target carries libFuzzer's counters (the sanitizer runtime gives them a
# home outside a fuzz target); the fuzz targets alone link libFuzzer. Another compiler, or a clang without
# its runtime (Debian's libclang-rt-14-dev), builds without them.
option(ORVAN_LIBFUZZER "Instrument the sanitizer build for libFuzzer and build its fuzz targets" ON)
set(ORVAN_HAS_LIBFUZZER OFF)
if(ORVAN_SANITIZE AND ORVAN_LIBFUZZER AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
    set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=fuzzer)
    check_cxx_source_compiles([[
        #include <cstddef>
        #include <cstdint>
        extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }]] ORVAN_CLANG_HAS_LIBFUZZER)
    unset(CMAKE_REQUIRED_FLAGS)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    if(ORVAN_CLANG_HAS_LIBFUZZER)
        set(ORVAN_HAS_LIBFUZZER ON)
        add_compile_options(-fsanitize=fuzzer-no-link)
    else()
        message(STATUS "clang has no libFuzzer runtime (libclang-rt-14-dev): the fuzz targets are left out")
    endif()
endif()

set(ORVAN_PROJECT_HEADERS ${PROJECT_SOURCE_DIR}/cmake/PrecompiledHeaders.h)
set(ORVAN_TEST_HEADERS ${ORVAN_PROJECT_HEADERS} ${PROJECT_SOURCE_DIR}/tests/support/PrecompiledHeaders.h)

# orvan_target_settings(target [PRECOMPILE header...]) — our warnings, and the project's precompiled
# headers: shared with the targets alike, or, where the target names headers of its own to add, compiled
# for it alone.
function(orvan_target_settings target)
    cmake_parse_arguments(ARG "" "" "PRECOMPILE" ${ARGN})
    orvan_compile_settings(${target})
    if(ARG_PRECOMPILE)
        orvan_precompile_headers(${target} ${ORVAN_PROJECT_HEADERS} ${ARG_PRECOMPILE})
    else()
        orvan_share_headers(${target} project ${ORVAN_PROJECT_HEADERS})
    endif()
endfunction()

function(orvan_compile_settings target)
    target_compile_options(${target} PRIVATE ${ORVAN_WARNINGS})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
        if(NOT ORVAN_SANITIZE)
            target_link_options(${target} PRIVATE -Wl,--no-undefined)
        endif()
    endif()
endfunction()

# orvan_precompile_headers(target header...) — precompiles the headers for a target of several sources
# (a precompiled header costs about two parses of its headers: it pays from two sources on).
function(orvan_precompile_headers target)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    list(LENGTH sources source_count)
    if(ORVAN_PRECOMPILE_HEADERS AND source_count GREATER 1)
        target_precompile_headers(${target} PRIVATE ${ARGN})
    endif()
endfunction()

# The targets a link to `ARGN` brings in for compiling: followed through what each one passes on to its
# users, leaving out what a static library links only for itself.
function(orvan_compile_closure out)
    set(seen)
    set(queue ${ARGN})
    while(queue)
        list(POP_FRONT queue item)
        if(item MATCHES "^::@" OR item MATCHES "^\\$<LINK_ONLY:" OR item IN_LIST seen OR NOT TARGET "${item}")
            continue()
        endif()
        list(APPEND seen ${item})
        get_target_property(aliased ${item} ALIASED_TARGET)
        if(aliased)
            list(APPEND queue ${aliased})
        endif()
        get_target_property(passed ${item} INTERFACE_LINK_LIBRARIES)
        if(passed)
            list(APPEND queue ${passed})
        endif()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

# orvan_share_headers(target set header...) — the target takes its precompiled headers from a target
# that compiles them for every target of the same set, kind (library or program) and Qt modules seen,
# instead of compiling its own: forty copies of the same standard, Qt and GoogleTest headers cost the
# build more processor time than all the tests' own code, and up to a quarter of a gigabyte of disk
# each. GCC takes a shared header only where every macro it mentions is defined alike (CMake's
# -Winvalid-pch turns a refusal into an error in our builds), so the headers test only QT_CORE_LIB and
# QT_WIDGETS_LIB, and leave out QtTest, whose headers read the per-folder QT_TESTCASE_* macros. A
# library and a program differ in -fPIC, which GCC also checks. Clang checks -fPIC and a macro defined
# differently, not one the header never saw: the hosts are told apart by the modules for that reason.
function(orvan_share_headers target set)
    if(NOT ORVAN_PRECOMPILE_HEADERS)
        return()
    endif()
    get_target_property(linked ${target} LINK_LIBRARIES)
    orvan_compile_closure(linked ${linked})
    if(Qt6::Widgets IN_LIST linked)
        set(modules widgets)
    elseif(Qt6::Core IN_LIST linked)
        set(modules core)
    else()
        set(modules noqt)
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
        set(kind program)
    else()
        set(kind library)
    endif()
    set(host orvan_${set}_headers_${kind}_${modules})
    if(NOT TARGET ${host})
        set(source ${CMAKE_BINARY_DIR}/shared_headers/main.cpp)
        file(CONFIGURE OUTPUT ${source} CONTENT "int main() { return 0; }\n")
        if(kind STREQUAL program)
            add_executable(${host} EXCLUDE_FROM_ALL ${source})
            set_target_properties(${host} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/shared_headers)
        else()
            add_library(${host} OBJECT EXCLUDE_FROM_ALL ${source})
        endif()
        set_target_properties(${host} PROPERTIES AUTOMOC OFF)
        if(set STREQUAL test)
            target_link_libraries(${host} PRIVATE GTest::gtest GTest::gmock)
        endif()
        if(modules STREQUAL widgets)
            target_link_libraries(${host} PRIVATE Qt6::Widgets)
        elseif(modules STREQUAL core)
            target_link_libraries(${host} PRIVATE Qt6::Core)
        endif()
        orvan_compile_settings(${host})
        target_precompile_headers(${host} PRIVATE ${ARGN})
    endif()
    target_precompile_headers(${target} REUSE_FROM ${host})
endfunction()

# orvan_add_test(name SOURCES ... LIBS ... [TIMEOUT s]) — one gtest executable registered with ctest.
function(orvan_add_test name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
    orvan_compile_settings(${name})
    orvan_share_headers(${name} test ${ORVAN_TEST_HEADERS})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0;ORVAN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# Sets ORVAN_SQLITE_ODBC_DRIVER to the SQLite ODBC driver's library: where unixODBC's registration
# (odbcinst) says it is, else in the odbc folder of this machine's multiarch library folder or the
# plain one.
function(orvan_find_sqlite_odbc_driver)
    set(multiarch ${CMAKE_LIBRARY_ARCHITECTURE})
    if(NOT multiarch)
        execute_process(COMMAND dpkg-architecture -qDEB_HOST_MULTIARCH
            OUTPUT_VARIABLE multiarch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    set(folders /usr/lib/odbc /usr/local/lib/odbc)
    if(multiarch)
        list(PREPEND folders /usr/lib/${multiarch}/odbc)
    endif()
    set(names libsqlite3odbc.so)
    find_program(ORVAN_ODBCINST odbcinst)
    if(ORVAN_ODBCINST)
        execute_process(COMMAND ${ORVAN_ODBCINST} -q -d -n SQLite3
            OUTPUT_VARIABLE registered ERROR_QUIET)
        # The registration names the library by its path, or by a name the loader looks up.
        if(registered MATCHES "(^|\n)Driver[ \t]*=[ \t]*([^\n]+)")
            string(STRIP "${CMAKE_MATCH_2}" registeredDriver)
            get_filename_component(name "${registeredDriver}" NAME)
            list(PREPEND names ${name})
            if(IS_ABSOLUTE "${registeredDriver}")
                get_filename_component(folder "${registeredDriver}" DIRECTORY)
                list(PREPEND folders ${folder})
            endif()
        endif()
    endif()
    set(ORVAN_SQLITE_ODBC_FOLDERS ${folders} PARENT_SCOPE)
    find_file(ORVAN_SQLITE_ODBC_DRIVER NAMES ${names} PATHS ${folders} NO_DEFAULT_PATH)
endfunction()

# orvan_add_odbc_run(name) — runs the test `name` once more through unixODBC, Debian's SQLite ODBC
# driver and the stand-in's server extension (ORVAN_TEST_DRIVER=odbc), when that driver is installed.
# orvan_run_through_odbc(name) — runs the test `name` that way only (tests of the ODBC driver itself).
option(ORVAN_REQUIRE_SQLITE_ODBC
    "Stop the configure when the SQLite ODBC driver is not found, instead of leaving the ODBC tests out" OFF)
orvan_find_sqlite_odbc_driver()
if(ORVAN_REQUIRE_SQLITE_ODBC AND NOT ORVAN_SQLITE_ODBC_DRIVER)
    string(REPLACE ";" ", " folders "${ORVAN_SQLITE_ODBC_FOLDERS}")
    message(FATAL_ERROR "The SQLite ODBC driver (Debian's libsqliteodbc) was not found, neither where "
        "unixODBC's odbcinst registers it nor in ${folders}: the ODBC tests cannot run without it.")
endif()
function(orvan_odbc_test_properties test executable)
    get_test_property(${test} TIMEOUT timeout)
    if(NOT timeout)
        set(timeout 120)
    endif()
    set_tests_properties(${test} PROPERTIES TIMEOUT ${timeout}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0;ORVAN_SOURCE_DIR=${CMAKE_SOURCE_DIR};ORVAN_TEST_DRIVER=odbc;ORVAN_TEST_ODBC_DRIVER=${ORVAN_SQLITE_ODBC_DRIVER};ORVAN_TEST_SERVER_EXTENSION=$<TARGET_FILE:orvan_server>")
    add_dependencies(${executable} orvan_server)
endfunction()

function(orvan_add_odbc_run name)
    if(NOT ORVAN_SQLITE_ODBC_DRIVER OR NOT TARGET orvan_server)
        message(STATUS "${name}: no SQLite ODBC driver, the ODBC run is left out")
        return()
    endif()
    get_test_property(${name} TIMEOUT timeout)
    add_test(NAME ${name}_odbc COMMAND ${name})
    set_tests_properties(${name}_odbc PROPERTIES TIMEOUT ${timeout})
    orvan_odbc_test_properties(${name}_odbc ${name})
endfunction()

function(orvan_run_through_odbc name)
    orvan_odbc_test_properties(${name} ${name})
endfunction()
