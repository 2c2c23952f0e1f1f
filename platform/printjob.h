#pragma once
// A print job: pages of a printer (or a PDF file chosen in the print dialog)
// drawn through a Canvas. What prints through it needs no window; printing.h
// makes jobs on the real printers.

#include "canvas.h"

#include <QSize>
#include <QString>

namespace platform {

// Printing to a file writes it as an export is written (see outputfile.h):
// the file is put in place complete once the document has ended, or not at
// all, so an existing file stays as it was when anything fails; and only a
// plain file is written over. A job on such a file throws an OutputFileError
// from beginDoc() when the name is refused and from endDoc() when the file
// cannot be written.
class PrintJob {
public:
    virtual ~PrintJob() = default;
    // Starts the document; throws Error when the printer cannot start it.
    virtual void beginDoc(const QString& title) = 0;
    // The printable area of a page in printer pixels; drawing starts at (0, 0).
    virtual QSize pageSize() const = 0;
    virtual Canvas& canvas() = 0;
    virtual void newPage() = 0;
    virtual void endDoc() = 0;
};

}  // namespace platform
