/*
 * Loads the library, then looks up four entries in it; one that is missing throws out of the
 * constructor.
 */
#include "host/Plugin.h"

namespace host {

Plugin::Plugin(const std::string& path)
    : m_library(path)
    , dbSync(m_library.entry<DBSyncProc>("DBSync"))
    , exLiberacaoCotaOC(m_library.entry<Ex_F_LiberacaoCotaOCProc>("Ex_F_LiberacaoCotaOC"))
    , libExit(m_library.entry<LibExitProc>("LibExit"))
    , pesquisasGlobais(m_library.entry<PesquisasGlobaisProc>("PesquisasGlobais")) {}

} // namespace host
