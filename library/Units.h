#pragma once

// The load-time and unload-time steps of the integration units, which run before the library's own
// start-up and after everything else at unload.
namespace orvan::library {

void runUnitLoadSteps() noexcept;
void runUnitUnloadSteps() noexcept;

} // namespace orvan::library
