/*
 * Shows a message box and turns the operator's answer into a ModalResult. messageDlg takes the
 * title and icon from the message type, places the box over the active modal widget or else the
 * active window, and blocks until it is answered. While the box is up, a scope object covers an
 * override cursor, if one is set, with the arrow.
 */
#include "platform/ui/MessageDialog.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>

namespace platform::ui {

namespace {

QString titleOf(MessageType type) {
    switch (type) {
    case MessageType::Warning:
        return QStringLiteral("Aviso");
    case MessageType::Error:
        return QStringLiteral("Erro");
    case MessageType::Information:
        return QStringLiteral("Informação");
    case MessageType::Confirmation:
        return QStringLiteral("Confirmação");
    }
    return QString();
}

QMessageBox::Icon iconOf(MessageType type) {
    switch (type) {
    case MessageType::Warning:
        return QMessageBox::Warning;
    case MessageType::Error:
        return QMessageBox::Critical;
    case MessageType::Information:
        return QMessageBox::Information;
    case MessageType::Confirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// A message that comes up in the middle of long work is read and answered with the ordinary pointer,
// not the wait cursor of the work; the work's cursor comes back with the answer.
class PointerWhileShown {
public:
    PointerWhileShown()
        : m_busy(QGuiApplication::overrideCursor() != nullptr) {
        if (m_busy)
            QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    }
    ~PointerWhileShown() {
        if (m_busy)
            QGuiApplication::restoreOverrideCursor();
    }
    PointerWhileShown(const PointerWhileShown&) = delete;
    PointerWhileShown& operator=(const PointerWhileShown&) = delete;

private:
    // Recorded once, so that the destructor pops Qt's override cursor stack exactly when the
    // constructor pushed on it; an unmatched pop would remove the cursor of the work still
    // running.
    bool m_busy;
};

} // namespace

ModalResult messageDlg(const QString& text, MessageType type, MessageButtons buttons) {
    QWidget* parent = QApplication::activeModalWidget();
    if (parent == nullptr)
        parent = QApplication::activeWindow();
    QMessageBox box(iconOf(type), titleOf(type), text, QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("MessageDialog"));
    if (buttons == MessageButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        // Esc or the window's close button counts as No, so a question is never confirmed by
        // dismissing it.
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
    {
        const PointerWhileShown pointer;
        box.exec();
    }
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return ModalResult::Yes;
    case QMessageBox::No:
        return ModalResult::No;
    default:
        // Also covers a box that ended with no button clicked: standardButton then gives NoButton,
        // and a question still counts as refused.
        return buttons == MessageButtons::YesNo ? ModalResult::No : ModalResult::Ok;
    }
}

} // namespace platform::ui
