#pragma once

#include "platform/controls/Memo.h"
#include "platform/grid/GridTableView.h"

#include <QFrame>
#include <QVBoxLayout>

#include <functional>

namespace platform::grid {

// The memo editor: a pop-up text box under the cell. Every change is posted at once, so what the
// operator typed is in the query even if the pop-up closes by a click elsewhere.
class GridTableView::MemoPopup : public QFrame {
public:
    MemoPopup(QWidget* parent, const QSize& size, const QString& text,
              std::function<void(const QString&)> edited, std::function<void()> closed)
        : QFrame(parent, Qt::Popup)
        , m_memo(new controls::Memo(this))
        , m_closed(std::move(closed)) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->addWidget(m_memo);
        resize(size);
        m_memo->setPlainText(text);
        m_memo->moveCursor(QTextCursor::End);
        connect(m_memo, &QPlainTextEdit::textChanged, this,
                [this, edited = std::move(edited)] { edited(m_memo->toPlainText()); });
    }
    controls::Memo* memo() const { return m_memo; }

protected:
    void hideEvent(QHideEvent* event) override {
        QFrame::hideEvent(event);
        if (m_closed) {
            auto closed = std::move(m_closed);
            m_closed = nullptr;
            closed();
        }
    }

private:
    controls::Memo* m_memo;
    std::function<void()> m_closed;
};

} // namespace platform::grid
