#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>

#include <string>
#include <utility>
#include <vector>

// Answers every message box the moment it shows: Yes to a confirmation, OK to anything else. A timer
// that polls for the box would add its period to every release; answering from the show event adds
// only the box itself, which the operator's path has too. The texts are kept so that a run that
// met a warning can be told from a clean one.
class BoxAnswerer : public QObject {
public:
    BoxAnswerer() { qApp->installEventFilter(this); }
    ~BoxAnswerer() override { qApp->removeEventFilter(this); }

    std::vector<std::string> takeTexts() { return std::exchange(m_texts, {}); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched)) {
                m_texts.push_back(box->text().toStdString());
                QAbstractButton* answer = box->button(QMessageBox::Yes);
                if (answer == nullptr)
                    answer = box->button(QMessageBox::Ok);
                // Queued: the box's own loop must be running before it can be ended.
                QMetaObject::invokeMethod(answer, &QAbstractButton::click, Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::vector<std::string> m_texts;
};
