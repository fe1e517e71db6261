/*
 * Implements the library's three exported entries: DBSync attaches the host's database connection,
 * Ex_F_LiberacaoCotaOC opens the screen, and LibExit shuts the library down. Each first calls
 * requireUsable, which throws after a failed load or a finished exit and so protects the later
 * uses of DataModule_Library.
 */
#include "orvan/liberacao.h"

#include "data/U_Datamodule_Library.h"
#include "library/ClockCheck.h"
#include "library/Lifecycle.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageDialog.h"
#include "release/U_LiberacaoCotaOC.h"

#include <engine/Connection.h>

namespace {

// Text that is not a whole number, empty included, selects language 1: " 2 " gives 2, "2x" gives
// 1.
int languageFromParams(const platform::data::Database& database) {
    bool whole = false;
    const int language = database.paramValue(QStringLiteral("LANGUAGE")).trimmed().toInt(&whole);
    return whole ? language : 1;
}

void dbSync(engine::Handle handle) {
    orvan::library::requireUsable("DBSync");
    platform::ui::Application& application = platform::ui::Application::instance();
    application.hiddenWindow();
    orvan::library::installExceptionHandler();

    platform::data::Database& database = *DataModule_Library->Database1;
    database.close();
    database.setHandle(handle);
    QString parametros;
    LeParametrosSessao(parametros);
    // Detach first: the parameter list of a connected database cannot change.
    database.setHandle(nullptr);
    // A closing line break leaves one empty last piece, which is dropped: "A=1\r\nB=2\r\n" gives
    // two parameters.
    QStringList lines = parametros.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    database.setParams(lines);
    database.setHandle(handle);

    DataModule_Library->siLangDispatcher_Main->setActiveLanguage(languageFromParams(database));
}

void exLiberacaoCotaOC(bool modal) {
    orvan::library::requireUsable("Ex_F_LiberacaoCotaOC");
    // The modal loop may free the screen (the application closing under it): free only what is left.
    const QPointer<TF_LiberacaoCotaOC> screen =
        platform::ui::Application::instance().createForm<TF_LiberacaoCotaOC>();
    F_LiberacaoCotaOC = screen;
    const auto destroyScreen = [&screen] {
        if (!screen.isNull())
            screen->destroyForm();
    };
    try {
        // Both clocks are read for non-modal calls too, so a failure here also prevents and frees
        // a non-modal screen.
        const QDateTime server = DataHoraServidor();
        const QDateTime local = QDateTime::currentDateTime();
        if (!modal) {
            // A non-modal screen outlives this call, so it must not reach destroyScreen.
            screen->showNonModal();
            return;
        }
        if (orvan::library::clocksDiffer(server, local))
            platform::ui::warn(
                QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        else
            screen->showModal();
    } catch (...) {
        // Nothing was shown: the screen would only linger hidden.
        destroyScreen();
        throw;
    }
    destroyScreen();
}

} // namespace

extern "C" {

ORVAN_ENTRY void ORVAN_STDCALL DBSync(uintptr_t, void* databaseHandle, uintptr_t) {
    dbSync(databaseHandle);
}

ORVAN_ENTRY void ORVAN_STDCALL Ex_F_LiberacaoCotaOC(uintptr_t, bool modal) {
    exLiberacaoCotaOC(modal);
}

// A second call throws, because the first leaves the library in its exited state.
ORVAN_ENTRY void ORVAN_STDCALL LibExit(void) {
    orvan::library::requireUsable("LibExit");
    orvan::library::runExitSequence();
}

} // extern "C"
