# The options of the project's two build configurations, sourced by scripts/test.sh, scripts/run.sh
# and scripts/build-times.sh: run.sh shares test.sh's Release build, which a difference in options
# would reconfigure and rebuild at every change of command. Both need the SQLite ODBC driver that
# scripts/install-deps.sh installs: without it the ODBC tests would be left out and the run stay green.
debug_options=(-DCMAKE_BUILD_TYPE=Debug -DORVAN_SANITIZE=ON -DORVAN_WERROR=ON -DORVAN_BUILD_BENCH=OFF
    -DORVAN_REQUIRE_SQLITE_ODBC=ON)
release_options=(-DCMAKE_BUILD_TYPE=Release -DORVAN_WERROR=ON -DORVAN_REQUIRE_SQLITE_ODBC=ON)
