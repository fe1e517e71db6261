#pragma once

#include "framework/C_Global_Form5.h"

#include <QString>
#include <QVariant>

#include <functional>

class QAction;
class QShowEvent;

namespace platform::controls {
class DBGrid;
class Panel;
class PopupMenu;
class SpeedButton;
} // namespace platform::controls
namespace platform::data {
class DataSource;
class Query;
} // namespace platform::data

// What the search dialogs share: the white tool-bar frame with B_OK, B_Cancela, a separator and the
// hidden B_Tabela, the search area Panel1 under it, and Query with DataSource1 on Data_Base. The
// dialogs with a plain data grid add DBGrid1 with createGrid(). Confirming and cancelling end the
// modal run with OK or Cancel.
class TF_PesquisaGlobalBase : public TF_Global_Form5 {
    Q_OBJECT
public:
    void setCaption(const QString& caption) { setWindowTitle(caption); }

    platform::controls::SpeedButton* B_OK;
    platform::controls::SpeedButton* B_Cancela;
    QWidget* ToolSeparator1;
    platform::controls::SpeedButton* B_Tabela;
    platform::controls::Panel* Panel1;
    platform::controls::DBGrid* DBGrid1 = nullptr;
    platform::data::DataSource* DataSource1;
    platform::data::Query* Query;
    platform::controls::PopupMenu* PopupMenu1 = nullptr; // the dialog's commands
    QAction* Pesquisar1 = nullptr;
    QAction* OK1 = nullptr;
    QAction* Cancela1 = nullptr;
    platform::controls::PopupMenu* PopupMenu2 = nullptr; // on the search area
    QAction* Localizar1 = nullptr;

public slots:
    void B_OKClick();
    void B_CancelaClick();

protected:
    // clientSize is the dialog's fixed client area; buttons are that wide, with their picture above
    // the caption or beside it.
    TF_PesquisaGlobalBase(const QString& name, const QSize& clientSize, int buttonWidth, bool glyphAbove);

    platform::controls::SpeedButton* addButton(const QString& name, const QString& caption,
                                               const QString& hint, std::function<void()> handler);
    // DBGrid1 filling the rest of the dialog, read-only; a double click confirms.
    void createGrid();

    // The pop-up menus: Pesquisar1 (F3), OK1 (Enter) and Cancela1 (Esc) on commandsOwner, so their
    // keys work wherever it holds the focus; Localizar1 (Enter) on the search area runs the search
    // and then moves the focus to the result, unless the search stopped the command.
    void createMenus(QWidget* commandsOwner, const QString& searchCaption, QWidget* searchArea,
                     const QString& localizarCaption, const std::function<void()>& search, QWidget* result);

    // Shows the dialog modally; after OK the current row's value of the column at resultField
    // (counting from 1), null after anything else or when no row is there to choose. Query is closed.
    QVariant showAndPick(int resultField);

    // OK from a search that runs while the dialog is being shown waits for the modal loop to run.
    void confirm();
    // True while the show handling runs (the modal loop has not started yet).
    bool showing() const { return m_showing; }

    // The show handling runs when the dialog becomes visible, not on every show event the window
    // system sends (a restore from minimized sends one too).
    void showEvent(QShowEvent* event) override;

private:
    int m_buttonWidth;
    bool m_glyphAbove;
    bool m_showing = false;
};
