#pragma once

#include "platform/grid/GridStyle.h"

#include <QObject>

namespace platform::grid {

// A band of a banded view: a caption over the columns whose band index points at it. Hiding a band
// hides its columns. Owned by its view.
class GridBand : public QObject {
    Q_OBJECT
public:
    GridBand(QObject* view, const QString& caption);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    const GridStyle& headerStyle() const { return m_headerStyle; }
    void setHeaderStyle(const GridStyle& style);

signals:
    void changed();

private:
    QString m_caption;
    bool m_visible = true;
    GridStyle m_headerStyle;
};

} // namespace platform::grid
