#pragma once

#include <QObject>
#include <QStringList>

namespace platform::lang {

// The translation pack's language dispatcher: a list of languages numbered from 1 and the active
// one. Components that register for translation follow languageChanged; a number outside the list
// is not a language, so it leaves the active one as it is.
class LanguageDispatcher : public QObject {
    Q_OBJECT
    Q_PROPERTY(int activeLanguage READ activeLanguage WRITE setActiveLanguage NOTIFY languageChanged)
public:
    explicit LanguageDispatcher(QObject* parent = nullptr);

    void setLanguages(const QStringList& names);
    QStringList languages() const { return m_languages; }
    int languageCount() const { return static_cast<int>(m_languages.size()); }
    QString languageName(int number) const; // "" outside 1..count

    int activeLanguage() const { return m_active; }
    void setActiveLanguage(int number);

signals:
    void languageChanged(int number);

private:
    QStringList m_languages;
    int m_active = 1;
};

} // namespace platform::lang
