#pragma once

#include <QImage>
#include <QString>

class QWidget;

namespace platform::controls {

// Renders a widget (a whole screen, usually) as it would appear, without a display: a widget that is
// not shown yet is laid out and shown off screen for the grab and hidden again. Used by the tests,
// by the host's --screenshot and by anyone reviewing a screen.
QImage renderWidget(QWidget* widget);

// Writes the rendering as a PNG file; platform::Exception when the file cannot be written.
void renderToPng(QWidget* widget, const QString& path);

} // namespace platform::controls
