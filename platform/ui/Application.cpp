#include "platform/ui/Application.h"

#include "platform/core/Exception.h"
#include "platform/ui/Form.h"
#include "platform/ui/MessageDialog.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMetaObject>
#include <QTranslator>

namespace platform::ui {

namespace {

Application* g_instance = nullptr;

// Qt's own dialogs and message-box buttons speak the operators' language; Qt's translation catalogue
// for it comes from the distribution. Without it they stay in English, which is no reason to fail.
void installPlatformTranslations() {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QStringLiteral("pt_BR")), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

Application::Application() {
    setObjectName(QStringLiteral("Application"));
}

Application::~Application() {
    // Forms first, newest first, so that a form never outlives what it was created after.
    const auto owned = m_ownedWidgets;
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        QWidget* widget = it->data();
        if (widget == nullptr)
            continue;
        if (auto* form = qobject_cast<Form*>(widget))
            form->destroyForm();
        else
            delete widget;
    }
    delete m_hiddenWindow.data();
}

Application& Application::instance() {
    if (g_instance == nullptr) {
        ensureQApplication();
        g_instance = new Application();
        // A child of the QApplication, so that the library's objects can be found by name from it.
        g_instance->setParent(QCoreApplication::instance());
        installPlatformTranslations();
        // Post routines run at the very start of the QApplication's destructor, while widgets can
        // still be destroyed: the application object's forms go there at the latest.
        qAddPostRoutine(&Application::destroyInstance);
    }
    return *g_instance;
}

void Application::destroyInstance() {
    Application* instance = g_instance;
    g_instance = nullptr;
    delete instance;
}

void Application::ensureQApplication() {
    if (QCoreApplication* existing = QCoreApplication::instance()) {
        if (qobject_cast<QApplication*>(existing) == nullptr)
            throw platform::Exception("The host runs Qt without widgets; the library needs a QApplication");
        return;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The host has no Qt of its own: this application lives as long as the process.
    static int argc = 1;
    static char name[] = "orvan";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

void Application::own(QWidget* form) {
    if (form != nullptr && !m_ownedWidgets.contains(form))
        m_ownedWidgets.append(form);
    m_ownedWidgets.removeAll(nullptr);
}

QWidget* Application::hiddenWindow() {
    if (m_hiddenWindow.isNull()) {
        m_hiddenWindow = new QWidget();
        m_hiddenWindow->setObjectName(QStringLiteral("ApplicationWindow"));
    }
    return m_hiddenWindow;
}

void Application::handleCurrentException(QObject* sender) {
    try {
        throw;
    } catch (const platform::Abort&) {
        return;
    } catch (const std::exception& error) {
        if (!m_handler) {
            showPlainError(QString::fromStdString(error.what()));
            return;
        }
        try {
            m_handler(sender, error);
        } catch (const platform::Abort&) {
        } catch (const std::exception& handlerError) {
            // The handler itself failed: what it could not report is shown plainly.
            showPlainError(QString::fromStdString(handlerError.what()));
        } catch (...) {
            showPlainError(QStringLiteral("Unknown error"));
        }
    } catch (...) {
        showPlainError(QStringLiteral("Unknown error"));
    }
}

void Application::showPlainError(const QString& text) {
    try {
        messageDlg(text, MessageType::Error, MessageButtons::Ok);
    } catch (...) {
        qCritical("%s", qUtf8Printable(text));
    }
}

void Application::processMessages() {
    QCoreApplication::processEvents();
}

void Application::releaseLater(QObject* object) {
    QPointer<QObject> target(object);
    QMetaObject::invokeMethod(
        &instance(),
        [target] {
            if (auto* form = qobject_cast<Form*>(target.data()))
                form->destroyForm();
            else
                delete target.data();
        },
        Qt::QueuedConnection);
}

} // namespace platform::ui
