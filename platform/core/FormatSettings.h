#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace platform {

// The library-wide date formatting the desktop framework keeps in its format settings. The short
// date format is written the framework's way ("dd/mm/yyyy": m is month, n is minute) and converted
// for Qt where it is used.
class FormatSettings {
public:
    static QString shortDateFormat() { return storage(); }
    static void setShortDateFormat(const QString& format) { storage() = format; }

    static QString dateToStr(const QDate& date) { return date.toString(qtFormat(shortDateFormat())); }
    // The time part is left out at midnight, as the framework does.
    static QString dateTimeToStr(const QDateTime& value) {
        if (!value.isValid())
            return QString();
        if (value.time() == QTime(0, 0))
            return dateToStr(value.date());
        return dateToStr(value.date()) + value.time().toString(QStringLiteral(" HH:mm:ss"));
    }

    static QString qtFormat(const QString& frameworkFormat) {
        QString out;
        out.reserve(frameworkFormat.size());
        for (QChar c : frameworkFormat) {
            if (c == u'm')
                out += u'M';
            else if (c == u'n')
                out += u'm';
            else
                out += c;
        }
        return out;
    }

private:
    static QString& storage() {
        static QString format = QStringLiteral("dd/mm/yyyy");
        return format;
    }
};

} // namespace platform
