/*
 * Talks to CUPS about one named queue and turns its refusals into exceptions with operator text.
 * checkReady asks for the queue's current attributes, and submit translates the print dialog's
 * choices into job options and sends a file. The two share only the queue name, and submit does
 * not call checkReady itself, so a caller that wants the early answer asks first.
 */
#include "platform/report/PrintQueue.h"

#include "platform/core/Exception.h"

#include <QPrinter>

#include <cups/cups.h>

#include <algorithm>
#include <memory>

namespace platform::report {

namespace {

const QString NaoImpresso = QStringLiteral("O relatório não foi impresso.");

[[noreturn]] void refuse(const QString& text) {
    throw platform::Exception(text.toStdString());
}

// cupsGetNamedDest returns a single destination owned by the caller; cupsFreeDests takes an array,
// so it is told a length of 1.
struct DestDeleter {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};

// The queue's own words on why it stands, when it gives any.
QString reasonOf(cups_dest_t* dest) {
    const char* message = cupsGetOption("printer-state-message", dest->num_options, dest->options);
    // Null and empty both yield an empty string, so callers can append the result unconditionally.
    return message != nullptr && *message != '\0'
               ? QStringLiteral("\nMotivo informado: %1").arg(QString::fromUtf8(message))
               : QString();
}

} // namespace

PrintQueue::PrintQueue(QString name)
    : m_name(std::move(name)) {}

void PrintQueue::checkReady() const {
    const QByteArray name = m_name.toUtf8();
    const std::unique_ptr<cups_dest_t, DestDeleter> dest(
        cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr));
    if (!dest)
        refuse(QStringLiteral("A impressora \"%1\" não foi encontrada no serviço de impressão.\n%2")
                   .arg(m_name, NaoImpresso));
    // IPP's printer-state: 3 idle, 4 printing, 5 stopped.
    const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
    // Only an explicit "5" refuses; a queue that reports no state passes.
    if (state != nullptr && qstrcmp(state, "5") == 0)
        refuse(QStringLiteral("A impressora \"%1\" está parada.\n%2 Reative a impressora ou escolha outra.%3")
                   .arg(m_name, NaoImpresso, reasonOf(dest.get())));
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
    if (accepting != nullptr && qstrcmp(accepting, "false") == 0)
        refuse(QStringLiteral("A impressora \"%1\" não está aceitando trabalhos de impressão.\n%2 Escolha "
                              "outra impressora.%3")
                   .arg(m_name, NaoImpresso, reasonOf(dest.get())));
}

int PrintQueue::submit(const QString& pdfPath, const QString& title, const QPrinter& choices) const {
    int count = 0;
    cups_option_t* options = nullptr;
    const auto add = [&](const char* option, const QByteArray& value) {
        // cupsAddOption may move the array and returns its new length, so both count and options
        // must be carried from call to call.
        count = cupsAddOption(option, value.constData(), count, &options);
    };
    add("copies", QByteArray::number(std::max(1, choices.copyCount())));
    add("collate", choices.collateCopies() ? "true" : "false");
    // Pages 2 to 5 become "2-5". Without a page range the option is left out and the whole file
    // prints.
    if (choices.printRange() == QPrinter::PageRange && choices.fromPage() > 0)
        add("page-ranges",
            QByteArray::number(choices.fromPage()) + '-' + QByteArray::number(choices.toPage()));
    switch (choices.duplex()) {
    case QPrinter::DuplexLongSide:
        add("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        add("sides", "two-sided-short-edge");
        break;
    // No option is sent, which leaves the choice of sides to the queue's default.
    case QPrinter::DuplexAuto:
        break;
    case QPrinter::DuplexNone:
        add("sides", "one-sided");
        break;
    }
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, m_name.toUtf8().constData(),
                                   pdfPath.toUtf8().constData(), title.toUtf8().constData(), count, options);
    // Freed before the result is tested, because refuse throws and would skip it.
    cupsFreeOptions(count, options);
    // CUPS numbers jobs from 1 and returns 0 on failure.
    if (job == 0)
        refuse(QStringLiteral("A impressora \"%1\" recusou o relatório.\n%2\nResposta do serviço de "
                              "impressão: %3")
                   .arg(m_name, NaoImpresso, QString::fromUtf8(cupsLastErrorString())));
    return job;
}

} // namespace platform::report
