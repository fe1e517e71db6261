/*
 * Checks three separate pieces of screen support: a layout that docks children to the sides of
 * their parent, the rendering of a widget into a PNG file, and a wait cursor tied to a scope. None
 * of the cases shows a window.
 */
#include "ScreenTestSupport.h"

#include "platform/controls/AlignedLayout.h"
#include "platform/controls/Screenshot.h"
#include "platform/controls/WaitCursor.h"
#include "platform/core/Exception.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

using platform::controls::Align;
using platform::controls::AlignedLayout;

namespace {

TEST(AlignedLayoutTest, SidesTakeTheirExtentAndTheClientTheRest) {
    QWidget parent;
    auto* layout = new AlignedLayout(&parent);
    QWidget top1, top2, bottom, left, client;
    layout->addAligned(&top1, Align::Top, 37);
    layout->addAligned(&top2, Align::Top, 81);
    layout->addAligned(&bottom, Align::Bottom, 27);
    layout->addAligned(&left, Align::Left, 50);
    layout->addAligned(&client, Align::Client);
    parent.resize(400, 300);
    layout->setGeometry(parent.rect());
    // Tops stack in the order added, 37 + 81 = 118. The bottom takes 27 of the 300, which leaves
    // 300 - 118 - 27 = 155 in height for the left side and the client, and 400 - 50 = 350 in width
    // for the client.
    EXPECT_EQ(top1.geometry(), QRect(0, 0, 400, 37));
    EXPECT_EQ(top2.geometry(), QRect(0, 37, 400, 81));
    EXPECT_EQ(bottom.geometry(), QRect(0, 273, 400, 27));
    EXPECT_EQ(left.geometry(), QRect(0, 118, 50, 155));
    EXPECT_EQ(client.geometry(), QRect(50, 118, 350, 155));

    top2.hide();                                // a hidden child gives its space to the others
    layout->addAligned(&top1, Align::Top, 161); // re-aligning changes its extent
    layout->setGeometry(parent.rect());
    // Only top1 and the bottom count now: 300 - 161 - 27 = 112.
    EXPECT_EQ(client.geometry(), QRect(50, 161, 350, 112));
}

TEST(ScreenshotTest, RendersAHiddenWidgetAtItsSize) {
    QWidget widget;
    widget.resize(120, 80);
    widget.setAutoFillBackground(true);
    QPalette pal = widget.palette();
    pal.setColor(QPalette::Window, QColor(10, 36, 106));
    widget.setPalette(pal);
    QTemporaryDir dir;
    // The folder "sub" does not exist yet, so rendering has to create it before it can write.
    const QString path = dir.filePath(QStringLiteral("sub/picture.png"));
    platform::controls::renderToPng(&widget, path);
    const QImage image(path);
    ASSERT_FALSE(image.isNull());
    // The picture is in device pixels, so a ratio of 2 would make it 240 by 160.
    EXPECT_EQ(image.size(), QSize(120, 80) * widget.devicePixelRatio());
    EXPECT_EQ(image.pixelColor(10, 10), QColor(10, 36, 106));
    EXPECT_FALSE(widget.isVisible()) << "a widget that was hidden stays hidden";

    // Folders cannot be created under /proc, which forces the failure to write.
    EXPECT_THROW(platform::controls::renderToPng(&widget, QStringLiteral("/proc/no/such/picture.png")),
                 platform::Exception);
}

TEST(WaitCursorTest, RestoredOnEveryPathOut) {
    try {
        platform::controls::WaitCursor outer;
        // Qt keeps override cursors on a stack, so both objects must take theirs off during
        // unwinding before overrideCursor() can be null again.
        platform::controls::WaitCursor inner;
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throw std::runtime_error("database error");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
