#include "platform/controls/DateEdit.h"

namespace platform::controls {

namespace {
// One day before the earliest date the operator may type stands for "no date".
const QDate kEmpty(1752, 9, 14);
} // namespace

DateEdit::DateEdit(QWidget* parent, const QString& name)
    : QDateEdit(parent) {
    setObjectName(name);
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    setMinimumDate(kEmpty);
    setSpecialValueText(QStringLiteral("  /  /    "));
    setDate(QDate());
}

void DateEdit::setDate(const QDate& date) {
    QDateEdit::setDate(date.isValid() ? date : kEmpty);
}

QDate DateEdit::date() const {
    return isEmpty() ? QDate() : QDateEdit::date();
}

void DateEdit::clear() {
    QDateEdit::setDate(kEmpty);
}

bool DateEdit::isEmpty() const {
    return QDateEdit::date() == kEmpty;
}

} // namespace platform::controls
