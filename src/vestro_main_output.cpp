// The main window's text output: "Imprimir", "Copiar" and "Exportar".

#include "vestro_main.h"

#include "clipboard.h"
#include "dialogs.h"
#include "errors.h"
#include "htmlview.h"
#include "paths.h"
#include "printing.h"
#include "textfile.h"
#include "textoutput.h"

#include <QFont>
#include <QLabel>
#include <QScrollBar>

void SetUpPrintView(platform::HtmlView& view)
{
    view.setFont(QFont(QStringLiteral("Times New Roman"), kPrintViewPoints));
    view.resize(kPrintViewWidth, view.height());
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A hidden widget gets no resize events, so its layout width cannot follow
    // its size; a fixed wrapping width holds also while it is hidden.
    view.setLineWrapMode(QTextEdit::FixedPixelWidth);
    view.setLineWrapColumnOrWidth(kPrintViewLayoutWidth);
    // The whole layout width is for the text: page margins there would make
    // the lines 20 pixels shorter than the printed form expects.
    view.setSideMargins(0);
}

void TformVestro::bImprimirClick()
{
    try {
        std::unique_ptr<platform::PrintJob> job = platform::askPrinter(this);
        if (!job)
            return;
        htmlPrint->loadFromString(GetTopicText(pTitulo->text()));
        htmlPrint->selectAll();
        const QStringList body = platform::splitLines(htmlPrint->selectedPlainText());
        PrintTextLines(*job, PrintedLines(pTitulo->text(), body));
    } catch (const platform::OutputFileError& error) {
        // Printing to a file: which file, and why. The file stays as it was.
        platform::showMessage(this, platform::printToFileFailure(error), platform::MessageIcon::Error);
    } catch (const std::exception&) {
        platform::showMessage(this, QStringLiteral("Erro de impressão"), platform::MessageIcon::Error);
    }
}

void TformVestro::bCopiarClick()
{
    // The view is hidden while its text is taken, so a selection made only
    // for copying is never seen; the reader's place in the text stays.
    const int scrolledTo = html->verticalScrollBar()->value();
    const bool focused = html->hasFocus();
    html->hide();
    if (html->selLength() != 0) {
        platform::clipboard::setText(html->selectedPlainText());
    } else {
        html->selectAll();
        platform::clipboard::setText(html->selectedPlainText());
        html->setSelLength(0);
    }
    html->show();
    html->verticalScrollBar()->setValue(scrolledTo);
    if (focused)
        html->setFocus();
}

void TformVestro::bExportarClick()
{
    platform::SaveDialogOptions options;
    options.filter = QStringLiteral("Arquivo HTML|*.htm");
    options.defaultExtension = QStringLiteral("htm");
    // The dialog's own choice (the current folder) unless the user may not
    // write there; then the user's documents.
    options.initialFolder = platform::writableStartFolder(QString(), platform::UserFolder::Documents);
    const std::optional<QString> fileName = platform::askSaveFileName(this, options);
    if (!fileName)
        return;
    // writeLines puts the file in place only once it is complete.
    platform::writeLines(ExportedHtmlLines(pTitulo->text(), GetTopicText(pTitulo->text())), *fileName);
}
