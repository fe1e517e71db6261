#pragma once

#include "platform/controls/Glyphs.h"

#include <QToolButton>

#include <functional>

namespace platform::controls {

// The tool-bar button of the screens: flat (the edge shows on hover), picture above the caption,
// never takes the focus (so pressing it leaves the operator's field focused), hint on hover.
// The caption's '&' letter works with Alt. onClick runs its handler inside the application's
// exception guard, which is where every handler must run.
class SpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit SpeedButton(QWidget* parent = nullptr, const QString& name = QString());

    void setCaption(const QString& caption) { setText(caption); }
    QString caption() const { return text(); }
    void setHint(const QString& hint) { setToolTip(hint); }
    QString hint() const { return toolTip(); }
    void setFlat(bool flat) { setAutoRaise(flat); }
    void setGlyph(Glyph glyph);
    void setGlyphAbove(bool above);
    void setCaptionFont(const QFont& font, const QColor& color);

    void onClick(std::function<void()> handler);
    // Runs the click handlers even while the button is disabled, as a menu command that "presses" a
    // button does; QAbstractButton::click() would ignore a disabled button.
    void performClick() { emit clicked(false); }

    // The navy bold 8-point look of every tool-bar button of the screens.
    static QFont toolBarFont();
    static QColor toolBarColor() { return QColor(0, 0, 128); }

protected:
    // Drawn by hand: the style's margins leave no room for a picture and a caption in the 26 pixels
    // the tool bars give a button, so the picture shrinks to what the caption leaves over.
    void paintEvent(QPaintEvent* event) override;
};

} // namespace platform::controls
