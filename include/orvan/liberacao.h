/* The plug-in's entries, for hosts that load it (dlopen/dlsym or LoadLibrary/GetProcAddress).
 *
 * Calling order: load the library; DBSync with the host's open connection handle (again whenever
 * the host wants the library on another handle); Ex_F_LiberacaoCotaOC as often as needed; LibExit
 * once, after the last screen is closed; then nothing else. All calls on the host's UI thread, after
 * the host has created its QApplication (if it uses Qt at all; otherwise the library makes one).
 *
 * Errors are thrown as C++ exceptions derived from std::exception (engine::Error for the database),
 * so a C++ host catches them around each call. A call after LibExit fails with such an error.
 * Never unload the library while Qt lives (dlopen with RTLD_NODELETE). */
#ifndef ORVAN_LIBERACAO_H
#define ORVAN_LIBERACAO_H

#include <stdint.h>

#ifndef __cplusplus
#include <stdbool.h>
#endif

/* The host's calling convention: stdcall on 32-bit Windows, the platform's default elsewhere. */
#if defined(_WIN32) && !defined(_WIN64)
#define ORVAN_STDCALL __stdcall
#else
#define ORVAN_STDCALL
#endif

#if defined(_WIN32)
#define ORVAN_ENTRY __declspec(dllexport)
#else
#define ORVAN_ENTRY __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Adopts the host's open database connection (a handle the shared engine gave out) and takes over
 * the connection parameters the host wrote into the session table. The word-sized arguments are
 * not read. */
ORVAN_ENTRY void ORVAN_STDCALL DBSync(uintptr_t reserved1, void* databaseHandle, uintptr_t reserved2);

/* Opens the screen "Liberação de Cotas por Ordem de Compra": modal returns when it is closed,
 * otherwise it returns at once and the screen lives on. */
ORVAN_ENTRY void ORVAN_STDCALL Ex_F_LiberacaoCotaOC(uintptr_t reserved, bool modal);

/* Releases the library's global objects. */
ORVAN_ENTRY void ORVAN_STDCALL LibExit(void);

typedef void(ORVAN_STDCALL* DBSyncProc)(uintptr_t, void*, uintptr_t);
typedef void(ORVAN_STDCALL* Ex_F_LiberacaoCotaOCProc)(uintptr_t, bool);
typedef void(ORVAN_STDCALL* LibExitProc)(void);

#ifdef __cplusplus
}
#endif

#endif /* ORVAN_LIBERACAO_H */
