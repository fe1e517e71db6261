/*
 * Paints the elements of a report band. The base draw() asks the virtual text() for a string and
 * paints it on one line, so labels, field values and system variables differ just in the text they
 * return, while a line replaces draw() instead. Places and sizes are kept in millimetres and the
 * origin arrives in device dots, so sizes are multiplied by dotsPerMm at drawing time.
 */
#include "platform/report/ReportElement.h"

#include "platform/data/Field.h"
#include "platform/data/Query.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace platform::report {

QFont ReportFont::toQFont() const {
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    // The report's positions are measured for the printed page: no hinting that would move glyphs
    // to the pixel grid of whatever device draws it.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

ReportElement::ReportElement(const QString& name, double leftMm, double topMm, double widthMm,
                             double heightMm)
    : m_name(name)
    , m_rectMm(leftMm, topMm, widthMm, heightMm) {}

ReportElement::~ReportElement() = default;

QString ReportElement::text(const ReportContext&) const {
    return QString();
}

Qt::Alignment ReportElement::qtAlignment() const {
    switch (m_alignment) {
    case ReportAlignment::Right:
        return Qt::AlignRight | Qt::AlignTop;
    case ReportAlignment::Center:
        return Qt::AlignHCenter | Qt::AlignTop;
    case ReportAlignment::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

void ReportElement::draw(QPainter& painter, const QPointF& origin, double dotsPerMm,
                         const ReportContext& context) const {
    const QString value = text(context);
    if (value.isEmpty())
        return;
    painter.save();
    painter.setFont(m_font.toQFont());
    painter.setPen(Qt::black);
    // A line of text is never cut at the bottom of a box drawn too low for its font.
    const double lineHeight = painter.fontMetrics().height();
    // The box takes the taller of the element and its font: at 10 dots per mm a 3 mm box is 30
    // dots high, but a font of 38 dots makes it 38.
    const QRectF box(
        origin, QSizeF(m_rectMm.width() * dotsPerMm, std::max(m_rectMm.height() * dotsPerMm, lineHeight)));
    if (m_clipsText) {
        painter.setClipRect(box);
        painter.drawText(box, qtAlignment() | Qt::TextSingleLine, value);
    } else {
        // Without the clip a long text runs past the box on the side its alignment leaves open: to
        // the right for Left, to the left for Right, both ways for Center.
        painter.drawText(box, qtAlignment() | Qt::TextSingleLine | Qt::TextDontClip, value);
    }
    painter.restore();
}

ReportLabel::ReportLabel(const QString& name, const QString& caption, double leftMm, double topMm,
                         double widthMm, double heightMm)
    : ReportElement(name, leftMm, topMm, widthMm, heightMm)
    , m_caption(caption) {}

QString ReportLabel::text(const ReportContext&) const {
    return m_caption;
}

ReportDBText::ReportDBText(const QString& name, const QString& fieldName, double leftMm, double topMm,
                           double widthMm, double heightMm)
    : ReportElement(name, leftMm, topMm, widthMm, heightMm)
    , m_fieldName(fieldName) {
    setClipsText(true);
}

QString ReportDBText::text(const ReportContext& context) const {
    // Outside the detail band the record is -1, so a field text in a header or footer draws
    // nothing.
    if (context.query == nullptr || context.record < 0)
        return QString();
    const data::Field* field = context.query->findField(m_fieldName);
    if (field == nullptr)
        return QString();
    return field->displayTextOf(context.query->valueAt(context.record, field->index()));
}

// Points become millimetres at 25.4 / 72, so the default 0.75 pt gives a rectangle about 0.26 mm
// high.
ReportLine::ReportLine(const QString& name, double leftMm, double topMm, double widthMm, double weightPt)
    : ReportElement(name, leftMm, topMm, widthMm, weightPt * 25.4 / 72.0)
    , m_weightPt(weightPt) {}

void ReportLine::draw(QPainter& painter, const QPointF& origin, double dotsPerMm,
                      const ReportContext&) const {
    painter.save();
    QPen pen(Qt::black);
    pen.setWidthF(m_weightPt * 25.4 / 72.0 * dotsPerMm);
    // A square cap would lengthen the line by half its weight at both ends.
    pen.setCapStyle(Qt::FlatCap);
    painter.setPen(pen);
    // A pen paints half its width to either side of its path, so the path moves down by half to
    // keep the top edge at the origin.
    const double y = origin.y() + pen.widthF() / 2;
    painter.drawLine(QPointF(origin.x(), y), QPointF(origin.x() + rectMm().width() * dotsPerMm, y));
    painter.restore();
}

ReportSystemVariable::ReportSystemVariable(const QString& name, Kind kind, double leftMm, double topMm,
                                           double widthMm, double heightMm)
    : ReportElement(name, leftMm, topMm, widthMm, heightMm)
    , m_kind(kind) {}

QString ReportSystemVariable::text(const ReportContext& context) const {
    switch (m_kind) {
    case Kind::PageNumber:
        return QString::number(context.pageNumber);
    case Kind::PrintDate:
        break;
    }
    return context.printDate;
}

} // namespace platform::report
