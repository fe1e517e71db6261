#include "library/Lifecycle.h"
#include "library/Units.h"

// Runs the load sequence when the host loads the library. Initialisers run in link order, and this
// object is linked after everything else (see CMakeLists.txt), so every unit's own initialisation
// (registrations, tables, the globals the load sequence sets) has run by then.
__attribute__((constructor)) static void orvanLibraryLoaded() {
    orvan::library::runUnitLoadSteps();
    orvan::library::runLoadSequence();
}

// The integration units' unload steps run when the library is unloaded (at process exit, since the
// host keeps it loaded while Qt lives).
__attribute__((destructor)) static void orvanLibraryUnloaded() {
    orvan::library::runUnitUnloadSteps();
}
