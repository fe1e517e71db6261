#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>

namespace platform::ui {

// The library's application object. A plug-in cannot count on the host having created a
// QApplication, so it makes sure one exists. It owns the library-wide forms (they go when it goes),
// keeps the hidden application window, and routes exceptions: Qt does not let exceptions cross its
// event loop, so every event handler runs through guard(), which drops the silent abort and hands
// any other error to the installed handler (or a plain error box when none is installed).
class Application : public QObject {
    Q_OBJECT
public:
    using ExceptionHandler = std::function<void(QObject* sender, const std::exception& error)>;

    static Application& instance(); // created on first use; QApplication ensured
    ~Application() override;
    static void ensureQApplication(); // offscreen when there is no display and no platform set

    QObject* owner() { return this; } // parent of forms "owned by the application object"
    // Widgets cannot have a QObject parent: a form owned by the application object is registered
    // here instead and destroyed with it (at the latest when the QApplication goes).
    void own(QWidget* form);
    // The framework's form creation: a new form of type T, owned by the application object.
    template <typename T> T* createForm() {
        auto* form = new T();
        own(form);
        return form;
    }
    QWidget* hiddenWindow(); // created on first call, never shown
    bool hasHiddenWindow() const { return !m_hiddenWindow.isNull(); }

    void setExceptionHandler(ExceptionHandler handler) { m_handler = std::move(handler); }
    void clearExceptionHandler() { m_handler = nullptr; }
    bool hasExceptionHandler() const { return static_cast<bool>(m_handler); }

    // Routes the exception currently being handled (call inside a catch block).
    void handleCurrentException(QObject* sender);

    // Runs an event handler; nothing escapes it.
    template <typename F> void guard(QObject* sender, F&& handler) noexcept {
        try {
            handler();
        } catch (...) {
            handleCurrentException(sender);
        }
    }

    static void processMessages();             // lets pending events run once
    static void releaseLater(QObject* object); // destroyed once pending events have been handled

private:
    Application();
    static void destroyInstance();
    void showPlainError(const QString& text);
    ExceptionHandler m_handler;
    QPointer<QWidget> m_hiddenWindow;
    QList<QPointer<QWidget>> m_ownedWidgets;
};

} // namespace platform::ui
