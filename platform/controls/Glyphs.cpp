/*
 * Paints the button pictures with QPainter. glyphIcon opens a painter on a transparent square
 * pixmap, passes its rectangle to the helper or helpers for the glyph, and wraps the result in a
 * QIcon. The helpers place their shapes as fractions of the rectangle they are given, so the same
 * helper works at another size or inside a part of the picture. All of them share one painter,
 * whose pen and brush carry over from one helper to the next, so a helper sets what its own shapes
 * depend on.
 */
#include "platform/controls/Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace platform::controls {

namespace {

const QColor kNavy(0, 0, 128);
const QColor kGreen(0, 128, 0);
const QColor kRed(192, 0, 0);
const QColor kPaper(255, 255, 240);

// In a 20-pixel square the tick runs from (3, 11) down to (8.4, 16.4) and up to (17.6, 4), with a
// pen 3.2 wide.
void drawCheck(QPainter& p, const QRectF& r, const QColor& color) {
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.15, r.top() + r.height() * 0.55);
    path.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.82);
    path.lineTo(r.left() + r.width() * 0.88, r.top() + r.height() * 0.2);
    p.setPen(QPen(color, r.width() * 0.16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // drawPath fills even an open path, so the white brush left by drawBoxes would otherwise fill
    // the angle of the tick.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void drawCross(QPainter& p, const QRectF& r, const QColor& color) {
    p.setPen(QPen(color, r.width() * 0.16, Qt::SolidLine, Qt::RoundCap));
    // The inset leaves room for the thick round caps: at 20 pixels the strokes run between 4.4 and
    // 15.6, and the caps add 1.6.
    const QRectF in = r.adjusted(r.width() * 0.22, r.height() * 0.22, -r.width() * 0.22, -r.height() * 0.22);
    p.drawLine(in.topLeft(), in.bottomRight());
    p.drawLine(in.topRight(), in.bottomLeft());
}

void drawSheet(QPainter& p, const QRectF& r) {
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(kPaper);
    p.drawRect(r.adjusted(r.width() * 0.2, r.height() * 0.08, -r.width() * 0.2, -r.height() * 0.08));
    p.setPen(QPen(Qt::gray, 1));
    // Gives four text lines, at 0.3, 0.45, 0.6 and 0.75. The limit lies well between 0.75 and 0.9,
    // so rounding in the sum cannot change their number.
    for (double y = 0.3; y < 0.85; y += 0.15)
        p.drawLine(QPointF(r.left() + r.width() * 0.3, r.top() + r.height() * y),
                   QPointF(r.right() - r.width() * 0.3, r.top() + r.height() * y));
}

void drawMagnifier(QPainter& p, const QRectF& r) {
    const QRectF lens(r.left() + r.width() * 0.12, r.top() + r.height() * 0.12, r.width() * 0.5,
                      r.height() * 0.5);
    p.setPen(QPen(kNavy, r.width() * 0.1));
    p.setBrush(QColor(200, 230, 255));
    p.drawEllipse(lens);
    p.setPen(QPen(QColor(90, 60, 20), r.width() * 0.16, Qt::SolidLine, Qt::RoundCap));
    // The handle starts near the corner of the lens's bounding box, slightly outside the ellipse;
    // the round cap of the thick pen bridges that gap.
    p.drawLine(QPointF(lens.right() - r.width() * 0.04, lens.bottom() - r.height() * 0.04),
               QPointF(r.right() - r.width() * 0.12, r.bottom() - r.height() * 0.12));
}

// Bit 0 of the mask ticks the upper box and bit 1 the lower: 3 ticks both, 0 neither, 1 only the
// upper.
void drawBoxes(QPainter& p, const QRectF& r, int checkedMask) {
    // Taken from the height for both directions, so the boxes stay square. At 20 pixels a side is
    // 7.2 and the boxes start at 2 and 11.2.
    const double side = r.height() * 0.36;
    for (int i = 0; i < 2; ++i) {
        const QRectF box(r.left() + r.width() * 0.15, r.top() + r.height() * (0.1 + 0.46 * i), side, side);
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawRect(box);
        if (checkedMask & (1 << i))
            drawCheck(p, box, Qt::black);
        p.setPen(QPen(Qt::gray, r.height() * 0.08));
        p.drawLine(QPointF(box.right() + side * 0.4, box.center().y()), QPointF(r.right(), box.center().y()));
    }
}

void drawExit(QPainter& p, const QRectF& r) {
    // An open door with an arrow leaving it.
    const QRectF frame(r.left() + r.width() * 0.12, r.top() + r.height() * 0.08, r.width() * 0.45,
                       r.height() * 0.84);
    p.setPen(QPen(QColor(90, 60, 20), 1));
    p.setBrush(QColor(150, 100, 50));
    p.drawRect(frame);
    QPolygonF leaf;
    // The free edge of the leaf starts lower than the frame and ends just below it, which makes
    // the door look swung open.
    leaf << frame.topLeft() << QPointF(frame.left() + frame.width() * 0.6, frame.top() + frame.height() * 0.1)
         << QPointF(frame.left() + frame.width() * 0.6, frame.bottom() + frame.height() * 0.02)
         << frame.bottomLeft();
    p.setBrush(QColor(210, 160, 90));
    p.drawPolygon(leaf);
    p.setPen(QPen(kRed, r.width() * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double y = r.center().y();
    // At 20 pixels the shaft ends at 18.8 and the pen's half width is 1.2, so the round cap just
    // reaches the right edge. Moving the tip further right would clip it.
    p.drawLine(QPointF(r.left() + r.width() * 0.5, y), QPointF(r.right() - r.width() * 0.06, y));
    p.drawLine(QPointF(r.right() - r.width() * 0.06, y),
               QPointF(r.right() - r.width() * 0.24, y - r.height() * 0.16));
    p.drawLine(QPointF(r.right() - r.width() * 0.06, y),
               QPointF(r.right() - r.width() * 0.24, y + r.height() * 0.16));
}

void drawRefresh(QPainter& p, const QRectF& r) {
    const QRectF arc = r.adjusted(r.width() * 0.18, r.height() * 0.18, -r.width() * 0.18, -r.height() * 0.18);
    p.setPen(QPen(kGreen, r.width() * 0.12, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock. This
    // arc starts at 30 degrees and sweeps 300, leaving a 60-degree gap on the right for the arrow
    // head.
    p.drawArc(arc, 30 * 16, 300 * 16);
    QPolygonF head;
    const QPointF tip(arc.right() + r.width() * 0.02, arc.center().y() - arc.height() * 0.28);
    head << tip + QPointF(-r.width() * 0.2, -r.height() * 0.05)
         << tip + QPointF(r.width() * 0.06, r.height() * 0.14)
         << tip + QPointF(r.width() * 0.1, -r.height() * 0.18);
    // The wide arc pen would otherwise outline the head and swell it.
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    p.drawPolygon(head);
}

// The order makes the overlaps: the body covers the lower end of the paper going in, and the
// printed sheet is then laid over the body.
void drawPrinter(QPainter& p, const QRectF& r) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(
        QRectF(r.left() + r.width() * 0.28, r.top() + r.height() * 0.08, r.width() * 0.44, r.height() * 0.4));
    p.setBrush(QColor(160, 160, 160));
    p.drawRect(QRectF(r.left() + r.width() * 0.08, r.top() + r.height() * 0.42, r.width() * 0.84,
                      r.height() * 0.34));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(r.left() + r.width() * 0.28, r.top() + r.height() * 0.66, r.width() * 0.44,
                      r.height() * 0.26));
}

void drawTable(QPainter& p, const QRectF& r) {
    const QRectF t = r.adjusted(r.width() * 0.1, r.height() * 0.15, -r.width() * 0.1, -r.height() * 0.15);
    p.setPen(QPen(kNavy, 1));
    p.setBrush(Qt::white);
    p.drawRect(t);
    for (int i = 1; i < 3; ++i) {
        // The size is floating point, so the division by 3 keeps its fraction. Two lines each way
        // give nine equal cells.
        p.drawLine(QPointF(t.left(), t.top() + t.height() * i / 3),
                   QPointF(t.right(), t.top() + t.height() * i / 3));
        p.drawLine(QPointF(t.left() + t.width() * i / 3, t.top()),
                   QPointF(t.left() + t.width() * i / 3, t.bottom()));
    }
}

} // namespace

QIcon glyphIcon(Glyph glyph, int size) {
    QPixmap pixmap(size, size);
    // A new pixmap has undefined content, so it must be cleared before painting; the transparent
    // fill also lets the button's background show through.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(0, 0, size, size);
    switch (glyph) {
    case Glyph::Exit:
        drawExit(p, r);
        break;
    case Glyph::Detail:
        drawSheet(p, r);
        // Drawn second to lie over the sheet, in the lower right 70 percent: from 6 to 20 in a
        // 20-pixel picture.
        drawMagnifier(p, r.adjusted(r.width() * 0.3, r.height() * 0.3, 0, 0));
        break;
    case Glyph::Refresh:
        drawRefresh(p, r);
        break;
    case Glyph::Release:
        drawCheck(p, r, kGreen);
        break;
    case Glyph::RemoveRelease:
    case Glyph::Cancel:
        drawCross(p, r, kRed);
        break;
    case Glyph::Print:
        drawPrinter(p, r);
        break;
    case Glyph::Ok:
        drawCheck(p, r, kNavy);
        break;
    case Glyph::Search:
        drawMagnifier(p, r);
        break;
    case Glyph::Table:
        drawTable(p, r);
        break;
    case Glyph::SelectAll:
        drawBoxes(p, r, 3);
        break;
    case Glyph::ClearAll:
        drawBoxes(p, r, 0);
        break;
    case Glyph::InvertSelection:
        drawBoxes(p, r, 1);
        break;
    }
    // Ends painting before the icon takes its implicitly shared copy of the pixmap.
    p.end();
    return QIcon(pixmap);
}

} // namespace platform::controls
