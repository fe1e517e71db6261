#pragma once

#include "orvan/liberacao.h"
#include "orvan/pesquisa.h"

#include <string>

namespace host {

// The loaded plug-in, its three entries and the search dialogs' interface. It stays loaded for the life of
// the process: Qt objects of the plug-in outlive any point where unloading would be safe.
class Plugin {
public:
    explicit Plugin(const std::string& path);

    DBSyncProc dbSync = nullptr;
    Ex_F_LiberacaoCotaOCProc exLiberacaoCotaOC = nullptr;
    LibExitProc libExit = nullptr;
    PesquisasGlobaisProc pesquisasGlobais = nullptr;

private:
    void* m_library = nullptr;
};

} // namespace host
