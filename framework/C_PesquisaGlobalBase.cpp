/*
 * Builds the frame the search dialogs share and runs it as a modal dialog that yields one value.
 * The constructor makes the tool-bar buttons, the search area and the Query and DataSource1 pair;
 * a dialog then adds createGrid and createMenus as it needs them. Buttons, menu keys and the
 * grid's double click all end in a modal result, and showAndPick turns that result into a column
 * value of the current row. m_showing marks the time in which the show handling runs, and confirm
 * depends on it.
 */
#include "framework/C_PesquisaGlobalBase.h"

#include "platform/controls/DBGrid.h"
#include "platform/controls/Panel.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/SpeedButton.h"
#include "platform/controls/ToolBar.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/ui/Application.h"

#include <QShowEvent>
#include <QTimer>

using platform::controls::Align;
using platform::controls::DBGrid;
using platform::controls::Glyph;
using platform::controls::Panel;
using platform::controls::PopupMenu;
using platform::controls::SpeedButton;
using platform::ui::ModalResult;

// The width and the glyph position are stored in the initialiser list because addButton reads both
// members for every button made in the body.
TF_PesquisaGlobalBase::TF_PesquisaGlobalBase(const QString& name, const QSize& clientSize, int buttonWidth,
                                             bool glyphAbove)
    : m_buttonWidth(buttonWidth)
    , m_glyphAbove(glyphAbove) {
    setObjectName(name);
    setWindowTitle(QStringLiteral("Pesquisa "));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(clientSize);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    ToolBar1->setButtonSize(QSize(buttonWidth, 26));
    B_OK = addButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), QString(), [this] { B_OKClick(); });
    B_OK->setGlyph(Glyph::Ok);
    B_Cancela = addButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QString(),
                          [this] { B_CancelaClick(); });
    B_Cancela->setGlyph(Glyph::Cancel);
    ToolSeparator1 = ToolBar1->addSeparator(8, false, QStringLiteral("ToolSeparator1"));
    // B_Tabela gets an empty handler and is hidden at once, so in this state it does nothing for
    // the user.
    B_Tabela = addButton(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), QString(), [] {});
    B_Tabela->setGlyph(Glyph::Table);
    B_Tabela->hide();

    Panel1 = new Panel(this, QStringLiteral("Panel1"));
    alignedLayout()->addAligned(Panel1, Align::Top, 0);

    Query = new platform::data::Query(this);
    Query->setObjectName(QStringLiteral("Query"));
    Query->setDatabaseName(QStringLiteral("Data_Base"));
    // DataSource1 is what createGrid hands to the grid, so a grid shows whatever Query holds
    // without knowing the query itself.
    DataSource1 = new platform::data::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->setDataSet(Query);
}

// Needs ToolBar1 and the two stored layout members. The button is a child of the tool bar, so the
// returned pointer must not be deleted by the caller.
SpeedButton* TF_PesquisaGlobalBase::addButton(const QString& name, const QString& caption,
                                              const QString& hint, std::function<void()> handler) {
    auto* button = new SpeedButton(ToolBar1, name);
    button->setCaption(caption);
    button->setHint(hint);
    button->setFlat(true);
    button->setGlyphAbove(m_glyphAbove);
    button->setCaptionFont(SpeedButton::toolBarFont(), SpeedButton::toolBarColor());
    button->setFixedSize(m_buttonWidth, 26);
    button->onClick(std::move(handler));
    ToolBar1->addItem(button);
    return button;
}

// Call it after the constructor has set up DataSource1; until then DBGrid1 stays null, as it does
// in dialogs with another kind of grid.
void TF_PesquisaGlobalBase::createGrid() {
    DBGrid1 = new DBGrid(this, QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DataSource1);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setMouseTracking(true); // title hot-tracking
    DBGrid1->onDblClick([this] { B_OKClick(); });
    alignedLayout()->addAligned(DBGrid1, Align::Client);
}

void TF_PesquisaGlobalBase::createMenus(QWidget* commandsOwner, const QString& searchCaption,
                                        QWidget* searchArea, const QString& localizarCaption,
                                        const std::function<void()>& search, QWidget* result) {
    PopupMenu1 = new PopupMenu(commandsOwner, QStringLiteral("PopupMenu1"));
    Pesquisar1 =
        PopupMenu1->addItem(QStringLiteral("Pesquisar1"), searchCaption, QKeySequence(Qt::Key_F3), search);
    PopupMenu1->addSeparator();
    OK1 = PopupMenu1->addItem(QStringLiteral("OK1"), QStringLiteral("&OK"), QKeySequence(Qt::Key_Return),
                              [this] { B_OKClick(); });
    Cancela1 = PopupMenu1->addItem(QStringLiteral("Cancela1"), QStringLiteral("&Cancela"),
                                   QKeySequence(Qt::Key_Escape), [this] { B_CancelaClick(); });
    PopupMenu2 = new PopupMenu(searchArea, QStringLiteral("PopupMenu2"));
    // The lambda keeps its own copy of search but only the pointer to result, so that widget must
    // live as long as the menu. An exception from search skips setFocus and leaves the focus in
    // the search area.
    Localizar1 = PopupMenu2->addItem(QStringLiteral("Localizar1"), localizarCaption,
                                     QKeySequence(Qt::Key_Return), [search, result] {
                                         search();
                                         result->setFocus();
                                     });
}

// The field index counts from 0, so resultField 1 reads field(0). Cancel, an inactive query and an
// empty result all give a null QVariant.
QVariant TF_PesquisaGlobalBase::showAndPick(int resultField) {
    QVariant value;
    if (showModal() == ModalResult::Ok && Query->isActive() && Query->recordCount() > 0)
        value = Query->field(resultField - 1).value();
    // The value is read before this point, while the record is still open. The close also runs
    // after a cancel.
    Query->close();
    return value;
}

void TF_PesquisaGlobalBase::B_OKClick() {
    setModalResult(ModalResult::Ok);
}

void TF_PesquisaGlobalBase::B_CancelaClick() {
    setModalResult(ModalResult::Cancel);
}

// Outside the show handling the result is set at once. During it the call is queued with a zero
// timer, which fires only when an event loop runs again; with this as context, the call is dropped
// if the dialog is destroyed first.
void TF_PesquisaGlobalBase::confirm() {
    if (!m_showing) {
        setModalResult(ModalResult::Ok);
        return;
    }
    QTimer::singleShot(0, this, [this] {
        platform::ui::Application::instance().guard(this, [this] { setModalResult(ModalResult::Ok); });
    });
}

void TF_PesquisaGlobalBase::showEvent(QShowEvent* event) {
    // Spontaneous events come from the window system, for example on a restore. They go straight
    // to QDialog, so the form's show handling, and any search it starts, does not run a second
    // time.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    m_showing = true;
    TF_Global_Form5::showEvent(event);
    m_showing = false;
}
