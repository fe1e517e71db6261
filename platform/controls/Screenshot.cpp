#include "platform/controls/Screenshot.h"

#include "platform/core/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QWidget>

namespace platform::controls {

QImage renderWidget(QWidget* widget) {
    const bool wasVisible = widget->isVisible();
    if (!wasVisible) {
        // Layouts and polish only run for a shown widget; without them the grab shows a heap of
        // children at the origin.
        widget->setAttribute(Qt::WA_DontShowOnScreen, true);
        widget->show();
    }
    QCoreApplication::processEvents();
    const QImage image = widget->grab().toImage();
    if (!wasVisible) {
        widget->hide();
        widget->setAttribute(Qt::WA_DontShowOnScreen, false);
    }
    return image;
}

void renderToPng(QWidget* widget, const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!renderWidget(widget).save(path, "PNG"))
        throw Exception("Cannot write the picture " + path.toStdString());
}

} // namespace platform::controls
