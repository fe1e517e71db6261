# The options of the project's two build configurations, sourced by scripts/test.sh, scripts/run.sh
# and scripts/build-times.sh: run.sh shares test.sh's Release build, which a difference in options
# would reconfigure and rebuild at every change of command. Both need the SQLite ODBC driver that
# scripts/install-deps.sh installs: without it the ODBC tests would be left out and the run stay green.
# Both compile with clang: on two cores it builds each configuration in half the time GCC takes (Debug
# with the sanitizers 241 s against 506 s, Release 243 s against 466 s), and the screens run as fast.
# A plain configure takes the system's compiler; GCC builds the project too.
compiler_options=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
debug_options=("${compiler_options[@]}" -DCMAKE_BUILD_TYPE=Debug -DORVAN_SANITIZE=ON -DORVAN_WERROR=ON -DORVAN_BUILD_BENCH=OFF
    -DORVAN_REQUIRE_SQLITE_ODBC=ON)
release_options=("${compiler_options[@]}" -DCMAKE_BUILD_TYPE=Release -DORVAN_WERROR=ON -DORVAN_REQUIRE_SQLITE_ODBC=ON)
