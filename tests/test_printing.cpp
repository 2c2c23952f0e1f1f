// Print jobs on Qt's real printer: a PDF file (what the print dialog offers
// on every machine) and a system printer where none is installed.

#include "errors.h"
#include "pictureoutput.h"
#include "printing.h"
#include "textoutput.h"

#include <QFile>
#include <QFontMetrics>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

namespace {

std::unique_ptr<QPrinter> pdfPrinter(const QString& path)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setPageSize(QPageSize(QPageSize::A4));
    return printer;
}

int pageCountOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(file.readAll());
    return int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

TEST(PrintToPdf, textFillsPagesOfLinesAt11Points)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("texto.pdf"));
    auto printer = pdfPrinter(path);
    // Lines of 11-point Times New Roman that fit the printable height.
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(int(std::lround(11 * printer->resolution() / 72.0)));
    const int linesPerPage = printer->height() / QFontMetrics(font, printer.get()).height();
    ASSERT_GT(linesPerPage, 40);

    QStringList body;
    for (int i = 0; i < 2 * linesPerPage; ++i)
        body << QStringLiteral("Linha %1").arg(i);
    PrintTextLines(*platform::printJobFor(std::move(printer)), PrintedLines(QStringLiteral("Rios"), body));

    EXPECT_EQ(pageCountOf(path), 3);  // the title and its blank line push two lines onto a third page
}

TEST(PrintToPdf, pictureIsOnePage)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("figura.pdf"));
    QImage picture(1000, 500, QImage::Format_RGB888);
    picture.fill(QColor(20, 120, 40));
    TLinks links;
    links.Count = 1;
    links.BaseRes = QPoint(1000, 500);
    links.Items[0].Text = QStringLiteral("Legenda");
    links.Items[0].TextCenter = QPoint(500, 250);
    PrintPicture(*platform::printJobFor(pdfPrinter(path)), picture, picture.size(), links, true);

    EXPECT_EQ(pageCountOf(path), 1);
}

// What the print commands meet on a machine without any printer: the job
// cannot start, which they turn into their own messages.
TEST(PrintToPrinter, withoutAnyPrinter_theJobDoesNotStart)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    auto job = platform::printJobFor(std::make_unique<QPrinter>(QPrinter::HighResolution));
    EXPECT_THROW(job->beginDoc(QStringLiteral("Tessaly")), platform::Error);
}

}  // namespace
