#pragma once

#include <QWidget>

namespace platform::controls {

// A gap between tool-bar buttons; a divider also draws an etched vertical line in the middle.
class ToolSeparator : public QWidget {
    Q_OBJECT
public:
    ToolSeparator(int width, bool divider, QWidget* parent = nullptr, const QString& name = QString());

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_divider;
};

} // namespace platform::controls
