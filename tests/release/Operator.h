#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

// Stands in for the operator at the message boxes: answers a confirmation with Yes (or No when told
// so) and a warning with OK, and records every text in order. A probe may look at the world at the
// moment a box shows (what the list row says, what the database holds), to check what came before it.
class Operator : public QObject {
public:
    Operator() {
        connect(&m_poll, &QTimer::timeout, this, &Operator::poll);
        m_poll.start(5);
    }

    void answerNo() { m_yes = false; }
    void onEachBox(std::function<void(const std::string& text)> probe) { m_probe = std::move(probe); }
    const std::vector<std::string>& texts() const { return m_texts; }
    // The captions of each box's buttons, accelerators removed ("Sim/Não", "OK").
    const std::vector<std::string>& buttons() const { return m_buttons; }

private:
    void poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        const std::string text = box->text().toStdString();
        m_texts.push_back(text);
        QStringList captions;
        for (QAbstractButton* button : box->buttons())
            captions << button->text().remove(QLatin1Char('&'));
        m_buttons.push_back(captions.join(QLatin1Char('/')).toStdString());
        if (m_probe)
            m_probe(text);
        QAbstractButton* yes = box->button(QMessageBox::Yes);
        if (yes != nullptr)
            (m_yes ? yes : box->button(QMessageBox::No))->click();
        else
            box->button(QMessageBox::Ok)->click();
    }

    QTimer m_poll;
    std::vector<std::string> m_texts;
    std::vector<std::string> m_buttons;
    std::function<void(const std::string&)> m_probe;
    bool m_yes = true;
};
