// Feeds arbitrary bytes to the HTML view as a topic's text (Windows-1252, as
// the text file holds it): loaded, laid out, selected whole and turned into
// plain text, as showing, copying and printing a topic do. Texts beyond the
// view's limits must be refused with an Error and leave the view empty.

#include "ansi.h"
#include "errors.h"
#include "htmlview.h"

#include <QApplication>
#include <QTextDocument>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_htmlview: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static platform::HtmlView* const view = [] {
        auto* v = new platform::HtmlView;
        v->resize(500, 400);
        return v;
    }();
    const QString html = platform::ansi::decode(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        view->loadFromString(html);
    } catch (const platform::Error&) {
        if (!view->document()->isEmpty())
            fail("a refused text left something on display");
        return 0;
    }
    view->document()->size();
    view->selectAll();
    const QString text = view->selectedPlainText();
    if (!text.isEmpty() && !text.endsWith(QLatin1String("\r\n")) && view->selLength() == 0)
        fail("plain text without a selection");
    view->setSelLength(0);
    if (view->selLength() != 0)
        fail("the selection did not go");
    return 0;
}
