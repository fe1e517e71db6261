#pragma once

#include <QPlainTextEdit>

namespace platform::controls {

// A multi-line text box. Tab leaves it like any other field (the framework's memo does not want
// tabs); Enter inserts a line break, which is why the screens' Enter rule leaves memos alone.
class Memo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit Memo(QWidget* parent = nullptr, const QString& name = QString());

    // The base every multi-line text box of the framework derives from.
    static bool isMultiLineText(const QWidget* widget);
};

} // namespace platform::controls
