#pragma once

#include <QWidget>

namespace platform::controls {

// An etched rule: a shadow line with a highlight line under it, the way dialogs separate areas.
// Only the shapes the screens use are drawn.
class Bevel : public QWidget {
    Q_OBJECT
public:
    enum class Shape { BottomLine, TopLine, Box };

    explicit Bevel(QWidget* parent = nullptr, const QString& name = QString());

    void setShape(Shape shape);
    Shape shape() const { return m_shape; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape m_shape = Shape::BottomLine;
};

} // namespace platform::controls
