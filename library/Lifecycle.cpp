#include "library/Lifecycle.h"

#include "data/U_Datamodule_Library.h"
#include "errors/U_Erro.h"
#include "framework/C_PesquisaGlobal.h"
#include "framework/C_PesquisaGlobal2.h"
#include "framework/C_PesquisaGlobal5.h"
#include "framework/C_PesquisaGlobal5Report.h"
#include "platform/core/Exception.h"
#include "platform/core/FormatSettings.h"
#include "platform/grid/GridLocalizer.h"
#include "platform/ui/Application.h"

#include <engine/Settings.h>

#include <string>

namespace orvan::library {

namespace {

enum class Phase { Loaded, LoadFailed, Exited };

Phase g_phase = Phase::Loaded;
std::string g_loadError;
bool g_handlerInstalled = false;

void loadFailed(const char* why) {
    g_phase = Phase::LoadFailed;
    g_loadError = why;
    qCritical("orvan_liberacao: the library failed to load: %s", why);
}

// Reads the settings file named by the environment, unless the host has read one already.
void loadSettings() {
    engine::Settings::instance();
}

} // namespace

void runLoadSequence() noexcept {
    try {
        platform::ui::Application& application = platform::ui::Application::instance();
        // The host normally loaded the settings already; a library on its own reads them here. A
        // failure is reported and loading goes on: the connection then has no login of its own.
        application.guard(nullptr, [] { loadSettings(); });

        // 1. The grid pack needs no initialisation of its own before its first form.
        // 2. The hidden global search dialogs, then the error form TF_Erro, each owned by the
        //    application object.
        F_PesquisaGlobal = application.createForm<TF_PesquisaGlobal>();
        F_PesquisaGlobal2 = application.createForm<TF_PesquisaGlobal2>();
        F_PesquisaGlobal5 = application.createForm<TF_PesquisaGlobal5>();
        F_PesquisaGlobal5Report = application.createForm<TF_PesquisaGlobal5Report>();
        F_Erro = application.createForm<TF_Erro>();
        // 3. The data module; its creation handler runs at once.
        DataModule_Library = new TDataModule_Library(application.owner());
        // 4.
        platform::FormatSettings::setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    } catch (const std::exception& error) {
        loadFailed(error.what());
    } catch (...) {
        // Nothing may leave this function: the host would end at load.
        loadFailed("an unknown error");
    }
}

namespace {
template <typename T> void freeGlobal(QPointer<T>& reference) {
    T* object = reference;
    reference = nullptr;
    delete object;
}
} // namespace

void runExitSequence() {
    // The multi-select dialog stays with the application object.
    freeGlobal(F_PesquisaGlobal);
    freeGlobal(F_PesquisaGlobal2);
    freeGlobal(F_PesquisaGlobal5);
    // The error form after the search dialogs.
    TF_Erro* erro = F_Erro;
    F_Erro = nullptr;
    if (erro != nullptr)
        erro->destroyForm();
    TDataModule_Library* module = DataModule_Library;
    DataModule_Library = nullptr;
    delete module;
    // The grid pack's finalisation: its captions go back to the built-in ones, so nothing of the
    // translation file outlives the library.
    platform::grid::GridLocalizer::instance().reset();

    // The handler designates the error form that is gone now: nothing may call it any more.
    removeExceptionHandler();
    g_phase = Phase::Exited;
}

void requireUsable(const char* entry) {
    switch (g_phase) {
    case Phase::Exited:
        throw platform::Exception(std::string(entry) +
                                  ": LibExit has finished the library; nothing can be called after it");
    case Phase::LoadFailed:
        throw platform::Exception(std::string(entry) + ": the library failed to load: " + g_loadError);
    case Phase::Loaded:
        break;
    }
    if (DataModule_Library.isNull())
        throw platform::Exception(std::string(entry) +
                                  ": the library's data module is gone (the application was closed)");
}

// The application-wide handler that DBSync installs is the error form's Translate. Without the form
// (the load failed) there is none, and an error that reaches the application shows in the plain
// error box.
namespace {
platform::ui::Application::ExceptionHandler errorFormHandler() {
    if (F_Erro.isNull())
        return nullptr;
    return [](QObject* sender, const std::exception& error) {
        if (F_Erro.isNull())
            throw platform::Exception(error.what());
        F_Erro->Translate(sender, error);
    };
}
} // namespace

void installExceptionHandler() {
    platform::ui::Application::ExceptionHandler handler = errorFormHandler();
    if (!handler)
        return;
    platform::ui::Application::instance().setExceptionHandler(std::move(handler));
    g_handlerInstalled = true;
}

void removeExceptionHandler() {
    if (!g_handlerInstalled)
        return;
    platform::ui::Application::instance().clearExceptionHandler();
    g_handlerInstalled = false;
}

} // namespace orvan::library
