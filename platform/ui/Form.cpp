#include "platform/ui/Form.h"

#include "platform/ui/Application.h"

#include <QApplication>
#include <QKeyEvent>

namespace platform::ui {

Form::Form(QWidget* parent)
    : QDialog(parent) {
    // Key preview must see keys before any child does, including children added later.
    qApp->installEventFilter(this);
}

Form::~Form() = default;

void Form::created() {
    Application::instance().guard(this, [this] { formCreate(); });
}

ModalResult Form::showModal() {
    m_modalResult = ModalResult::None;
    exec();
    return m_modalResult == ModalResult::None ? ModalResult::Cancel : m_modalResult;
}

void Form::showNonModal() {
    setModal(false);
    show();
    raise();
    activateWindow();
}

void Form::closeForm() {
    close();
}

void Form::setModalResult(ModalResult result) {
    m_modalResult = result;
    if (result != ModalResult::None && isVisible() && isModal())
        QDialog::done(static_cast<int>(result));
}

void Form::done(int result) {
    // Closing a modal form any other way (window close, reject) ends it with "cancel".
    if (m_modalResult == ModalResult::None)
        m_modalResult = result == QDialog::Accepted ? ModalResult::Ok : ModalResult::Cancel;
    QDialog::done(result);
}

void Form::release() {
    Application::releaseLater(this);
}

void Form::runFormDestroy() {
    if (m_destroyRan)
        return;
    m_destroyRan = true;
    Application::instance().guard(this, [this] { formDestroy(); });
}

void Form::destroyForm() {
    runFormDestroy();
    delete this;
}

void Form::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The window system sends its own show events on every restore from minimized and on a re-map;
    // only Qt's show, the screen turning visible, is a showing. Running the handler again would reset
    // what the operator ticked and typed.
    if (event->spontaneous())
        return;
    Application::instance().guard(this, [this] { formShow(); });
}

void Form::keyPressEvent(QKeyEvent* event) {
    // Esc closes a screen only through a command of the screen itself (its exit shortcut), never
    // by the dialog's built-in reject.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool Form::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !m_keyPreview || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto* receiver = static_cast<QWidget*>(watched);
    if (receiver->window() != this)
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (keyEvent->text().isEmpty())
        return false;
    if (event == m_lastPreviewed && m_lastPreviewedReceiver &&
        receiver->isAncestorOf(m_lastPreviewedReceiver))
        return false;
    m_lastPreviewed = event;
    m_lastPreviewedReceiver = receiver;

    QChar key = keyEvent->text().at(0);
    Application::instance().guard(this, [this, &key] { formKeyPress(key); });
    return key.isNull();
}

} // namespace platform::ui
