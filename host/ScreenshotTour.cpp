#include "host/ScreenshotTour.h"

#include "host/UnexpectedWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryFile>
#include <QWidget>

#include <functional>
#include <stdexcept>

namespace host {

namespace {

const QString List = QStringLiteral("F_LiberacaoCotaOC");
const QString Detail = QStringLiteral("F_LiberacaoCotaOCDetalhe");

QAbstractButton* button(QWidget* screen, const char* name) {
    return screen->findChild<QAbstractButton*>(QString::fromLatin1(name));
}

void click(QWidget* screen, const char* name) {
    if (QAbstractButton* found = button(screen, name); found != nullptr && found->isEnabled())
        found->click();
}

// Steps run from an event of their own: a timer is never re-entered while its handler runs, and a
// button that opens a modal window only returns when that window has closed.
void afterThisPoll(QWidget* window, std::function<void()> step) {
    QTimer::singleShot(0, window, std::move(step));
}

// The window the operator is looking at: the innermost modal one, or the list shown without waiting.
QWidget* foreground() {
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal->isVisible())
        return modal;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->objectName() == List)
            return window;
    return nullptr;
}

// The offscreen platform has no window manager to hand size hints or a raise to, and says so for every
// window: noise on the terminal of a run meant to take pictures.
const QStringList PlatformRemarks = {QStringLiteral("This plugin does not support propagateSizeHints()"),
                                     QStringLiteral("This plugin does not support raise()")};
QtMessageHandler g_nextHandler = nullptr;

void withoutPlatformRemarks(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (PlatformRemarks.contains(message))
        return;
    if (g_nextHandler != nullptr)
        g_nextHandler(type, context, message);
}

} // namespace

void ScreenshotTour::preparePlatform() {
    g_nextHandler = qInstallMessageHandler(withoutPlatformRemarks);
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    // The platform reads its screens from a file when it starts; the file stays until the program ends.
    static QTemporaryFile screens(QDir::temp().filePath(QStringLiteral("orvan-screens-XXXXXX.json")));
    if (!screens.open()) {
        qWarning("orvan-host: cannot write the screen settings; the pictures keep the platform's screen");
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return;
    }
    screens.write(
        QStringLiteral(R"({"screens": [{"name": "orvan", "x": 0, "y": 0, "width": %1, "height": %2,)"
                       R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}], "windowFrameMargins": false})")
            .arg(ScreenWidth)
            .arg(ScreenHeight)
            .toUtf8());
    screens.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
}

ScreenshotTour::ScreenshotTour(const QString& directory, UnexpectedWindows& unexpected, QObject* parent)
    : QObject(parent)
    , m_directory(directory)
    , m_unexpected(unexpected) {
    m_timer.setInterval(100);
    connect(&m_timer, &QTimer::timeout, this, &ScreenshotTour::poll);
}

void ScreenshotTour::start() {
    if (!QDir().mkpath(m_directory))
        throw std::runtime_error("cannot create the screenshot folder " + m_directory.toStdString());
    m_timer.start();
}

QStringList ScreenshotTour::missing() const {
    return m_listVisits == 0 ? QStringList{List} : QStringList{};
}

void ScreenshotTour::poll() {
    QWidget* window = foreground();
    // A window is handled once per showing: what it answers is on its way.
    if (window == nullptr || window->property("orvanTourHandled").toBool())
        return;
    const bool messageBox = qobject_cast<QMessageBox*>(window) != nullptr;
    if (!messageBox && window->objectName() != Detail && window->objectName() != List) {
        m_unexpected.handle(window);
        return;
    }
    window->setProperty("orvanTourHandled", true);
    if (messageBox)
        onMessageBox(window);
    else if (window->objectName() == Detail)
        onDetail(window);
    else
        onList(window);
}

void ScreenshotTour::onMessageBox(QWidget* window) {
    auto* box = static_cast<QMessageBox*>(window);
    capture(box, QStringLiteral("%1-%2").arg(box->objectName()).arg(++m_messageBoxes));
    QAbstractButton* answer = box->button(QMessageBox::Yes);
    if (answer == nullptr)
        answer = box->button(QMessageBox::Ok);
    if (answer == nullptr)
        answer = box->escapeButton();
    if (answer != nullptr)
        QTimer::singleShot(0, answer, &QAbstractButton::click);
}

// The list comes back to the foreground after each detail closes; each visit takes the next step.
void ScreenshotTour::onList(QWidget* list) {
    const int visit = ++m_listVisits;
    if (visit == 1)
        capture(list, List);
    auto* empresa = list->findChild<QComboBox*>(QStringLiteral("cmbEmpresa"));
    const bool anotherCompany = empresa != nullptr && empresa->currentIndex() + 1 < empresa->count();
    afterThisPoll(list, [list, empresa, visit, anotherCompany] {
        if (visit == 2 && anotherCompany) {
            // Chosen with the keyboard, as the operator would: the list follows the operator's choices.
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
            QApplication::sendEvent(empresa, &down);
            click(list, "btnLocalizar");
        }
        if (visit == 1 || (visit == 2 && anotherCompany)) {
            click(list, "btnDetalhe"); // returns when the detail has closed
            list->setProperty("orvanTourHandled", false);
        } else {
            click(list, "B_Sair");
        }
    });
}

// A detail in lot-price mode tries a release with nothing ticked, which shows the release's
// confirmation and its warning; then the detail is closed.
void ScreenshotTour::onDetail(QWidget* detail) {
    const QWidget* lote = detail->findChild<QWidget*>(QStringLiteral("gbPrecoLote"));
    const bool lotPrice = lote != nullptr && lote->isVisible();
    capture(detail, Detail + (lotPrice ? QStringLiteral("-lote") : QStringLiteral("-negociacao")));
    afterThisPoll(detail, [detail, lotPrice] {
        if (lotPrice)
            click(detail, "btnLiberar"); // returns when its messages have been answered
        click(detail, "B_Sair");
    });
}

QString writePicture(QWidget* window, const QString& directory, const QString& name) {
    // Let pending layout and paint events run so that the picture shows the settled screen.
    QApplication::processEvents();
    const QString path = QDir(directory).filePath(name + QStringLiteral(".png"));
    if (window->grab().save(path, "PNG"))
        return path;
    qWarning("orvan-host: cannot write %s", qUtf8Printable(path));
    return {};
}

void ScreenshotTour::capture(QWidget* window, const QString& name) {
    const QString path = writePicture(window, m_directory, name);
    if (!path.isEmpty())
        m_written << path;
}

} // namespace host
