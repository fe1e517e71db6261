/*
 * Renders a result set held in memory as CSV or as an aligned text table. The table needs two
 * passes over the rows, one to find the column widths and one to print, while CSV goes out in a
 * single pass. Both print the column names even when there are no rows, but the row count belongs
 * to the table alone.
 */
#include "ResultPrinter.h"

#include <algorithm>

namespace orvan_sql {

namespace {
// Width in characters on screen: UTF-8 continuation bytes take no column.
std::size_t displayWidth(const std::string& text) {
    // A byte of the form 10xxxxxx continues a character, so "é" (C3 A9) counts as 1.
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string csvField(const std::string& text) {
    // Quotes are added just where a comma, quote or line break requires them; inner quotes are
    // doubled, so a"b becomes "a""b".
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

void printCsv(const engine::ResultSet& result, std::ostream& out) {
    for (std::size_t i = 0; i < result.columns.size(); ++i)
        out << (i ? "," : "") << csvField(result.columns[i]);
    out << "\n";
    for (const auto& row : result.rows) {
        for (std::size_t i = 0; i < row.size(); ++i)
            out << (i ? "," : "") << csvField(row[i].text());
        out << "\n";
    }
}

void printTable(const engine::ResultSet& result, std::ostream& out) {
    std::vector<std::size_t> widths;
    for (const auto& column : result.columns)
        widths.push_back(displayWidth(column));
    // Widths must cover the heading and every cell before printing starts: the padding below is an
    // unsigned subtraction that would wrap around for a wider text. A row may not have more cells
    // than there are columns.
    for (const auto& row : result.rows) {
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], displayWidth(row[i].text()));
    }
    auto cell = [&](const std::string& text, std::size_t column, bool right) {
        const std::string padding(widths[column] - displayWidth(text), ' ');
        out << (column ? " " : "") << (right ? padding + text : text + padding);
    };
    for (std::size_t i = 0; i < result.columns.size(); ++i)
        cell(result.columns[i], i, false);
    out << "\n";
    for (std::size_t i = 0; i < widths.size(); ++i)
        out << (i ? " " : "") << std::string(widths[i], '-');
    out << "\n";
    for (const auto& row : result.rows) {
        for (std::size_t i = 0; i < row.size(); ++i)
            cell(row[i].text(), i, row[i].type() == engine::Value::Type::Number);
        out << "\n";
    }
    out << "\n" << result.rows.size() << (result.rows.size() == 1 ? " row" : " rows") << " selected.\n\n";
}
} // namespace

void printResult(const engine::ResultSet& result, OutputFormat format, std::ostream& out) {
    if (format == OutputFormat::Csv)
        printCsv(result, out);
    else
        printTable(result, out);
}

} // namespace orvan_sql
