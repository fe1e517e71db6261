#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace platform::data {
class Query;
}

namespace platform::report {

enum class ReportAlignment { Left, Right, Center };

// A font of the report, by family name and size in points.
struct ReportFont {
    QString family = QStringLiteral("Arial");
    double pointSize = 8.0;
    bool bold = false;
    bool italic = false;

    QFont toQFont() const;
};

// What an element needs to know while a page is drawn: where the record comes from, the page it is
// on and the device's scale.
struct ReportContext {
    const data::Query* query = nullptr;
    int record = -1; // -1 outside the detail band
    int pageNumber = 1;
    QString printDate; // the current date, written in the library's short date format
};

// One element of a band, placed in millimetres from the band's top-left corner. Text elements draw
// one line; the memo wraps and stretches its band (see ReportDBMemo).
class ReportElement {
public:
    ReportElement(const QString& name, double leftMm, double topMm, double widthMm, double heightMm);
    virtual ~ReportElement();
    ReportElement(const ReportElement&) = delete;
    ReportElement& operator=(const ReportElement&) = delete;

    const QString& name() const { return m_name; }
    QRectF rectMm() const { return m_rectMm; }
    void setRectMm(const QRectF& rect) { m_rectMm = rect; }

    const ReportFont& font() const { return m_font; }
    void setFont(const ReportFont& font) { m_font = font; }
    ReportAlignment alignment() const { return m_alignment; }
    void setAlignment(ReportAlignment alignment) { m_alignment = alignment; }

    // A data text is cut at its box, so that a long value never runs over its neighbour; labels and
    // system variables grow from their alignment side, as a page number of two digits must.
    bool clipsText() const { return m_clipsText; }
    void setClipsText(bool clips) { m_clipsText = clips; }

    virtual bool stretches() const { return false; }
    // The text the element shows for this record and page; empty for a line.
    virtual QString text(const ReportContext& context) const;
    // Draws the element with its top-left at the device point origin (the band's corner plus its place).
    virtual void draw(QPainter& painter, const QPointF& origin, double dotsPerMm,
                      const ReportContext& context) const;

    Qt::Alignment qtAlignment() const;

private:
    QString m_name;
    QRectF m_rectMm;
    ReportFont m_font;
    ReportAlignment m_alignment = ReportAlignment::Left;
    bool m_clipsText = false;
};

// A fixed text ("caption"); the before-print handler may change it.
class ReportLabel : public ReportElement {
public:
    ReportLabel(const QString& name, const QString& caption, double leftMm, double topMm, double widthMm,
                double heightMm);
    const QString& caption() const { return m_caption; }
    void setCaption(const QString& caption) { m_caption = caption; }
    QString text(const ReportContext& context) const override;

private:
    QString m_caption;
};

// The value of a field of the current record, as the field displays it. With word wrap it breaks at
// the blanks of the value onto as many lines as it takes in its width, and the detail row grows with
// it, as a memo does.
class ReportDBText : public ReportElement {
public:
    ReportDBText(const QString& name, const QString& fieldName, double leftMm, double topMm, double widthMm,
                 double heightMm);
    const QString& fieldName() const { return m_fieldName; }
    QString text(const ReportContext& context) const override;
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on) { m_wordWrap = on; }
    bool stretches() const override { return m_wordWrap; }

private:
    QString m_fieldName;
    bool m_wordWrap = false;
};

// A field's text wrapped at the element's width, on as many lines as it takes: the detail row grows
// with it, and a memo taller than a page continues on the next one.
class ReportDBMemo : public ReportDBText {
public:
    ReportDBMemo(const QString& name, const QString& fieldName, double leftMm, double topMm, double widthMm,
                 double heightMm)
        : ReportDBText(name, fieldName, leftMm, topMm, widthMm, heightMm) {
        setWordWrap(true);
    }
};

// A horizontal line at the element's top, as wide as the element.
class ReportLine : public ReportElement {
public:
    ReportLine(const QString& name, double leftMm, double topMm, double widthMm, double weightPt = 0.75);
    double weightPt() const { return m_weightPt; }
    void draw(QPainter& painter, const QPointF& origin, double dotsPerMm,
              const ReportContext& context) const override;

private:
    double m_weightPt;
};

// A value the report itself supplies: the current date or the page number.
class ReportSystemVariable : public ReportElement {
public:
    enum class Kind { PrintDate, PageNumber };
    ReportSystemVariable(const QString& name, Kind kind, double leftMm, double topMm, double widthMm,
                         double heightMm);
    Kind kind() const { return m_kind; }
    QString text(const ReportContext& context) const override;

private:
    Kind m_kind;
};

} // namespace platform::report
