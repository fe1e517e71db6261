/*
 * Supplies the grid's own captions in the language selected from a translation file. Loading
 * parses the whole text into a list of languages first and swaps it in at the end; a lookup then
 * goes through the active flag, the selected language and its texts, and falls back to the
 * built-in text at any of those steps. Each change of state emits changed so that views can
 * repaint.
 */
#include "platform/grid/GridLocalizer.h"

#include "platform/core/Exception.h"

#include <QFile>

namespace platform::grid {

namespace {

QString unquote(QString text) {
    // Trimming comes before the quotes are taken off, so blanks inside them survive. The length
    // check keeps a lone quote, which both starts and ends the text, from being treated as a pair.
    text = text.trimmed();
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        text = text.mid(1, text.size() - 2);
    return text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

[[noreturn]] void fail(const QString& origin, int line, const QString& problem) {
    throw Exception(QStringLiteral("%1, line %2: %3").arg(origin).arg(line).arg(problem).toStdString());
}

} // namespace

GridLocalizer& GridLocalizer::instance() {
    static GridLocalizer localizer;
    return localizer;
}

void GridLocalizer::loadFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot read the translation file %1: %2")
                            .arg(path, file.errorString())
                            .toStdString());
    loadFromText(QString::fromUtf8(file.readAll()), path);
}

void GridLocalizer::loadFromText(const QString& text, const QString& origin) {
    // Parsing into a local list means that a line that fails leaves the loaded languages, the
    // selection and the active flag as they were.
    std::vector<Language> languages;
    // Editors on the operators' machines often save UTF-8 with a byte-order mark.
    const QStringList lines = (text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text).split(u'\n');
    for (int number = 1; number <= lines.size(); ++number) {
        const QString line = lines[number - 1].trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']'))
                fail(origin, number, QStringLiteral("a section name must end with ]"));
            languages.push_back({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        // The first = splits the line, so a text may contain more of them; position 0 would mean
        // an empty identifier. A repeated identifier keeps its last text.
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            fail(origin, number, QStringLiteral("expected Identifier=Text"));
        if (languages.empty())
            fail(origin, number, QStringLiteral("a caption before the first [language] section"));
        languages.back().texts[line.left(equals).trimmed()] = unquote(line.mid(equals + 1));
    }
    m_languages = std::move(languages);
    m_languageIndex = m_languages.empty() ? -1 : 0;
    m_active = false;
    emit changed();
}

QStringList GridLocalizer::languageNames() const {
    QStringList names;
    for (const Language& language : m_languages)
        names << language.name;
    return names;
}

void GridLocalizer::setLanguageIndex(int index) {
    // With three languages, 7 selects 2 and -1 selects 0. The empty list is handled apart because
    // clamp needs an upper bound no lower than the lower one, and here it would be -1.
    m_languageIndex = m_languages.empty() ? -1 : std::clamp(index, 0, languageCount() - 1);
    emit changed();
}

void GridLocalizer::setActive(bool active) {
    m_active = active;
    emit changed();
}

void GridLocalizer::reset() {
    m_languages.clear();
    m_languageIndex = -1;
    m_active = false;
    emit changed();
}

QString GridLocalizer::text(Caption caption) const {
    if (m_active && m_languageIndex >= 0) {
        const auto& texts = m_languages[static_cast<size_t>(m_languageIndex)].texts;
        const auto found = texts.find(identifier(caption));
        // An entry with an empty text counts as defined and gives an empty caption.
        if (found != texts.end())
            return found->second;
    }
    return builtIn(caption);
}

QString GridLocalizer::builtIn(Caption caption) {
    switch (caption) {
    case Caption::GroupByBoxCaption:
        return QStringLiteral("Drag a column header here to group by that column");
    case Caption::NoDataToDisplay:
        return QStringLiteral("<No data to display>");
    }
    return {};
}

QString GridLocalizer::identifier(Caption caption) {
    switch (caption) {
    case Caption::GroupByBoxCaption:
        return QStringLiteral("GroupByBoxCaption");
    case Caption::NoDataToDisplay:
        return QStringLiteral("NoDataToDisplay");
    }
    return {};
}

} // namespace platform::grid
