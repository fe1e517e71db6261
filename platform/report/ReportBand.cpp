/*
 * Looks up a band's element by exact name; among duplicates the first added wins.
 */
#include "platform/report/ReportBand.h"

namespace platform::report {

ReportElement* ReportBand::element(const QString& name) const {
    for (const auto& element : m_elements)
        if (element->name() == name)
            return element.get();
    return nullptr;
}

} // namespace platform::report
