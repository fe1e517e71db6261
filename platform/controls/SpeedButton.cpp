#include "platform/controls/SpeedButton.h"

#include "platform/ui/Application.h"

namespace platform::controls {

SpeedButton::SpeedButton(QWidget* parent, const QString& name)
    : QToolButton(parent) {
    setObjectName(name);
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(16, 16));
}

void SpeedButton::setGlyph(Glyph glyph) {
    setIcon(glyphIcon(glyph, iconSize().height()));
}

void SpeedButton::setGlyphAbove(bool above) {
    setToolButtonStyle(above ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
}

void SpeedButton::setCaptionFont(const QFont& font, const QColor& color) {
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::ButtonText, color);
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
}

void SpeedButton::onClick(std::function<void()> handler) {
    connect(this, &QToolButton::clicked, this,
            [this, handler = std::move(handler)] { ui::Application::instance().guard(this, handler); });
}

QFont SpeedButton::toolBarFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setBold(true);
    return font;
}

} // namespace platform::controls
