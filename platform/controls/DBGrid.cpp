#include "platform/controls/DBGrid.h"

#include "platform/controls/DataSetTableModel.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/ui/Application.h"

#include <QHeaderView>

namespace platform::controls {

namespace {

constexpr int IndicatorWidth = 14;

// The record indicator column has a fixed width, which Qt's own header measures anyway from the
// captions of up to two hundred rows on every layout after a reset: on a search of many thousand
// rows, a good part of the grid's own work.
class IndicatorHeader : public QHeaderView {
public:
    explicit IndicatorHeader(QWidget* parent)
        : QHeaderView(Qt::Vertical, parent) {
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    QSize sizeHint() const override { return {IndicatorWidth, defaultSectionSize()}; }
};

} // namespace

DBGrid::DBGrid(QWidget* parent, const QString& name)
    : QTableView(parent)
    , m_model(new DataSetTableModel(this)) {
    setObjectName(name);
    setVerticalHeader(new IndicatorHeader(this));
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setShowGrid(true);
    setTabKeyNavigation(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    // Columns are sized from the rows on screen, as the suite's grids always were, never from
    // content far below: measuring a thousand rows of text per column is most of an open's cost.
    horizontalHeader()->setResizeContentsPrecision(0);
    QFont titleFont = horizontalHeader()->font();
    titleFont.setBold(true);
    horizontalHeader()->setFont(titleFont);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    verticalHeader()->setFixedWidth(IndicatorWidth);

    connect(m_model, &DataSetTableModel::currentRecordChanged, this, &DBGrid::followCurrentRecord);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        fitColumnsToShownRows();
        if (data::Query* q = m_model->query())
            followCurrentRecord(q->currentIndex());
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (current.isValid() && current.row() != previous.row())
                    moveQueryTo(current.row());
            });
}

void DBGrid::setDataSource(data::DataSource* source) {
    m_model->setDataSource(source);
}

data::DataSource* DBGrid::dataSource() const {
    return m_model->dataSource();
}

void DBGrid::setFieldHidden(const QString& fieldName, bool hidden) {
    m_model->setFieldHidden(fieldName, hidden);
}

int DBGrid::fieldColumnCount() const {
    return m_model->columnCount();
}

int DBGrid::selectedIndex() const {
    if (m_model->columnCount() == 0)
        return -1;
    return std::max(0, currentIndex().column());
}

void DBGrid::setSelectedIndex(int column) {
    if (column < 0 || column >= m_model->columnCount())
        return;
    const int row = std::max(0, currentIndex().row());
    if (row < m_model->rowCount())
        setCurrentIndex(m_model->index(row, column));
}

QString DBGrid::selectedFieldName() const {
    data::Query* q = m_model->query();
    const int fieldIndex = m_model->fieldIndexOfColumn(selectedIndex());
    return q && fieldIndex >= 0 ? q->field(fieldIndex).fieldName() : QString();
}

void DBGrid::onTitleClick(std::function<void(const QString& fieldName)> handler) {
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this, handler = std::move(handler)](int column) {
                data::Query* q = m_model->query();
                const int fieldIndex = m_model->fieldIndexOfColumn(column);
                if (!q || fieldIndex < 0)
                    return;
                const QString fieldName = q->field(fieldIndex).fieldName();
                ui::Application::instance().guard(this, [&] { handler(fieldName); });
            });
}

void DBGrid::onDblClick(std::function<void()> handler) {
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this, handler = std::move(handler)] { ui::Application::instance().guard(this, handler); });
}

bool DBGrid::isPlainDataGrid(const QWidget* widget) {
    return qobject_cast<const DBGrid*>(widget);
}

void DBGrid::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    if (m_fitPending)
        fitColumnsToShownRows();
}

void DBGrid::fitColumnsToShownRows() {
    // A hidden grid has no rows on screen (Qt would then measure every row of the result): it fits
    // once shown, when its size is known.
    m_fitPending = !isVisible();
    if (!m_fitPending)
        resizeColumnsToContents();
}

void DBGrid::followCurrentRecord(int record) {
    if (record < 0 || record >= m_model->rowCount() || m_model->columnCount() == 0)
        return;
    if (currentIndex().row() == record)
        return;
    m_following = true;
    setCurrentIndex(m_model->index(record, std::max(0, currentIndex().column())));
    m_following = false;
}

void DBGrid::moveQueryTo(int record) {
    data::Query* q = m_model->query();
    if (m_following || !q || q->currentIndex() == record)
        return;
    ui::Application::instance().guard(this, [q, record] { q->setCurrentIndex(record); });
}

} // namespace platform::controls
