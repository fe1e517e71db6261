#pragma once

#include <optional>
#include <string>
#include <vector>

namespace suite_db {

// An accounting inconsistency that the online accounting noted for the session.
struct Inconsistencia {
    std::optional<double> codigoEmpresa;
    std::string data; // "YYYY-MM-DD HH:MM:SS"
    std::optional<double> chave;
    std::string especie;
    std::string documento;
    std::string descricaoErro;
};

// What the server's packages keep per session. It lives in memory beside the connection, like a
// package variable, so it survives a rollback: the failed accounting that notes inconsistencies is
// rolled back, and the notes must still be there for grava_inconsistencia.
struct SessionState {
    std::optional<double> empresa;
    bool nlsDefinido = false;
    std::vector<Inconsistencia> inconsistencias;
};

} // namespace suite_db
