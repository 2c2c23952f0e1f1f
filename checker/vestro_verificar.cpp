// vestro-verificar: checks a content folder for authors, with no window.
//
//   vestro-verificar [PASTA]          the "dados" beside the program by default
//   vestro-verificar --json [PASTA]
//   vestro-verificar --indice [PASTA]    also makes the search index beside the content
//   vestro-verificar --help | --version

#include "contentcheck.h"
#include "paths.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

namespace {

const char kUsage[] =
    "Uso: vestro-verificar [--json] [--indice] [PASTA]\n"
    "     vestro-verificar --help | --version\n"
    "\n"
    "Verifica uma pasta de conteúdo do Tessaly (por padrão, a pasta \"dados\" ao\n"
    "lado do programa) com as mesmas regras do programa e lista todos os problemas,\n"
    "um por linha, como \"arquivo:linha: erro: mensagem\" ou \"arquivo:linha: aviso:\n"
    "mensagem\", ordenados por arquivo e linha, e um resumo no fim.\n"
    "\n"
    "  --json     a mesma lista em JSON (file, line, severity, code, message)\n"
    "  --indice   faz também o índice de busca, \"indice.db\" na pasta, que vai com o\n"
    "             conteúdo: o programa o usa em vez de fazer o seu na primeira busca\n"
    "  --help     mostra esta ajuda\n"
    "  --version  mostra a versão\n"
    "\n"
    "Saída: 0 sem problemas, 1 só avisos, 2 erros, 3 a pasta não pôde ser lida\n"
    "(ou o índice não pôde ser feito).\n";

void print(FILE* stream, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Qt's note that it made up a runtime folder says nothing about the content.
void quietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QLatin1String("QStandardPaths:")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

int main(int argc, char** argv)
{
    // Texts are parsed as the viewer's HTML view parses them, which needs Qt's
    // font machinery but never a screen: the program runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietMessages);
    QGuiApplication app(argc, argv);

    bool json = false;
    bool index = false;
    QString folder;
    const QStringList args = app.arguments().mid(1);
    for (const QString& arg : args) {
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            print(stdout, kUsage);
            return 0;
        }
        if (arg == QLatin1String("--version")) {
            print(stdout, "vestro-verificar (Tessaly) 1.0\n");
            return 0;
        }
        if (arg == QLatin1String("--json")) {
            json = true;
        } else if (arg == QLatin1String("--indice")) {
            index = true;
        } else if (arg.startsWith(QLatin1Char('-')) || !folder.isEmpty()) {
            print(stderr, QStringLiteral("vestro-verificar: argumento inválido: %1\n\n").arg(arg).toUtf8() + kUsage);
            return 3;
        } else {
            folder = arg;
        }
    }
    if (folder.isEmpty())
        folder = platform::executableFolder() + QStringLiteral("dados");

    const contentcheck::Report report = contentcheck::checkFolder(folder);
    print(stdout, json ? contentcheck::formatJson(report) : contentcheck::formatText(report).toUtf8());
    if (index && !report.folderUnreadable) {
        try {
            const contentcheck::SearchIndexMade made = contentcheck::writeSearchIndex(folder);
            // Beside the JSON on standard output, the line would spoil it.
            print(json ? stderr : stdout, contentcheck::searchIndexLine(made).toUtf8() + '\n');
        } catch (const std::exception& error) {
            print(stderr, QStringLiteral("vestro-verificar: o índice de busca não pôde ser feito: %1\n")
                              .arg(QString::fromUtf8(error.what()))
                              .toUtf8());
            return 3;
        }
    }
    return contentcheck::exitStatus(report);
}
