#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

namespace host {

// What an unattended run does with a modal window that none of its steps waits for (an error
// dialog, a message box a broken database brings up): it pictures the window into the run's folder,
// closes it so that the step that opened it goes on, and remembers it, so that the run can end by
// saying what it met instead of waiting for a person who is not there.
class UnexpectedWindows : public QObject {
    Q_OBJECT
public:
    explicit UnexpectedWindows(const QString& directory, QObject* parent = nullptr);

    // Once per showing of a window: a reused dialog shown again is handled again.
    void handle(QWidget* window);
    bool empty() const { return m_met.isEmpty(); }
    QStringList written() const { return m_written; }
    // One line per window met: its name and title, what it said, and its picture.
    QString report() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_directory;
    QStringList m_written;
    QStringList m_met;
    QList<QObject*> m_closing; // only compared, never dereferenced
};

} // namespace host
