#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace platform::grid {

// The pack's own captions (the group-by box's hint, the empty-grid text), in the built-in language
// or in one loaded from a translation file. There is one localizer for the whole pack; views read
// their captions from it when they paint and repaint when it changes.
//
// Translation file (UTF-8, ini-like):
//
//     ; a comment (also #); blank lines are ignored
//     [Português (Brasil)]
//     GroupByBoxCaption=Arraste o cabeçalho de uma coluna aqui para agrupar por essa coluna
//     NoDataToDisplay=<Nenhum dado para exibir>
//     [English]
//     GroupByBoxCaption="Drag a column header here to group by that column"
//
// Each [section] is one language; the languages are numbered in the order the file lists them,
// counting from 0, and the section name is the language's name. Inside a section every line is
// Identifier=Text. Identifiers are the names of Caption below; unknown ones are kept but unused,
// so a newer file works with an older pack. A text may be enclosed in double quotes to keep
// blanks at its ends, and "\n" in it is a line break. A caption that a language does not define
// falls back to the built-in text.
class GridLocalizer : public QObject {
    Q_OBJECT
public:
    enum class Caption { GroupByBoxCaption, NoDataToDisplay };

    static GridLocalizer& instance();

    // Replaces what was loaded; platform::Exception when the file cannot be read or a line is not
    // a section, a comment or Identifier=Text (the error names the line). The localizer stays inactive.
    void loadFromFile(const QString& path);
    void loadFromText(const QString& text, const QString& origin = QString());

    int languageCount() const { return static_cast<int>(m_languages.size()); }
    QStringList languageNames() const;
    // Counting from 0; an index beyond the languages the file defines selects the last one.
    void setLanguageIndex(int index);
    int languageIndex() const { return m_languageIndex; }

    void setActive(bool active);
    bool isActive() const { return m_active; }
    void reset(); // back to the built-in captions, nothing loaded

    QString text(Caption caption) const;
    static QString builtIn(Caption caption);
    static QString identifier(Caption caption);

signals:
    void changed();

private:
    GridLocalizer() = default;

    struct Language {
        QString name;
        std::map<QString, QString> texts;
    };
    std::vector<Language> m_languages;
    int m_languageIndex = -1;
    bool m_active = false;
};

} // namespace platform::grid
