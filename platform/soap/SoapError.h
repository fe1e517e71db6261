#pragma once

#include "platform/core/Exception.h"

#include <QString>

namespace platform::soap {

// Why a call failed. Every failure of a call arrives as this one error type, with a message an
// operator can read; a fault carries the service's own code and text.
class SoapError : public Exception {
public:
    enum class Kind { Fault, Http, Timeout, Network, Malformed, Usage };

    SoapError(Kind kind, const QString& message, const QString& faultCode = QString(),
              const QString& faultString = QString())
        : Exception(message.toStdString())
        , m_kind(kind)
        , m_faultCode(faultCode)
        , m_faultString(faultString) {}

    Kind kind() const { return m_kind; }
    const QString& faultCode() const { return m_faultCode; }
    const QString& faultString() const { return m_faultString; }

private:
    Kind m_kind;
    QString m_faultCode;
    QString m_faultString;
};

} // namespace platform::soap
