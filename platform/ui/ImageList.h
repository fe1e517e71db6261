#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>

namespace platform::ui {

// A list of pictures of one size that controls refer to by index.
class ImageList : public QObject {
    Q_OBJECT
public:
    ImageList(int width, int height, QObject* parent = nullptr)
        : QObject(parent)
        , m_width(width)
        , m_height(height) {}

    int width() const { return m_width; }
    int height() const { return m_height; }
    int count() const { return static_cast<int>(m_images.size()); }
    void add(const QPixmap& image) { m_images.append(image.scaled(m_width, m_height)); }
    QPixmap image(int index) const { return m_images.value(index); }

private:
    int m_width;
    int m_height;
    QList<QPixmap> m_images;
};

} // namespace platform::ui
