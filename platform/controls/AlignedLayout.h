#pragma once

#include <QLayout>

#include <vector>

namespace platform::controls {

// How a child claims the space of its parent, the way the desktop framework's forms lay out:
// top and bottom children keep their height and take the whole width, left and right ones keep
// their width, and the client child fills what remains. Children are placed in the order they were
// added within their side, so a second top child sits below the first.
enum class Align { Top, Bottom, Left, Right, Client };

// A layout of aligned children. Hidden children take no space, so showing or hiding a panel
// re-flows the rest without any bookkeeping by the screen.
class AlignedLayout : public QLayout {
public:
    explicit AlignedLayout(QWidget* parent = nullptr);
    ~AlignedLayout() override;

    // extent is the height of a top or bottom child and the width of a left or right one; 0 takes
    // the widget's size hint. Re-adding a widget moves it to the end of its new side.
    void addAligned(QWidget* widget, Align side, int extent = 0);
    void setAlign(QWidget* widget, Align side, int extent = 0) { addAligned(widget, side, extent); }

    void addItem(QLayoutItem* item) override; // plain addWidget() means Client
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return static_cast<int>(m_entries.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Entry {
        QLayoutItem* item;
        Align align;
        int extent;
    };
    int extentOf(const Entry& entry) const;
    QSize totalSize(bool minimum) const;

    std::vector<Entry> m_entries;
};

} // namespace platform::controls
