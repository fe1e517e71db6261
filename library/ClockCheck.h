#pragma once

class QDateTime;

namespace orvan::library {

// Whether the server's clock and the local one are further apart than the modal screen tolerates
// (3 h either way, compared to the second).
bool clocksDiffer(const QDateTime& server, const QDateTime& local);

} // namespace orvan::library
