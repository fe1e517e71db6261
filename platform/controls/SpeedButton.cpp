/*
 * Configures a flat tool button and paints it by hand. The setters only change ordinary
 * QToolButton properties such as icon, style, font and palette, and paintEvent reads them back to
 * share the space between picture and caption.
 */
#include "platform/controls/SpeedButton.h"

#include "platform/ui/Application.h"

#include <QPainter>
#include <QStyleOptionToolButton>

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
    // The picture is drawn for the icon size in force now; a later change of icon size does not
    // redraw it.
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
    // Each call adds another handler and replaces none. performClick emits the same signal, so it
    // runs them too.
    connect(this, &QToolButton::clicked, this,
            [this, handler = std::move(handler)] { ui::Application::instance().guard(this, handler); });
}

QFont SpeedButton::toolBarFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    font.setBold(true);
    return font;
}

void SpeedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const bool down = isDown() || isChecked();
    // A flat button shows its panel only while pressed, checked or under the mouse.
    if (!autoRaise() || down || (option.state & QStyle::State_MouseOver))
        style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &painter, this);

    const QFontMetrics metrics(font());
    // A pressed button shifts its content one pixel right and down.
    const QRect area = rect().adjusted(2, 1, -2, -1).translated(down ? 1 : 0, down ? 1 : 0);
    const bool below = toolButtonStyle() == Qt::ToolButtonTextUnderIcon;
    const int captionHeight = text().isEmpty() ? 0 : metrics.height();
    // Below a picture the caption takes its height first. In a 26-pixel button the area is 24
    // high, so a 13-pixel caption leaves a picture of 11, even if the icon size is 16.
    const int side = std::min(iconSize().height(), below ? area.height() - captionHeight : area.height());
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    QRect captionRect = area;
    // When the caption leaves no height, the picture is dropped and the caption gets the whole
    // area.
    if (!icon().isNull() && side > 0) {
        const QPixmap picture = icon().pixmap(QSize(side, side), devicePixelRatio(), mode);
        if (below) {
            painter.drawPixmap(area.center().x() - side / 2 + 1, area.top(), picture);
            captionRect.setTop(area.top() + side);
        } else {
            painter.drawPixmap(area.left(), area.center().y() - side / 2 + 1, picture);
            captionRect.setLeft(area.left() + side + 3);
        }
    }
    // The mnemonic flag keeps the '&' from being measured as a visible character.
    const QString caption =
        metrics.elidedText(text(), Qt::ElideRight, captionRect.width(), Qt::TextShowMnemonic);
    style()->drawItemText(&painter, captionRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic,
                          palette(), isEnabled(), caption, QPalette::ButtonText);
}

} // namespace platform::controls
