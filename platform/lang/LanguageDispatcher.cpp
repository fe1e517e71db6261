/*
 * Keeps the active language as a 1-based number into a list and signals real changes only.
 */
#include "platform/lang/LanguageDispatcher.h"

namespace platform::lang {

LanguageDispatcher::LanguageDispatcher(QObject* parent)
    : QObject(parent) {}

void LanguageDispatcher::setLanguages(const QStringList& names) {
    m_languages = names;
    if (m_active > languageCount())
        m_active = 1;
}

QString LanguageDispatcher::languageName(int number) const {
    return number >= 1 && number <= languageCount() ? m_languages[number - 1] : QString();
}

void LanguageDispatcher::setActiveLanguage(int number) {
    if (number < 1 || number > languageCount() || number == m_active)
        return;
    // Stored before the signal, so a slot that asks for activeLanguage() gets the new number.
    m_active = number;
    emit languageChanged(number);
}

} // namespace platform::lang
