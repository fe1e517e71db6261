// The application object's exception routing and deferred release, which every event handler and
// the library's DBSync rely on.

#include "ModalWatcher.h"

#include "platform/core/Exception.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/MessageDialog.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

using platform::ui::Application;

namespace {

// What the installed handler last received, with a count that tells a dropped error from a routed
// one.
struct Routed {
    QObject* sender = nullptr;
    std::string what;
    int calls = 0;
};

class ApplicationTest : public testing::Test {
protected:
    void SetUp() override { install(); }
    // Separate from SetUp so that a test can put the handler back after clearing it. The handler
    // records its arguments before it may throw, so they are kept even when it fails.
    void install() {
        Application::instance().setExceptionHandler([this](QObject* from, const std::exception& error) {
            ++routed.calls;
            routed.sender = from;
            routed.what = error.what();
            if (handlerFails)
                throw std::runtime_error("the handler failed too");
        });
    }
    // The handler captures this fixture while the application object outlives it, so it must be
    // removed before the fixture is destroyed.
    void TearDown() override { Application::instance().clearExceptionHandler(); }

    Routed routed;
    bool handlerFails = false;
    QObject sender;
};

TEST_F(ApplicationTest, TheSilentAbortIsDroppedAndOtherErrorsReachTheHandler) {
    ModalWatcher watcher;
    Application::instance().guard(&sender, [] { throw platform::Abort(); });
    EXPECT_EQ(routed.calls, 0);
    Application::instance().guard(&sender, [] { throw platform::Exception("Erro de teste"); });
    EXPECT_EQ(routed.calls, 1);
    EXPECT_EQ(routed.sender, &sender);
    EXPECT_EQ(routed.what, "Erro de teste");
    // Gives a box that was only posted the chance to appear before the watcher is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(watcher.seen().empty()) << "nothing but the handler reports the error";
}

TEST_F(ApplicationTest, WithoutAHandlerOrWhenItFailsAPlainErrorBoxShowsTheMessage) {
    struct Case {
        const char* what;
        bool installed;
        bool fails;
        const char* shown;
    };
    const Case cases[] = {
        {"no handler", false, false, "Erro de teste"},
        {"the handler fails", true, true, "the handler failed too"},
    };
    // The first case removes the handler, so the second has to install it again. When the handler
    // itself throws, the box shows the handler's message and not the original one.
    for (const Case& c : cases) {
        if (c.installed)
            install();
        else
            Application::instance().clearExceptionHandler();
        handlerFails = c.fails;
        ModalWatcher watcher;
        Application::instance().guard(&sender, [] { throw platform::Exception("Erro de teste"); });
        ASSERT_EQ(watcher.seen().size(), 1u) << c.what;
        EXPECT_EQ(watcher.seen()[0].name, "MessageDialog") << c.what;
        EXPECT_EQ(watcher.seen()[0].text, c.shown) << c.what;
    }
}

// A warning raised in the middle of long work is answered with the ordinary pointer, and the work's
// wait cursor is back once it is.
TEST_F(ApplicationTest, AMessageDuringLongWorkShowsThePointerNotTheWaitCursor) {
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    Qt::CursorShape whileShown = Qt::WaitCursor;
    QTimer look;
    // The timer can fire only while an event loop runs, which here is the dialog's own. The shape
    // starts as the wait cursor, so a timer that never sees the dialog makes the test fail instead
    // of passing unnoticed.
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != nullptr)
            whileShown = QGuiApplication::overrideCursor()->shape();
    });
    look.start(5);
    {
        ModalWatcher watcher;
        platform::ui::warn(QStringLiteral("Informe uma Justificativa"));
        ASSERT_EQ(watcher.seen().size(), 1u);
    }
    EXPECT_EQ(whileShown, Qt::ArrowCursor);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor) << "the work's cursor is not back";
    // Override cursors form a stack. Removing the work's cursor must leave it empty, which shows
    // that the message removed what it had added.
    QGuiApplication::restoreOverrideCursor();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A form whose show handler fails and that counts its destroy handler.
class FailingForm : public platform::ui::Form {
public:
    explicit FailingForm(int& destroyed)
        : m_destroyed(destroyed) {
        created();
    }

protected:
    void formShow() override { throw platform::Exception("show failed"); }
    void formDestroy() override { ++m_destroyed; }

private:
    // A reference to the test's counter, because the count is read after the form has been
    // deleted.
    int& m_destroyed;
};

TEST_F(ApplicationTest, AnErrorInAFormHandlerNeverCrossesTheModalLoop) {
    int destroyed = 0;
    auto* form = new FailingForm(destroyed);
    ModalWatcher watcher;
    // The throwing show handler ends the modal call with Cancel, and the error reaches the
    // application's handler instead of the caller.
    EXPECT_EQ(form->showModal(), platform::ui::ModalResult::Cancel);
    EXPECT_EQ(routed.what, "show failed");

    // Becomes null when the form is destroyed, so the deletion can be observed without touching
    // freed memory.
    QPointer<FailingForm> guard(form);
    form->release();
    EXPECT_TRUE(guard) << "released only once pending events have run";
    QCoreApplication::processEvents();
    EXPECT_FALSE(guard);
    EXPECT_EQ(destroyed, 1);
}

} // namespace
