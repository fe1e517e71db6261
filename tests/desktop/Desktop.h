#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The X desktop the tests run on, used as a person uses it: the pointer and the keyboard go through
// the X server (xdotool's XTEST input, so the window manager sees them too), and the window manager
// minimizes, activates, maximizes and stacks the windows. Every call returns as soon as the input is
// queued at the server; what the application makes of it is awaited by a Script step.
namespace desktop {

// Whether the tests can run: a display to talk to and the xcb platform.
bool available();

void click(QWidget* widget, QPoint at); // at: in the widget's coordinates
void click(QWidget* widget);            // its centre
// Double-clicks the window manager's title bar above the window, which toggles maximized.
void doubleClickTitleBar(QWidget* window);
// Keys by their X names ("Escape", "Return", "Right"), pressed one after the other.
void keys(const QStringList& names);
void type(const QString& text);
void minimize(QWidget* window);
// What a click on the window's entry in a task bar does: the window manager restores and raises it.
void activate(QWidget* window);
void moveTo(QWidget* window, QPoint topLeft);
void toDesktop(QWidget* window, int desktop);
int desktopOf(QWidget* window);
void showDesktop(int desktop);

// The managed windows as the window manager stacks them, from the bottom up.
QList<WId> stacking();
// Whether the window manager stacks the first window above the second.
bool above(const QWidget* upper, const QWidget* lower);
// The window manager's frame around the window.
WId frameOf(const QWidget* window);
// The frame the real pointer is over, once it is moved to the point (global).
WId windowAt(QPoint global);

// Counts the presses of a pointer button that the X server delivers to the window, read before Qt
// drops them (it does for a window under a modal one): the proof that a click reached the window,
// and so that the window manager, which replays a click on a window only after acting on it, is done
// with it.
class Presses : public QAbstractNativeEventFilter {
public:
    explicit Presses(const QWidget* window);
    ~Presses() override;
    Presses(const Presses&) = delete;
    Presses& operator=(const Presses&) = delete;

    int count() const { return m_count; }
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    WId m_window;
    uint8_t m_xinput = 0; // Qt takes the pointer through the XInput extension when the server has it
    int m_count = 0;
};

// The whole X screen, window manager's frames included, saved as DIR/<name>.png when someone asks
// for pictures (ORVAN_SCREENSHOT_DIR=DIR); nothing otherwise.
void picture(const QString& name);

// Steps that wait for the application to react: each runs its action once its condition holds, in
// order, from a timer, so that a step may open a modal window (whose loop then runs the next steps)
// and never blocks the one that answers it. A step that waits in vain fails the test with its name,
// and every modal window is closed so that the run unwinds.
class Script : public QObject {
public:
    Script& when(std::string what, std::function<bool()> ready, std::function<void()> action);
    Script& then(std::string what, std::function<void()> action);
    // Runs the steps; returns when all ran or one waited in vain.
    void run(int stepTimeoutMs = 10000);

private:
    struct Step {
        std::string what;
        std::function<bool()> ready;
        std::function<void()> action;
    };
    void poll();
    void giveUp(const std::string& why);

    std::vector<Step> m_steps;
    size_t m_next = 0;
    bool m_busy = false;
    bool m_done = false;
    int m_stepTimeoutMs = 0;
    qint64 m_waitingSince = 0;
    QTimer m_timer;
};

} // namespace desktop
