#pragma once

#include <QTableView>

#include <functional>

namespace platform::data {
class DataSource;
}

namespace platform::controls {

class DataSetTableModel;

// The plain data grid: one column per field of the data source's query (rebuilt whenever it opens),
// bold titles, a row indicator, column and row lines, resizable columns. The current cell's row is
// the query's current record, both ways. Columns fit their title and the rows on screen when the
// data opens. Read-only: it shows, it never edits. Enter is left to the window (search dialogs
// confirm with it).
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr, const QString& name = QString());

    void setDataSource(data::DataSource* source);
    data::DataSource* dataSource() const;
    void setFieldHidden(const QString& fieldName, bool hidden);

    int fieldColumnCount() const;
    int selectedIndex() const; // the selected column, counting from 0; -1 without columns
    void setSelectedIndex(int column);
    QString selectedFieldName() const;

    // Handlers run inside the application's exception guard.
    void onTitleClick(std::function<void(const QString& fieldName)> handler);
    void onDblClick(std::function<void()> handler);

    // The framework's data-aware grid, or a class derived from it.
    static bool isPlainDataGrid(const QWidget* widget);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitColumnsToShownRows();
    void followCurrentRecord(int record);
    void moveQueryTo(int record);

    DataSetTableModel* m_model;
    bool m_following = false;
    bool m_fitPending = false; // the data changed while hidden: the columns fit once rows are on screen
};

} // namespace platform::controls
