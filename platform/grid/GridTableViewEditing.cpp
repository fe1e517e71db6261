// The table view's in-place editors: line, currency, date, memo pop-up and check box, writing the
// query's in-memory copy.
#include "platform/grid/GridTableView.h"

#include "platform/controls/DateEdit.h"
#include "platform/controls/Values.h"
#include "platform/core/Exception.h"
#include "platform/data/Query.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridMemoPopup.h"
#include "platform/grid/GridViewParts.h"

#include <QApplication>
#include <QDoubleValidator>
#include <QKeyEvent>
#include <QLineEdit>

namespace platform::grid {

namespace {

// Currency text is both written into the editor and parsed back with this one locale, so the
// decimal sign shown is the one editorValue accepts.
QLocale operatorLocale() {
    return QLocale(data::Field::defaultLocaleName());
}

} // namespace

// The checks run left to right and stop at the first that fails: a null column is caught before it
// is used, and row -1 (no focused row) before the controller is asked about it. The query must
// also have the column's field, since writeValue needs its index.
bool GridTableView::canEdit(int row, const GridColumn* column) const {
    return m_editingAllowed && column && column->isEditable() && row >= 0 && !m_controller.isGroupRow(row) &&
           query() && fieldIndex(column) >= 0;
}

// True means the key or click was dealt with, not that an editor is now open: it is also returned
// when one was open already and when a check box was merely toggled. The editor opened here hands
// its value back through postEditor, which calls editorValue, closeEditor and writeValue in that
// order; the memo instead writes through its own callback.
bool GridTableView::showEditor(const QString& typed) {
    const int row = focusedRow();
    GridColumn* column = m_focusedColumn;
    if (!canEdit(row, column))
        return false;
    if (isEditing())
        return true;
    const int record = m_controller.recordOf(row);
    const ColumnEditor& editor = column->editor();
    if (editor.kind == ColumnEditor::Kind::CheckBox) {
        toggleCheckBox(row, column);
        return true;
    }
    ensureVisible(row, column);
    const QVariant current = value(record, column);
    // The record is remembered rather than the display row, so the edit still goes to the record
    // it was opened on if the focus moves in the meantime.
    m_editRecord = record;
    m_editColumn = column;
    if (editor.kind == ColumnEditor::Kind::Memo) {
        // The pop-up's callbacks check this guarded pointer, so one that runs after the view is
        // gone does nothing. The record and column are captured by value because closeEditor
        // clears the members.
        QPointer<GridTableView> self(this);
        auto* popup = new MemoPopup(
            this, editor.popupSize, current.toString(),
            [self, record, column](const QString& text) {
                if (self)
                    self->guarded(
                        [&] { self->writeValue(record, column, text.isEmpty() ? QVariant() : text); });
            },
            [self] {
                // closeEditor hides the pop-up while m_closingEditor is set, so a close that began
                // there is not started a second time from here.
                if (self && !self->m_closingEditor)
                    self->closeEditor();
            });
        popup->setAttribute(Qt::WA_DeleteOnClose);
        const QRect cell = cellRect(row, column);
        popup->move(viewport()->mapToGlobal(cell.bottomLeft()));
        m_editor = popup;
        popup->show();
        // Tab takes the operator on to the next cell from the memo too; Enter stays a line break.
        popup->memo()->installEventFilter(this);
        popup->memo()->setFocus();
        // Typed text is inserted into the existing memo, whereas in a line editor it replaces the
        // old value.
        if (!typed.isEmpty())
            popup->memo()->insertPlainText(typed);
        return true;
    }
    QWidget* widget = nullptr;
    if (editor.kind == ColumnEditor::Kind::Date) {
        auto* dateEdit = new controls::DateEdit(viewport());
        dateEdit->setCalendarPopup(false);
        dateEdit->setDate(dateOfValue(current));
        widget = dateEdit;
    } else {
        auto* line = new QLineEdit(viewport());
        line->setFrame(false);
        if (editor.kind == ColumnEditor::Kind::Currency) {
            QLocale locale = operatorLocale();
            // The value is put in the editor without thousands separators: 1234.5 with two
            // decimals becomes 1234 and 50, parted only by the locale's decimal sign.
            locale.setNumberOptions(QLocale::OmitGroupSeparator);
            auto* validator = new QDoubleValidator(-1e15, 1e15, editor.decimals, line);
            validator->setNotation(QDoubleValidator::StandardNotation);
            validator->setLocale(locale);
            line->setValidator(validator);
            line->setAlignment(Qt::AlignRight);
            line->setText(current.isNull() ? QString()
                                           : locale.toString(current.toDouble(), 'f', editor.decimals));
        } else {
            line->setText(current.toString());
        }
        // setText does not consult the validator, so a typed letter can land in a currency cell;
        // editorValue rejects it when the cell is posted. With nothing typed, the whole value is
        // selected and the first key replaces it.
        if (!typed.isEmpty())
            line->setText(typed);
        else
            line->selectAll();
        widget = line;
    }
    // The editor is one pixel narrower and lower than the cell, so a cell of 100 by 18 gets an
    // editor of 99 by 17.
    widget->setGeometry(cellRect(row, column).adjusted(0, 0, -1, -1));
    widget->installEventFilter(this);
    m_editor = widget;
    widget->show();
    widget->setFocus(Qt::OtherFocusReason);
    return true;
}

// An empty line or an invalid date gives a null QVariant, which postEditor writes as null. A date
// comes back as a QDateTime at midnight.
QVariant GridTableView::editorValue() const {
    if (auto* dateEdit = qobject_cast<controls::DateEdit*>(m_editor.data())) {
        const QDate date = dateEdit->date();
        return date.isValid() ? QVariant(QDateTime(date, QTime(0, 0))) : QVariant();
    }
    auto* line = qobject_cast<QLineEdit*>(m_editor.data());
    if (!line || line->text().isEmpty())
        return {};
    if (m_editColumn && m_editColumn->editor().kind == ColumnEditor::Kind::Currency) {
        bool ok = false;
        const double number = operatorLocale().toDouble(line->text(), &ok);
        // The validator lets unfinished input such as a lone minus sign stand, and Enter is taken
        // by eventFilter before the line sees it, so the text has to be checked here.
        if (!ok)
            throw Exception(QStringLiteral("'%1' is not a valid number").arg(line->text()).toStdString());
        return number;
    }
    return line->text();
}

void GridTableView::postEditor() {
    if (!isEditing() || dynamic_cast<MemoPopup*>(m_editor.data())) {
        // The memo posts as it goes; there is nothing left to post.
        closeEditor();
        return;
    }
    // This must come before closeEditor: if the text is not a number the exception leaves here
    // with the editor still open and the operator's text in it. The record and column are copied
    // for the same reason of order, as closeEditor resets them.
    const QVariant edited = editorValue();
    const QVariant current = value(m_editRecord, m_editColumn);
    const int record = m_editRecord;
    GridColumn* column = m_editColumn;
    closeEditor();
    // Only a real change is written, so walking through cells does not put the query into edit.
    // Null against null is no change, null against a value is one, and two values are compared
    // with sameValue.
    if (column &&
        (edited.isNull() != current.isNull() || (!edited.isNull() && !controls::sameValue(edited, current))))
        writeValue(record, column, edited);
}

void GridTableView::cancelEditor() {
    closeEditor();
}

void GridTableView::closeEditor() {
    if (m_closingEditor || !m_editor)
        return;
    // The flag and the cleared members come first because the focus change and the hide below send
    // events straight back into this view, which must then find no editor to post.
    m_closingEditor = true;
    QWidget* editor = m_editor;
    m_editor = nullptr;
    m_editColumn = nullptr;
    m_editRecord = -1;
    const bool hadFocus = editor->isAncestorOf(QApplication::focusWidget()) || editor->hasFocus() ||
                          dynamic_cast<MemoPopup*>(editor);
    editor->removeEventFilter(this);
    // The view takes the focus back before the editor hides: a focused widget that hides passes the
    // focus along the tab chain, which this view would take for Tab and move to the next cell.
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    editor->hide();
    // Deletion is deferred because this is often called from eventFilter, while the editor's own
    // event is still being delivered.
    editor->deleteLater();
    m_closingEditor = false;
    viewport()->update();
}

void GridTableView::toggleCheckBox(int row, GridColumn* column) {
    const int record = m_controller.recordOf(row);
    const ColumnEditor& editor = column->editor();
    // Whatever differs from the checked value counts as unticked, null included, so the first
    // toggle of an empty cell ticks it.
    const bool ticked = controls::sameValue(value(record, column), editor.checkedValue);
    writeValue(record, column, ticked ? editor.uncheckedValue : editor.checkedValue);
}

void GridTableView::writeValue(int record, GridColumn* column, const QVariant& newValue) {
    data::Query* q = query();
    const int index = fieldIndex(column);
    if (!q || index < 0 || record < 0 || record >= q->recordCount())
        return;
    // edit() works on the query's current record, so the focus first moves to the row of the
    // record being written.
    if (q->currentIndex() != record)
        m_controller.setFocusedRow(m_controller.rowOfRecord(record));
    q->edit();
    try {
        q->field(index).setValue(newValue);
        q->post();
    } catch (...) {
        // The failed edit is dropped before the exception goes on, so the query is not left in the
        // edit state with a half-written record.
        q->cancel();
        throw;
    }
}

bool GridTableView::eventFilter(QObject* watched, QEvent* event) {
    auto* memo = dynamic_cast<MemoPopup*>(m_editor.data());
    if (memo != nullptr && watched == memo->memo()) {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (keyEvent->key() != Qt::Key_Tab && keyEvent->key() != Qt::Key_Backtab)
            return false;
        const bool forward = keyEvent->key() == Qt::Key_Tab && !(keyEvent->modifiers() & Qt::ShiftModifier);
        // An exception from postEditor leaves the whole handler, so the move to the next cell is
        // skipped and the focus stays put. The Enter, Tab and arrow handlers below rely on the
        // same order.
        guarded([&] {
            postEditor();
            if (m_nextCellOnTab)
                moveToNextCell(forward);
        });
        return true;
    }
    if (watched != m_editor.data())
        return QAbstractScrollArea::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // The editor claims the keys it acts on, so a menu shortcut on them (Esc closes the screen)
        // does not fire while a cell is being edited.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
            key == Qt::Key_Backtab) {
            event->accept();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const bool isLine = qobject_cast<QLineEdit*>(m_editor.data());
        switch (keyEvent->key()) {
        case Qt::Key_Escape:
            cancelEditor();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            guarded([this] {
                postEditor();
                if (m_nextCellOnEnter)
                    moveToNextCell(true);
            });
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            const bool forward =
                keyEvent->key() == Qt::Key_Tab && !(keyEvent->modifiers() & Qt::ShiftModifier);
            guarded([&] {
                postEditor();
                if (m_nextCellOnTab)
                    moveToNextCell(forward);
            });
            return true;
        }
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Up and Down change rows only from a line editor; the date editor keeps them for
            // stepping the date.
            if (!isLine)
                return false;
            guarded([&] {
                postEditor();
                const int target = nextDataRow(focusedRow(), keyEvent->key() == Qt::Key_Down ? 1 : -1);
                if (target >= 0)
                    focusCell(target, m_focusedColumn);
            });
            return true;
        default:
            return false;
        }
    }
    if (event->type() == QEvent::FocusOut && !m_closingEditor) {
        // A click elsewhere keeps what was typed, as leaving any field does.
        auto* focusEvent = static_cast<QFocusEvent*>(event);
        // A pop-up such as the line's context menu takes the focus only for a while, so the editor
        // stays open under it.
        if (focusEvent->reason() != Qt::PopupFocusReason)
            guarded([this] { postEditor(); });
    }
    return false;
}

} // namespace platform::grid
