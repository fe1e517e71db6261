#pragma once

#include <QString>

class QPrinter;

namespace platform::report {

// A queue of the system's print service (CUPS) as the report hands it a job: whether it takes jobs
// now, and the job itself, a PDF file, with the copies, pages and sides the operator chose in the
// print dialog. What the queue answers is checked, so that a stopped queue or a refused job reaches
// the operator as a message instead of a printout that never comes.
//
// Errors are raised as platform::Exception with a text for the operator.
class PrintQueue {
public:
    explicit PrintQueue(QString name);

    // Raises when the queue is gone, stopped or not accepting jobs.
    void checkReady() const;
    // Hands the file over as one job; returns the job's number. Raises when the queue refuses it.
    int submit(const QString& pdfPath, const QString& title, const QPrinter& choices) const;

private:
    QString m_name;
};

} // namespace platform::report
