#pragma once

#include <QDateEdit>

namespace platform::controls {

// A masked date field: dd/mm/yyyy, no time of day, calendar on demand. An empty date is allowed
// (the special value text "  /  /    ") because screens may open before any date is known.
class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr, const QString& name = QString());

    void setDate(const QDate& date);
    QDate date() const; // invalid when empty
    void clear() override;
    bool isEmpty() const;
};

} // namespace platform::controls
