// makecontent: remakes everything in dados/ and the artwork in resources/,
// the desktop icons included.
//
//   makecontent [--root DIR] [--preview DIR]
//
// DIR defaults to the source tree the tool was built from. The index files
// are written from the UTF-8 sources in tools/makecontent/content/; the
// pictures, thumbnails and legend files from the drawing code. --preview also
// writes every picture with its legends drawn in, for checking by eye.

#include "ansitext.h"
#include "artwork.h"
#include "diagrams.h"
#include "picture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextStream>
#include <cstdio>
#include <stdexcept>

namespace {

// These are link targets that textos.txt may use besides topic titles; they are compared ignoring
// case.
const QString kTextItem = QStringLiteral("Texto Explicativo");
const QString kPicturesItem = QStringLiteral("Imagens de Refer\u00EAncia");

// Every fail() ends the whole run: main catches the exception, prints the message and returns 1.
void fail(const QString& message)
{
    throw std::runtime_error(message.toStdString());
}

void say(const QString& message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(path));
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A short write counts as a failure, as does a failed open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail(QStringLiteral("cannot write %1").arg(path));
}

// The format argument picks the writer whatever the file's extension; a quality of -1 leaves the
// choice to Qt.
void saveImage(const QImage& image, const QString& path, const char* format, int quality = -1)
{
    if (!image.save(path, format, quality))
        fail(QStringLiteral("cannot save %1 (is Qt's %2 image plugin installed?)")
                 .arg(path, QString::fromLatin1(format)));
}

struct Topic {
    QString title;
    // Set by a leading '*' on the topic's line.
    bool marked;
};

QVector<Topic> readTopics(const QString& source)
{
    QVector<Topic> topics;
    for (QString line : source.split(QLatin1Char('\n'))) {
        // Empty lines and lines starting with ';' are skipped. A leading '*' is removed and sets
        // marked, so "*X" becomes title "X", marked.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        const bool marked = line.startsWith(QLatin1Char('*'));
        if (marked)
            line.remove(0, 1);
        topics.append({line, marked});
    }
    return topics;
}

// Section title -> body, for a file made of "[title]" headers. The program
// cuts a body at the next "[" anywhere, so every "[" must open a header line.
QMap<QString, QString> readSections(const QString& source, const QString& fileName)
{
    QMap<QString, QString> sections;
    // The header must be a whole line holding a bracketed title that has no brackets of its own.
    static const QRegularExpression header(QStringLiteral("^\\[([^\\[\\]\\n]+)\\]$"),
                                           QRegularExpression::MultilineOption);
    // Any text before the first '[' belongs to no section and is dropped.
    qsizetype at = source.indexOf(QLatin1Char('['));
    while (at >= 0) {
        // AnchorAtOffsetMatchOption makes the header match start exactly at this '[' instead of
        // somewhere further on.
        const QRegularExpressionMatch match = header.match(source, at, QRegularExpression::NormalMatch,
                                                           QRegularExpression::AnchorAtOffsetMatchOption);
        // Besides matching, the '[' must be at the start of the file or just after a newline.
        if (!match.hasMatch() || (at > 0 && source[at - 1] != QLatin1Char('\n')))
            fail(QStringLiteral("%1: a \"[\" that does not open a header line, near \"%2\"")
                     .arg(fileName, source.mid(at, 40)));
        const qsizetype next = source.indexOf(QLatin1Char('['), match.capturedEnd());
        const QString title = match.captured(1);
        if (sections.contains(title))
            fail(QStringLiteral("%1: section [%2] twice").arg(fileName, title));
        // The body runs from just after the header to the next '[' or to the end of the file, so
        // "[A]\nx\n[B]" gives A the body "\nx\n".
        sections.insert(title, source.mid(match.capturedEnd(), next < 0 ? -1 : next - match.capturedEnd()));
        at = next;
    }
    return sections;
}

bool isTopic(const QVector<Topic>& topics, const QString& title, Qt::CaseSensitivity cs)
{
    for (const Topic& topic : topics)
        if (topic.title.compare(title, cs) == 0)
            return true;
    return false;
}

// Writes topicos.txt, imagens.txt and textos.txt after checking them against
// each other and against the pictures; returns every picture name listed.
QStringList makeIndexFiles(const QString& sourceDir, const QString& dataDir, const QStringList& pictureNames)
{
    const QString topicSource = QString::fromUtf8(readFile(sourceDir + QStringLiteral("/topicos.txt")));
    const QString pictureSource = QString::fromUtf8(readFile(sourceDir + QStringLiteral("/imagens.txt")));
    const QString textSource = QString::fromUtf8(readFile(sourceDir + QStringLiteral("/textos.txt")));
    const QVector<Topic> topics = readTopics(topicSource);

    const auto texts = readSections(textSource, QStringLiteral("textos.txt"));
    // QMap iterates in title order, so when several problems exist, the reported one is the first
    // by title.
    for (auto it = texts.begin(); it != texts.end(); ++it) {
        // The text look-up is case-sensitive.
        if (!isTopic(topics, it.key(), Qt::CaseSensitive))
            fail(QStringLiteral("textos.txt: [%1] is no topic").arg(it.key()));
        static const QRegularExpression gotoLink(QStringLiteral("href=\"goto://([^\"]*)\""),
                                                 QRegularExpression::CaseInsensitiveOption);
        for (auto m = gotoLink.globalMatch(it.value()); m.hasNext();) {
            const QString target = m.next().captured(1);
            if (!isTopic(topics, target, Qt::CaseInsensitive) && target.compare(kTextItem, Qt::CaseInsensitive) != 0
                && target.compare(kPicturesItem, Qt::CaseInsensitive) != 0)
                fail(QStringLiteral("textos.txt: [%1] links to unknown topic \"%2\"").arg(it.key(), target));
        }
    }

    QStringList listed;
    const auto pictureLists = readSections(pictureSource, QStringLiteral("imagens.txt"));
    for (auto it = pictureLists.begin(); it != pictureLists.end(); ++it) {
        // The picture look-up ignores case.
        if (!isTopic(topics, it.key(), Qt::CaseInsensitive))
            fail(QStringLiteral("imagens.txt: [%1] is no topic").arg(it.key()));
        // Trimming drops the newline after the header and any blank lines at the end of the body.
        const QString body = it.value().trimmed();
        if (body == QStringLiteral("*"))
            continue;
        // Every remaining line, even an empty one in the middle, must name a picture; names are
        // matched ignoring case and kept as written.
        for (const QString& name : body.split(QLatin1Char('\n'))) {
            if (!pictureNames.contains(name, Qt::CaseInsensitive))
                fail(QStringLiteral("imagens.txt: [%1] lists unknown picture \"%2\"").arg(it.key(), name));
            listed.append(name);
        }
    }
    for (const Topic& topic : topics) {
        const bool hasText = texts.contains(topic.title);
        bool hasPictures = false;
        for (auto it = pictureLists.begin(); it != pictureLists.end(); ++it)
            hasPictures = hasPictures || it.key().compare(topic.title, Qt::CaseInsensitive) == 0;
        // A topic passes if it has a text. Without a text it needs both the '*' mark and a picture
        // list, so an unmarked topic with pictures but no text still fails.
        if (!hasText && !(topic.marked && hasPictures))
            fail(QStringLiteral("topic \"%1\" would show an empty text").arg(topic.title));
    }

    // Nothing is written until every check above has passed, so a failed check leaves the previous
    // index files untouched.
    writeFile(dataDir + QStringLiteral("/topicos.txt"), ansitext::encodeLines(topicSource));
    writeFile(dataDir + QStringLiteral("/imagens.txt"), ansitext::encodeLines(pictureSource));
    writeFile(dataDir + QStringLiteral("/textos.txt"), ansitext::encodeLines(textSource));
    say(QStringLiteral("index files: %1 topics, %2 texts, %3 picture lists")
            .arg(topics.size()).arg(texts.size()).arg(pictureLists.size()));
    return listed;
}

void warnAboutStrayFiles(const QString& folder, const QStringList& made)
{
    // Only plain files are listed, names are compared with exact case, and stray files are only
    // reported, never removed.
    const QStringList present = QDir(folder).entryList(QDir::Files);
    for (const QString& file : present)
        if (!made.contains(file))
            say(QStringLiteral("warning: %1/%2 was not made by this tool").arg(folder, file));
}

int run(const QStringList& args)
{
    QString root = QStringLiteral(TESSALY_SOURCE_DIR);
    QString previewDir;
    // args[0] is the program name. Each option takes the next argument as its value, a repeated
    // option overrides the earlier one, and anything else ends with the usage message.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--root") && i + 1 < args.size())
            root = args[++i];
        else if (args[i] == QStringLiteral("--preview") && i + 1 < args.size())
            previewDir = args[++i];
        else
            fail(QStringLiteral("usage: makecontent [--root DIR] [--preview DIR]"));
    }
    const QString sourceDir = root + QStringLiteral("/tools/makecontent/content");
    const QString dataDir = root + QStringLiteral("/dados");
    const QString resourceDir = root + QStringLiteral("/resources");
    // mkpath also creates dados itself when it is missing.
    QDir().mkpath(dataDir + QStringLiteral("/img"));
    QDir().mkpath(dataDir + QStringLiteral("/prev"));
    if (!previewDir.isEmpty())
        QDir().mkpath(previewDir);

    const QVector<Picture> pictures = drawAllPictures();
    QStringList names;
    for (const Picture& picture : pictures)
        names.append(picture.name);

    // Previews come first so that a picture can be looked at while it still has problems.
    if (!previewDir.isEmpty())
        for (const Picture& picture : pictures)
            saveImage(previewWithLegends(picture), previewDir + QLatin1Char('/') + picture.name + QStringLiteral(".png"), "PNG");

    // Every picture is checked before anything under dados is written, and all problems are
    // reported together in one failure. Layout warnings are only printed.
    QStringList problems;
    for (const Picture& picture : pictures) {
        problems += checkPicture(picture, names);
        for (const QString& warning : layoutWarnings(picture))
            say(QStringLiteral("warning: ") + warning);
    }
    if (!problems.isEmpty())
        fail(problems.join(QLatin1Char('\n')));

    // This runs after the picture checks, so the names passed in belong to pictures that passed.
    const QStringList listed = makeIndexFiles(sourceDir, dataDir, names);

    QStringList madeInImg, madeInPrev;
    for (const Picture& picture : pictures) {
        const QString jpg = picture.name + QStringLiteral(".jpg");
        const QString txt = picture.name + QStringLiteral(".txt");
        // Full pictures are saved at JPEG quality 84 and thumbnails at 90. Each name is recorded
        // so the stray-file check knows what this run made.
        saveImage(picture.image, dataDir + QStringLiteral("/img/") + jpg, "JPG", 84);
        writeFile(dataDir + QStringLiteral("/img/") + txt, legendFileBytes(picture));
        saveImage(thumbnailOf(picture.image), dataDir + QStringLiteral("/prev/") + jpg, "JPG", 90);
        madeInImg << jpg << txt;
        madeInPrev << jpg;
        if (!listed.contains(picture.name, Qt::CaseInsensitive))
            say(QStringLiteral("note: %1 is in no explicit picture list").arg(picture.name));
    }
    say(QStringLiteral("pictures: %1, with legend files and thumbnails").arg(pictures.size()));
    warnAboutStrayFiles(dataDir + QStringLiteral("/img"), madeInImg);
    warnAboutStrayFiles(dataDir + QStringLiteral("/prev"), madeInPrev);

    for (const int scale : {1, 2}) {
        // "NAME@2x.EXT" is the twice-as-fine version Qt's high-resolution screens take.
        const auto file = [&](const char* name, const char* extension) {
            return resourceDir + QLatin1Char('/') + QLatin1String(name) + (scale == 1 ? QString() : QStringLiteral("@2x"))
                   + QLatin1Char('.') + QLatin1String(extension);
        };
        // The hand is two-colour pixel art, made at the window's creation: as
        // XPM text it is read without looking for Qt's image plugins.
        saveImage(drawHandCursor(scale), file("mao", "xpm"), "XPM");
        saveImage(drawIcon(scale), file("icon", "png"), "PNG");
        // The main banner is on screen at the first paint and has no
        // transparency: as a JPEG it decodes in a fraction of the time.
        saveImage(drawMainBanner(scale), file("banner_main", "jpg"), "JPG", 95);
        saveImage(drawViewerBanner(scale), file("banner_viewer", "png"), "PNG");
    }
    say(QStringLiteral("artwork: mao.xpm, icon.png, banner_main.jpg, banner_viewer.png, each also @2x"));

    // The desktop icon in the icon theme's layout, installed as it is.
    const QString icons = resourceDir + QStringLiteral("/icons/hicolor/");
    const QString iconName = QStringLiteral("org.tessaly.Tessaly");
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        // The size goes into both dimensions, so 48 gives a folder such as
        // ".../hicolor/48x48/apps/".
        const QString folder = icons + QStringLiteral("%1x%1/apps/").arg(size);
        QDir().mkpath(folder);
        saveImage(drawDesktopIcon(size), folder + iconName + QStringLiteral(".png"), "PNG");
    }
    QDir().mkpath(icons + QStringLiteral("scalable/apps"));
    writeFile(icons + QStringLiteral("scalable/apps/") + iconName + QStringLiteral(".svg"), desktopIconSvg());
    say(QStringLiteral("desktop icon: 16 to 512 pixels and scalable"));
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    // Drawing text needs a GUI application but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen when the application is built, so the environment variable has to be
    // set before this line; a value the user already set is left alone.
    QGuiApplication app(argc, argv);
    try {
        // run() returns 0 on success, and any fail() raised during the run lands in the handler
        // below.
        return run(app.arguments());
    } catch (const std::exception& error) {
        say(QStringLiteral("makecontent: ") + QString::fromUtf8(error.what()));
        return 1;
    }
}
