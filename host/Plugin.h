#pragma once

#include "host/SharedLibrary.h"
#include "orvan/liberacao.h"
#include "orvan/pesquisa.h"

#include <string>

namespace host {

// The loaded plug-in, its three entries and the search dialogs' interface, found by their undecorated
// names. It stays loaded for the life of the process (SharedLibrary).
class Plugin {
    SharedLibrary m_library;

public:
    explicit Plugin(const std::string& path);

    DBSyncProc dbSync = nullptr;
    Ex_F_LiberacaoCotaOCProc exLiberacaoCotaOC = nullptr;
    LibExitProc libExit = nullptr;
    PesquisasGlobaisProc pesquisasGlobais = nullptr;
};

} // namespace host
