// Picture output of the viewer: export, copy and print.

#include "vestro_img.h"

#include "clipboard.h"
#include "dialogs.h"
#include "errors.h"
#include "jpeg.h"
#include "paths.h"
#include "pictureoutput.h"
#include "printing.h"
#include "vestro_status.h"
#include "windowpaint.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>

namespace {

constexpr int kExportQuality = 65;

// Rendering elsewhere writes that surface's boxes into HitBoxes; the screen's
// come back with a redraw, also when the command fails halfway, so the hand
// keeps appearing over the linked legends on screen.
template <typename Body>
void restoringScreenBoxes(TformImg& viewer, Body&& body)
{
    try {
        body();
    } catch (...) {
        viewer.DrawImage();
        throw;
    }
    viewer.DrawImage();
}

}  // namespace

void TformImg::bExportarClick()
{
    platform::SaveDialogOptions options;
    options.filter = QStringLiteral("Imagem JPEG|*.jpg");
    options.defaultExtension = QStringLiteral("jpg");
    // The program's folder, as long as the user may write there (an installed
    // program's folder is not the user's); else the user's pictures.
    options.initialFolder = platform::writableStartFolder(AppPath, platform::UserFolder::Pictures);
    const std::optional<QString> fileName = platform::askSaveFileName(this, options);
    if (!fileName)
        return;
    // saveJpeg puts the file in place only once it is complete: a failed
    // export leaves no partial file and an existing file as it was.
    restoringScreenBoxes(*this, [&] {
        const QImage bitmap = RenderPictureForExport(PictureCovering(kExportSize), Links, cbLegendas->isChecked());
        platform::saveJpeg(bitmap, *fileName, kExportQuality);
    });
}

void TformImg::bCopiarClick()
{
    restoringScreenBoxes(*this, [&] {
        platform::clipboard::setImage(
            RenderPictureForExport(PictureCovering(kExportSize), Links, cbLegendas->isChecked()));
    });
    platform::showMessage(this, QStringLiteral("Imagem copiada para a área de transferência"),
                          platform::MessageIcon::Information);
}

void TformImg::bImprimirClick()
{
    std::unique_ptr<platform::PrintJob> job = platform::askPrinter(this);
    if (!job)
        return;
    const auto showStatus = [](bool shown) {
        if (!formStatus)
            return;
        if (shown) {
            formStatus->lStatus->setText(QStringLiteral("Aguarde. Imprimindo..."));
            // On screen and painted before the job holds the thread.
            platform::showPainted(formStatus);
        } else {
            formStatus->close();
        }
    };
    try {
        setEnabled(false);
        showStatus(true);
        // Once, so anything else waiting is drawn before the long wait too.
        QCoreApplication::processEvents();
        restoringScreenBoxes(*this, [&] {
            // The page's own resolution decides how many of the file's
            // pixels are worth sending; the screen may hold fewer.
            const QRect target = FitToPage(job->pageSize(), PictureSize());
            PrintPicture(*job, PictureCovering(target.size()), PictureSize(), Links, cbLegendas->isChecked());
        });
        setEnabled(true);
        showStatus(false);
    } catch (const platform::OutputFileError& error) {
        // Printing to a file: which file, and why, rather than a printer
        // that is not missing. The file stays as it was.
        setEnabled(true);
        showStatus(false);
        platform::showMessage(this, platform::printToFileFailure(error), platform::MessageIcon::Error);
    } catch (const std::exception&) {
        // Whatever else went wrong, the user reads that there is no printer.
        setEnabled(true);
        showStatus(false);
        platform::showMessage(this, QStringLiteral("Erro de impressão. Não há impressora instalada"),
                              platform::MessageIcon::Error);
    }
}
