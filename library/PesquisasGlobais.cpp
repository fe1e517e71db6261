#include "orvan/pesquisa.h"

#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/C_PesquisaGlobal5Report.h"

// The suite's screens reach the search dialogs through their interfaces only; a reference that
// LibExit has cleared reads as null.
extern "C" ORVAN_ENTRY const orvan::PesquisasGlobais* ORVAN_STDCALL PesquisasGlobais(void) {
    static orvan::PesquisasGlobais dialogs{};
    dialogs.F_PesquisaGlobal = F_PesquisaGlobal.data();
    dialogs.F_PesquisaGlobal2 = F_PesquisaGlobal2.data();
    dialogs.F_PesquisaGlobal5 = F_PesquisaGlobal5.data();
    dialogs.F_PesquisaGlobal5Report = F_PesquisaGlobal5Report.data();
    return &dialogs;
}
