// The screens on the monitors operators have: 1024 × 768, and 2560 × 1440 scaled to 150 % and 200 %
// (the program runs once per desktop: see CMakeLists.txt). Every window lies inside the screen, every
// control the operator sees inside its window (a grid's content scrolls instead), and no caption,
// column header, label or button text is cut. Each screen is pictured when pictures are asked for.

#include "ReleaseDesktop.h"

#include <QAbstractScrollArea>
#include <QGroupBox>
#include <QLabel>

namespace {

using namespace release_desktop;

// The desktop in the pictures' names: the screen's size in pixels and the scale.
QString desktopName() {
    return QStringLiteral("%1-%2")
        .arg(qEnvironmentVariable("ORVAN_DESKTOP_SCREEN", QStringLiteral("1366x768")))
        .arg(qRound(QGuiApplication::primaryScreen()->devicePixelRatio() * 100));
}

bool insideScrollArea(const QWidget* widget, const QWidget* window) {
    for (const QWidget* parent = widget->parentWidget(); parent != nullptr && parent != window;
         parent = parent->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(parent) != nullptr)
            return true;
    return false;
}

QString nameOf(const QWidget* widget) {
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// A text wider than the room it has.
bool cut(const QFont& font, QString text, int room) {
    text.remove(QLatin1Char('&'));
    return !text.isEmpty() && QFontMetrics(font).horizontalAdvance(text) > room;
}

// What in a window breaks the rules, one line a fault.
QStringList faultsOf(QWidget* window) {
    QStringList faults;
    // Scaled, the window manager's frame in whole pixels may come out a pixel larger than the screen's
    // size in scaled ones.
    const int rounding = window->devicePixelRatio() == 1.0 ? 0 : 1;
    const QRect screen =
        window->screen()->availableGeometry().adjusted(-rounding, -rounding, rounding, rounding);
    if (!screen.contains(window->frameGeometry()))
        faults << QStringLiteral("the window %1 (%2,%3 %4x%5) leaves the screen")
                      .arg(nameOf(window))
                      .arg(window->frameGeometry().x())
                      .arg(window->frameGeometry().y())
                      .arg(window->frameGeometry().width())
                      .arg(window->frameGeometry().height());
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->window() != window || insideScrollArea(widget, window))
            continue;
        const QRect at(widget->mapTo(window, QPoint(0, 0)), widget->size());
        if (!window->rect().contains(at))
            faults << nameOf(widget) + QStringLiteral(" lies outside its window");
        if (auto* button = qobject_cast<QAbstractButton*>(widget);
            button && cut(button->font(), button->text(), button->width() - 4))
            faults << QStringLiteral("the button %1 cuts \"%2\"").arg(nameOf(widget), button->text());
        if (auto* label = qobject_cast<QLabel*>(widget);
            label && !label->wordWrap() && cut(label->font(), label->text(), label->contentsRect().width()))
            faults << QStringLiteral("the label %1 cuts \"%2\"").arg(nameOf(widget), label->text());
        if (auto* box = qobject_cast<QGroupBox*>(widget);
            box && cut(box->font(), box->title(), box->width() - 16))
            faults << QStringLiteral("the box %1 cuts \"%2\"").arg(nameOf(widget), box->title());
        if (widget->inherits("platform::grid::GridTableView")) {
            auto* view = static_cast<GridTableView*>(widget);
            if (view->dataController().rowCount() == 0)
                continue;
            for (GridColumn* column : view->visibleColumns()) {
                const QRect cell = view->cellRect(0, column);
                if (cut(view->font(), column->caption(), cell.width() - 6))
                    faults
                        << QStringLiteral("%1 cuts the header \"%2\"").arg(nameOf(widget), column->caption());
            }
        }
    }
    return faults;
}

void expectWhole(QWidget* window, const QString& picture) {
    desktop::picture(QStringLiteral("%1-%2").arg(desktopName(), picture));
    const QStringList faults = faultsOf(window);
    EXPECT_TRUE(faults.isEmpty()) << picture.toStdString() << " at " << desktopName().toStdString() << ":\n"
                                  << faults.join(u'\n').toStdString();
}

// The list and the detail of one order.
void checkListAndDetail(QWidget* list, const QString& detailPicture) {
    QPointer<QWidget> detail;
    desktop::Script script;
    script
        .when("the list framed and laid out", after(500),
              [&] {
                  expectWhole(list, QStringLiteral("lista"));
                  desktop::keys({QStringLiteral("alt+d")});
              })
        .when(
            "the detail up, maximized",
            [&] {
                detail = modal(DetailName);
                return detail && detail->isActiveWindow() && maximized(detail);
            },
            [] {})
        // The window manager's maximize and the layout that follows it.
        .when("the detail laid out", after(500),
              [&] {
                  expectWhole(detail, detailPicture);
                  desktop::keys({QStringLiteral("Escape")});
              })
        .when(
            "Esc closed the detail", [&] { return modal(DetailName) == nullptr; }, [] {});
    script.run();
}

class ScreenGeometryTest : public ReleaseDesktop {
protected:
    // Company 1 releases per slaughter lot unless a case says otherwise.
    explicit ScreenGeometryTest(
        const std::vector<suite_db::Company>& companies = {{.codigo = 1, .utilizaLiberacaoPreco = 1}})
        : ReleaseDesktop(companies) {}

    void SetUp() override {
        ReleaseDesktop::SetUp();
        if (IsSkipped())
            return;
        std::vector<long long> lines;
        order = orderWithLines(3, lines);
    }

    long long order = 0;
};

TEST_F(ScreenGeometryTest, TheListAndTheDetailWithItsLotLines) {
    QWidget* list = openList(order);
    checkListAndDetail(list, QStringLiteral("detalhe-lote"));
}

// The company releases per negotiation: the detail shows the items with their release columns.
class NegotiationGeometryTest : public ScreenGeometryTest {
protected:
    NegotiationGeometryTest()
        : ScreenGeometryTest({{.codigo = 1}}) {}
};

TEST_F(NegotiationGeometryTest, TheListAndTheDetailWithItsItems) {
    QWidget* list = openList(order);
    checkListAndDetail(list, QStringLiteral("detalhe-negociacao"));
}

} // namespace
