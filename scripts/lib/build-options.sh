# The options of the project's two build configurations, sourced by scripts/test.sh, scripts/run.sh
# and scripts/build-times.sh: run.sh shares test.sh's Release build, which a difference in options
# would reconfigure and rebuild at every change of command.
debug_options=(-DCMAKE_BUILD_TYPE=Debug -DORVAN_SANITIZE=ON -DORVAN_WERROR=ON -DORVAN_BUILD_BENCH=OFF)
release_options=(-DCMAKE_BUILD_TYPE=Release -DORVAN_WERROR=ON)
