#include "host/Plugin.h"

#include <dlfcn.h>

#include <stdexcept>

namespace host {

namespace {

template <typename Proc> Proc entry(void* library, const char* name) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr)
        throw std::runtime_error(std::string("the plug-in has no entry ") + name);
    return reinterpret_cast<Proc>(symbol);
}

} // namespace

Plugin::Plugin(const std::string& path) {
    m_library = dlopen(path.c_str(), RTLD_NOW | RTLD_NODELETE);
    if (m_library == nullptr)
        throw std::runtime_error("cannot load the plug-in: " + std::string(dlerror()));
    dbSync = entry<DBSyncProc>(m_library, "DBSync");
    exLiberacaoCotaOC = entry<Ex_F_LiberacaoCotaOCProc>(m_library, "Ex_F_LiberacaoCotaOC");
    libExit = entry<LibExitProc>(m_library, "LibExit");
    pesquisasGlobais = entry<PesquisasGlobaisProc>(m_library, "PesquisasGlobais");
}

} // namespace host
