#pragma once

#include <QColor>
#include <QWidget>

class QHBoxLayout;

namespace platform::controls {

// A row of buttons and separators from the left edge. Items keep their own fixed size; an item
// without one gets the bar's button size. Items are owned by the bar.
class ToolBar : public QWidget {
    Q_OBJECT
public:
    explicit ToolBar(QWidget* parent = nullptr, const QString& name = QString());

    void setButtonSize(const QSize& size) { m_buttonSize = size; }
    QSize buttonSize() const { return m_buttonSize; }
    void setColor(const QColor& color);
    // A flat bar draws no edge of its own; a bar that is not flat has a thin raised edge.
    void setFlat(bool flat);
    bool isFlat() const { return m_flat; }

    void addItem(QWidget* item);
    QWidget* addSeparator(int width, bool divider = false, const QString& name = QString());
    QList<QWidget*> items() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_layout;
    QSize m_buttonSize{23, 22};
    bool m_flat = true;
};

} // namespace platform::controls
