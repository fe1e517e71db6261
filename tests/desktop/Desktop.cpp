/*
 * Drives a real X desktop for GUI tests by starting command-line tools, and watches how the
 * application reacts. Input and window requests go through xdotool, while window geometry, parents
 * and stacking order are parsed from the text that xwininfo and xprop print. A tool that fails
 * throws, and Script turns such an exception into a test failure that names the step. Presses
 * counts button presses from the native event stream, and Script runs queued steps from a timer so
 * that the application's event loop keeps turning between them.
 */
#include "Desktop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace desktop {

namespace {

// Runs a tool of the X desktop and returns what it printed. None of the calls waits for the
// application, which only reacts once the test's event loop runs again.
QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // False also when the program could not be started, so a missing tool ends in the same
    // exception as a timeout, a crash or a non-zero exit code.
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        throw std::runtime_error(program.toStdString() + " " + arguments.join(u' ').toStdString() +
                                 " failed: " + process.readAllStandardError().trimmed().toStdString());
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QString xdotool(const QStringList& arguments) {
    return run(QStringLiteral("xdotool"), arguments);
}

// The window manager knows only top-level windows, so a child widget is first replaced by its
// window().
QString idOf(const QWidget* window) {
    return QString::number(window->window()->winId());
}

void clickAt(QPoint global, int clicks) {
    // Move and clicks go in one xdotool call, so no process start comes between two clicks; 60 ms
    // apart, they count as a double click.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
             QString::number(global.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
             QString::number(clicks), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")});
}

QRect geometryOf(WId window) {
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window)});
    // Reads the integer after a label and its colon, minus sign included, since a window may lie
    // partly off the screen. A label that is not in the output gives 0, not an error.
    const auto number = [&info](const char* label) {
        const QRegularExpression pattern(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"));
        return pattern.match(info).captured(1).toInt();
    };
    return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                 number("Height"));
}

} // namespace

bool available() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") &&
           QGuiApplication::platformName() == QStringLiteral("xcb");
}

void click(QWidget* widget, QPoint at) {
    clickAt(widget->mapToGlobal(at), 1);
}

void click(QWidget* widget) {
    click(widget, widget->rect().center());
}

void doubleClickTitleBar(QWidget* window) {
    // Asked of the X server: Qt learns the frame's size only some time after the window is mapped.
    const QRect frame = geometryOf(frameOf(window));
    const QRect client = geometryOf(window->window()->winId());
    // Without a frame, frameOf() returns the client window itself, so both tops are equal and
    // there is nothing to click.
    if (client.top() <= frame.top())
        throw std::runtime_error("the window has no title bar");
    // Halfway between the two top edges: with the frame at y 100 and the client at y 130, the
    // click lands at y 115.
    clickAt(QPoint(frame.center().x(), (frame.top() + client.top()) / 2), 2);
}

void keys(const QStringList& names) {
    xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("40")} + names);
}

void type(const QString& text) {
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
}

void minimize(QWidget* window) {
    xdotool({QStringLiteral("windowminimize"), idOf(window)});
}

void activate(QWidget* window) {
    xdotool({QStringLiteral("windowactivate"), idOf(window)});
}

void moveTo(QWidget* window, QPoint topLeft) {
    xdotool({QStringLiteral("windowmove"), idOf(window), QString::number(topLeft.x()),
             QString::number(topLeft.y())});
}

void toDesktop(QWidget* window, int desktop) {
    xdotool({QStringLiteral("set_desktop_for_window"), idOf(window), QString::number(desktop)});
}

int desktopOf(QWidget* window) {
    return xdotool({QStringLiteral("get_desktop_for_window"), idOf(window)}).trimmed().toInt();
}

void showDesktop(int desktop) {
    xdotool({QStringLiteral("set_desktop"), QString::number(desktop)});
}

QList<WId> stacking() {
    const QString listed =
        run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QList<WId> windows;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (const QRegularExpressionMatch& match : id.globalMatch(listed))
        windows << match.captured().toULongLong(nullptr, 16);
    return windows;
}

WId frameOf(const QWidget* window) {
    // The window manager reparents the client into its frame; the frame is the root's child.
    WId id = window->window()->winId();
    static const QRegularExpression parent(QStringLiteral("Parent window id: (0x[0-9a-fA-F]+)(.*)"));
    // Climbs one parent per pass until the parent is the root. For a client inside a frame, the
    // first pass moves to the frame, and the second sees the root as its parent and returns the
    // frame. The limit of eight keeps an odd window tree from looping on.
    for (int depth = 0; depth < 8; ++depth) {
        const QRegularExpressionMatch match =
            parent.match(run(QStringLiteral("xwininfo"),
                             {QStringLiteral("-tree"), QStringLiteral("-id"), QString::number(id)}));
        if (!match.hasMatch() || match.captured(2).contains(QStringLiteral("(the root window)")))
            return id;
        id = match.captured(1).toULongLong(nullptr, 16);
    }
    return id;
}

bool above(const QWidget* upper, const QWidget* lower) {
    const QList<WId> order = stacking();
    const qsizetype up = order.indexOf(upper->window()->winId());
    const qsizetype down = order.indexOf(lower->window()->winId());
    // indexOf() gives -1 for a window the window manager does not list, so an unlisted window is
    // neither above nor below another. In a list of three, index 2 is above index 0.
    return up >= 0 && down >= 0 && up > down;
}

WId windowAt(QPoint global) {
    const QString where =
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(global.x()),
                 QString::number(global.y()), QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    static const QRegularExpression window(QStringLiteral("WINDOW=(\\d+)"));
    const QRegularExpressionMatch match = window.match(where);
    // 0 is no window's id, so a caller can compare the result directly with frameOf().
    return match.hasMatch() ? match.captured(1).toULongLong() : 0;
}

Presses::Presses(const QWidget* window)
    : m_window(window->window()->winId()) {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr)
        throw std::runtime_error("not on an X server");
    static const char name[] = "XInputExtension";
    xcb_connection_t* connection = x11->connection();
    // xcb hands over replies allocated with malloc, hence the deleter std::free. The length leaves
    // out the terminating zero: 15 characters are sent.
    const std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> xinput(
        xcb_query_extension_reply(connection, xcb_query_extension(connection, sizeof name - 1, name),
                                  nullptr),
        &std::free);
    // The server assigns the opcode at run time, so it has to be asked for. It stays 0 without the
    // extension, and then only core button presses are counted.
    if (xinput && xinput->present)
        m_xinput = xinput->major_opcode;
    // Registered last, so a constructor that throws leaves no filter behind.
    qApp->installNativeEventFilter(this);
}

Presses::~Presses() {
    qApp->removeNativeEventFilter(this);
}

bool Presses::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    xcb_window_t target = XCB_WINDOW_NONE;
    // The top bit marks events sent by another client, so it is masked off: 0x84 and 0x04 are both
    // a button press.
    switch (event->response_type & 0x7f) {
    case XCB_BUTTON_PRESS:
        target = reinterpret_cast<const xcb_button_press_event_t*>(event)->event;
        break;
    case XCB_GE_GENERIC: {
        // An XInput 2 device event: XI_ButtonPress, with its event window at byte 24.
        constexpr uint16_t ButtonPress = 4;
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
        if (m_xinput != 0 && generic->extension == m_xinput && generic->event_type == ButtonPress)
            std::memcpy(&target, reinterpret_cast<const char*>(event) + 24, sizeof target);
        break;
    }
    default:
        break;
    }
    // Only presses whose event window is the top-level window itself count, whichever button was
    // pressed.
    if (target != XCB_WINDOW_NONE && target == m_window)
        ++m_count;
    // False passes the event on to Qt, so counting changes nothing for the application.
    return false;
}

void picture(const QString& name) {
    const QString directory = qEnvironmentVariable("ORVAN_SCREENSHOT_DIR");
    if (directory.isEmpty())
        return;
    const QString path = QDir(directory).filePath(name + QStringLiteral(".png"));
    if (!QGuiApplication::primaryScreen()->grabWindow(0).save(path, "PNG"))
        ADD_FAILURE() << "cannot write " << path.toStdString();
}

Script& Script::when(std::string what, std::function<bool()> ready, std::function<void()> action) {
    // Add the steps before run(): poll() keeps a reference into this vector while an action runs,
    // and growing the vector could move the step away under it.
    m_steps.push_back({std::move(what), std::move(ready), std::move(action)});
    return *this;
}

Script& Script::then(std::string what, std::function<void()> action) {
    // The condition always holds, but the action still waits for its own timer tick, so the
    // application can handle events after the step before.
    return when(
        std::move(what), [] { return true; }, std::move(action));
}

void Script::run(int stepTimeoutMs) {
    m_stepTimeoutMs = stepTimeoutMs;
    m_waitingSince = QDateTime::currentMSecsSinceEpoch();
    connect(&m_timer, &QTimer::timeout, this, &Script::poll, Qt::UniqueConnection);
    m_timer.start(10);
    // Each step has its own time limit, and giving up closes the modal windows this wait runs under.
    while (!m_done)
        QTest::qWait(10);
}

void Script::poll() {
    // An action may run an event loop of its own, and m_busy stops a tick in there from starting
    // another step. The next step therefore needs the action to return; one that only queues a
    // click does so at once, and the modal window opens afterwards.
    if (m_busy || m_done)
        return;
    // Reached one tick after the last action at the earliest. A modal window still open at that
    // point fails the test, because its loop would keep run() from returning.
    if (m_next == m_steps.size()) {
        if (QApplication::activeModalWidget() != nullptr)
            giveUp("the script ended with a modal window open");
        m_done = true;
        m_timer.stop();
        return;
    }
    const Step& step = m_steps[m_next];
    m_busy = true;
    // Qt does not support exceptions leaving a slot, so a failed tool or lookup becomes a test
    // failure here.
    try {
        if (step.ready()) {
            step.action();
            ++m_next;
            // The next step's limit counts from here: with a limit of 10000 ms and this step done
            // at 5000, the next gives up at the first poll after 15000 that finds its condition
            // false.
            m_waitingSince = QDateTime::currentMSecsSinceEpoch();
        } else if (QDateTime::currentMSecsSinceEpoch() - m_waitingSince > m_stepTimeoutMs) {
            giveUp("waited in vain for: " + step.what);
        }
    } catch (const std::exception& error) {
        giveUp(step.what + ": " + error.what());
    }
    m_busy = false;
}

void Script::giveUp(const std::string& why) {
    // The windows are looked up for the message before the loop below closes them.
    QWidget* top = QApplication::activeModalWidget();
    auto* box = qobject_cast<QMessageBox*>(top);
    QWidget* active = QApplication::activeWindow();
    ADD_FAILURE() << why
                  << " (the modal window: " << (top ? top->objectName().toStdString() : std::string("none"))
                  << (box ? " \"" + box->text().toStdString() + "\"" : std::string())
                  << "; the active window: "
                  << (active ? active->objectName().toStdString() : std::string("none")) << ")";
    m_done = true;
    m_timer.stop();
    // Closing one modal window may uncover another, so the active one is looked up again on each
    // pass. Ten passes bound the loop when a window refuses to close.
    for (int i = 0; i < 10; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            break;
        modal->close();
    }
}

} // namespace desktop
