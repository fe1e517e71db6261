#pragma once

#include "platform/ui/ModalResult.h"

#include <QDialog>
#include <QPointer>

namespace platform::ui {

// A screen of the library: shown modally (showModal returns its modal result; closing a modal form
// gives Cancel) or non-modally (show). Derived screens override the framework events; each override
// runs inside the application's exception guard, so an error in them reaches the exception handler
// and never crosses the event loop.
//
// With keyPreview on, formKeyPress sees every character key typed in any child before that child does;
// setting the key to QChar() swallows it.
class Form : public QDialog {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    ModalResult showModal();
    void showNonModal();
    void closeForm();                        // the framework's Close
    void setModalResult(ModalResult result); // ends a modal run with this result
    ModalResult modalResult() const { return m_modalResult; }
    void release();     // destroyed after pending events
    void destroyForm(); // formDestroy, then delete: the framework's Free

    void setKeyPreview(bool on) { m_keyPreview = on; }
    bool keyPreview() const { return m_keyPreview; }

    // Call once at the end of the most-derived constructor: runs formCreate inside the guard.
    void created();

protected:
    virtual void formCreate() {}
    virtual void formShow() {}
    virtual void formDestroy() {}
    virtual void formKeyPress(QChar& key) { Q_UNUSED(key); }

    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void runFormDestroy();
    ModalResult m_modalResult = ModalResult::None;
    bool m_keyPreview = false;
    bool m_destroyRan = false;
    // A key event that a child ignores travels up to its parents; it is previewed only once.
    const QEvent* m_lastPreviewed = nullptr;
    QPointer<QWidget> m_lastPreviewedReceiver;
};

} // namespace platform::ui
