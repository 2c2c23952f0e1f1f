#include "vestro_img.h"

#include "canvas.h"
#include "contentfiles.h"
#include "cursors.h"
#include "dialogs.h"
#include "errors.h"
#include "measuringcanvas.h"
#include "paintreport.h"
#include "viewgeometry.h"
#include "windowrules.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QShowEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

TformImg* formImg = nullptr;

namespace {

constexpr int kTopHeight = 41;
constexpr int kLeftWidth = 152;
const QColor kTopColor(0xE8, 0xDC, 0xB5);
const QColor kLeftColor(0xF9, 0xE3, 0xE3);
const QColor kButtonTextColor(0x7B, 0x1A, 0x1A);

QFont arialBold(int pixels)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

void fillBackground(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

platform::LabelButton* makeButton(const QString& text, int pixels, QWidget* parent, int left, int top)
{
    auto* label = new platform::LabelButton(text, parent);
    label->setFont(arialBold(pixels));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kButtonTextColor);
    label->setPalette(palette);
    platform::cursors::useCursor(label, platform::cursors::Hand);
    label->adjustSize();
    label->move(left, top);
    return label;
}

QString contentFile(const QString& name, const QString& extension)
{
    return ContentPath(QStringLiteral("img/") + name + extension);
}

void recordHitBoxes(QSize size, const TLinks& links)
{
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    platform::PainterCanvas measure(painter);
    platform::MeasuringCanvas canvas(measure);
    for (int i = 0; i < links.Count; ++i)
        DrawLegend(canvas, LegendTarget(size), links, i);
}

// What a screen reader says of the picture beyond its name: every legend's text.
QString legendTextsOf(const TLinks& links)
{
    QStringList texts;
    for (int i = 0; i < links.Count; ++i)
        texts << ReadableLegendText(links.Items[i]);
    return texts.join(QStringLiteral("; "));
}

// A logical size in the device pixels that cover it.
QSize devicePixelsOf(QSize logical, qreal ratio)
{
    if (ratio == 1.0)
        return logical;
    return QSize(int(std::ceil(logical.width() * ratio)), int(std::ceil(logical.height() * ratio)));
}

// A bitmap more than twice the size shown: a bilinear stretch of it skips pixels.
bool needsAveraging(const QImage& held, QSize shown)
{
    return held.width() > 2 * shown.width() || held.height() > 2 * shown.height();
}

// What iFigura stretches. The bitmap held is at most twice the size shown,
// except at the smallest DCT scale of a picture many times the pane; a
// bilinear stretch of that would skip pixels, so it is averaged down first
// (from 32-bit pixels, which Qt scales many times faster than 24-bit ones).
QImage paintSourceFor(const QImage& held, QSize shown)
{
    if (!needsAveraging(held, shown))
        return held;
    return held.convertToFormat(QImage::Format_RGB32).scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The bitmap of a picture decoded at a DCT scale of n/8 is ceil(side * n / 8)
// wide, so the smallest scale that covers the bitmap itself is its own.
int heldScale(const platform::JpegImage& jpeg)
{
    return platform::jpegScaleFor(jpeg.fullSize(), jpeg.bitmap().size());
}

// The largest whole picture the viewer decodes for a zoom: 24 MB of 24-bit
// pixels. A 4000x2000 picture is held whole at any zoom; a 6000x4000 one is
// held whole up to half its size and beyond that as a detail of the part on
// screen, so a zoom into a photograph of 100 megapixels holds a few screens'
// worth of pixels instead of hundreds of megabytes.
constexpr qint64 kWholeDecodePixels = qint64(8) << 20;

}  // namespace

// The background of the banner's panel: the artwork's last column over and
// over, so that right of the artwork (a maximised or full-screen window) its
// background runs on to the edge instead of stopping.
QBrush bannerBackground(const QPixmap& banner, int height)
{
    const QImage column = banner.toImage().copy(banner.width() - 1, 0, 1, banner.height());
    return QBrush(QPixmap::fromImage(column.scaled(1, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

// ---- TformImg ------------------------------------------------------------

TformImg::TformImg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(AppTitle);
    // A dialog's frame offers no maximise button; the viewer, like the main
    // window, can be maximised, and its picture is fitted to the larger pane.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    createControls();
    ApplyWindowSizeRules(this);
    alignPanels();
}

TformImg::~TformImg() = default;

void TformImg::createControls()
{
    createTopPanel();
    createLeftPanel();
    createPicturePane();
    bindHandlers();
    bindKeys();
}

void TformImg::createTopPanel()
{
    pTopo = new QWidget(this);
    fillBackground(pTopo, kTopColor);
    iTopo = new QLabel(pTopo);
    // The banner is artwork; without it the panel shows its colour.
    const QPixmap banner = platform::artwork(QStringLiteral(":/banner_viewer"), devicePixelRatioF());
    iTopo->setPixmap(banner);
    if (!banner.isNull()) {
        QPalette palette = pTopo->palette();
        palette.setBrush(QPalette::Window, bannerBackground(banner, kTopHeight));
        pTopo->setPalette(palette);
    }
    iTopo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    iTopo->setAccessibleName(AppTitle);
    lTitulo = new QLabel(pTopo);
    lTitulo->setTextFormat(Qt::PlainText);
    lTitulo->setFont(arialBold(16));
    lTitulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lTitulo->setAttribute(Qt::WA_TranslucentBackground);
}

void TformImg::createLeftPanel()
{
    pLeft = new QWidget(this);
    fillBackground(pLeft, kLeftColor);
    bImprimir = makeButton(QStringLiteral("Imprimir"), 16, pLeft, 12, 10);
    bCopiar = makeButton(QStringLiteral("Copiar"), 16, pLeft, 12, 34);
    bExportar = makeButton(QStringLiteral("Exportar"), 16, pLeft, 12, 58);
    bMaisZoom = makeButton(QStringLiteral("+ Zoom"), 16, pLeft, 12, 90);
    bMenosZoom = makeButton(QStringLiteral("- Zoom"), 16, pLeft, 80, 90);
    // What each does, with its keys.
    bImprimir->setToolTip(QStringLiteral("Imprimir a imagem com as legendas (Ctrl+P)"));
    bCopiar->setToolTip(QStringLiteral("Copiar a imagem com as legendas para a área de transferência (Ctrl+C)"));
    bExportar->setToolTip(QStringLiteral("Exportar a imagem com as legendas como arquivo JPEG (Ctrl+S)"));
    bMaisZoom->setToolTip(QStringLiteral("Aumentar a imagem (+, ou Ctrl com a roda do mouse)"));
    bMenosZoom->setToolTip(QStringLiteral("Diminuir a imagem (-, ou Ctrl com a roda do mouse); "
                                          "0 volta à imagem inteira"));

    cbLegendas = new QCheckBox(pLeft);
    cbLegendas->setChecked(true);
    platform::cursors::useCursor(cbLegendas, platform::cursors::Hand);
    cbLegendas->adjustSize();
    cbLegendas->move(10, 120);
    bLegendas = makeButton(QStringLiteral("Exibir Legendas"), 15, pLeft, 30, 120);
    // The check box is the one stop of the switch for the keyboard; its
    // label is its name and takes the mouse's clicks.
    bLegendas->setFocusPolicy(Qt::NoFocus);
    bLegendas->setToolTip(QStringLiteral("Mostrar ou esconder as legendas (L)"));
    cbLegendas->setToolTip(bLegendas->toolTip());
    cbLegendas->move(10, bLegendas->y() + (bLegendas->height() - cbLegendas->height()) / 2);

    lDica = new QLabel(pLeft);
    lDica->setText(QStringLiteral("Dica: as legendas em azul são links para outras imagens do programa. "
                                  "Para visualizá-las, clique sobre a legenda escolhida."));
    QFont hintFont(QStringLiteral("MS Sans Serif"));
    hintFont.setPixelSize(11);
    hintFont.setBold(true);
    lDica->setFont(hintFont);
    QPalette hintPalette = lDica->palette();
    hintPalette.setColor(QPalette::WindowText, Qt::black);
    lDica->setPalette(hintPalette);
    lDica->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lDica->setWordWrap(true);
    lDica->setGeometry((kLeftWidth - 137) / 2, 200, 137, 78);

    bAnterior = makeButton(QStringLiteral("Imagem Anterior"), 16, pLeft, 12, 300);
    bVoltar = makeButton(QStringLiteral("Voltar ao Início"), 16, pLeft, 12, 330);
    bAnterior->setToolTip(QStringLiteral("Voltar à imagem anterior (Alt+Esquerda)"));
    bVoltar->setToolTip(QStringLiteral("Voltar à janela principal (Esc)"));
}

void TformImg::createPicturePane()
{
    scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(false);
    fillBackground(scroll->viewport(), Qt::white);
    auto* paneContent = new QWidget;
    scroll->setWidget(paneContent);
    iFigura = new PictureView(paneContent);
    iFigura->resize(0, 0);
}

// Every handler runs guarded: an error goes to the error box and the window
// carries on.
void TformImg::bindHandlers()
{
    auto bind = [this](platform::LabelButton* label, void (TformImg::*handler)(), bool doubleClickToo = false) {
        auto run = [this, handler] { platform::guarded([this, handler] { (this->*handler)(); }); };
        connect(label, &platform::LabelButton::clicked, this, run);
        if (doubleClickToo)
            connect(label, &platform::LabelButton::doubleClicked, this, run);
    };
    bind(bImprimir, &TformImg::bImprimirClick);
    bind(bCopiar, &TformImg::bCopiarClick);
    bind(bExportar, &TformImg::bExportarClick);
    bind(bMaisZoom, &TformImg::bMaisZoomClick, true);
    bind(bMenosZoom, &TformImg::bMenosZoomClick, true);
    bind(bLegendas, &TformImg::bLegendasClick);
    bind(bAnterior, &TformImg::bAnteriorClick);
    bind(bVoltar, &TformImg::bVoltarClick);
    // toggled comes with every change, by a click or by the program.
    connect(cbLegendas, &QCheckBox::toggled, this, [this] { platform::guarded([this] { cbLegendasClick(); }); });
    iFigura->onMouseMove = [this](int x, int y) { platform::guarded([&] { iFiguraMouseMove(x, y); }); };
    iFigura->onMouseDown = [this](int x, int y) { platform::guarded([&] { iFiguraMouseDown(x, y); }); };
    iFigura->onFollowLegend = [this](int legend) { platform::guarded([&] { followLegend(legend); }); };
    iFigura->canPanFrom = [this](int x, int y) { return linkedLegendAt(QPoint(x, y)) < 0; };
    iFigura->onPan = [this](QPoint moved) { panBy(moved); };
    // Wheel turns over the picture come up to the pane's viewport, as do
    // those over the white around a fitted picture.
    scroll->viewport()->installEventFilter(this);
    const auto scrolled = [this] { platform::guarded([this] { paneScrolled(); }); };
    connect(scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    iFigura->onLegendFocused = [this](const QRect& box) {
        const QPoint centre = iFigura->pos() + box.center();
        scroll->ensureVisible(centre.x(), centre.y(), box.width() / 2 + 8, box.height() / 2 + 8);
    };
}

// Keys and the back button. Escape closes the window as "Voltar ao Início"
// does, by the dialog's own rule.
void TformImg::bindKeys()
{
    platform::addShortcuts(bMaisZoom, {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal),
                                       QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    platform::addShortcuts(bMenosZoom, {QKeySequence(Qt::Key_Minus), QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    platform::addShortcuts(bLegendas, {QKeySequence(Qt::Key_L)});
    platform::addShortcuts(bAnterior, {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Backspace)});
    platform::addShortcuts(bImprimir, {QKeySequence(Qt::CTRL | Qt::Key_P)});
    platform::addShortcuts(bCopiar, {QKeySequence(Qt::CTRL | Qt::Key_C)});
    platform::addShortcuts(bExportar, {QKeySequence(Qt::CTRL | Qt::Key_S)});
    platform::onBackButton(this, [this] {
        if (bAnterior->isVisible())
            bAnterior->click();
    });

    // The arrows and Page Up/Down scroll a zoomed picture wherever the focus is.
    const auto scrollKey = [this](QKeySequence key, int horizontal, int vertical) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, [this, horizontal, vertical] { scrollPane(horizontal, vertical); });
    };
    scrollKey(QKeySequence(Qt::Key_Left), -1, 0);
    scrollKey(QKeySequence(Qt::Key_Right), 1, 0);
    scrollKey(QKeySequence(Qt::Key_Up), 0, -1);
    scrollKey(QKeySequence(Qt::Key_Down), 0, 1);
    scrollKey(QKeySequence(Qt::Key_PageUp), 0, -2);
    scrollKey(QKeySequence(Qt::Key_PageDown), 0, 2);

    const auto key = [this](std::initializer_list<QKeySequence> keys, void (TformImg::*handler)()) {
        for (const QKeySequence& sequence : keys) {
            auto* shortcut = new QShortcut(sequence, this);
            connect(shortcut, &QShortcut::activated, this, [this, handler] {
                platform::guarded([this, handler] { (this->*handler)(); });
            });
        }
    };
    // Back to the fitted picture, where "- Zoom" ends.
    key({QKeySequence(Qt::CTRL | Qt::Key_0), QKeySequence(Qt::Key_0)}, &TformImg::fitToPane);
    key({QKeySequence(Qt::Key_F11)}, &TformImg::toggleFullScreen);

    // Tab in reading order: down the left panel, then the picture and its
    // linked legends. The pane's scroll box is no stop of its own.
    QWidget* order[] = {bImprimir, bCopiar, bExportar, bMaisZoom, bMenosZoom, cbLegendas, bAnterior, bVoltar, iFigura};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    scroll->setFocusPolicy(Qt::NoFocus);

    cbLegendas->setAccessibleName(bLegendas->text());
}

// One step of the scroll bars per unit; 2 is a page.
void TformImg::scrollPane(int horizontal, int vertical)
{
    const auto step = [](QScrollBar* bar, int units) {
        if (units == 0)
            return;
        const int size = std::abs(units) >= 2 ? bar->pageStep() : bar->singleStep() * 3;
        bar->setValue(bar->value() + (units > 0 ? size : -size));
    };
    step(scroll->horizontalScrollBar(), horizontal);
    step(scroll->verticalScrollBar(), vertical);
}

// Enter on a legend, or a screen reader's press, does what a click on it does.
void TformImg::followLegend(int legend)
{
    if (!cbLegendas->isChecked() || legend < 0 || legend >= Links.Count || Links.Items[legend].LinkTo.isEmpty())
        return;
    followLink(Links.Items[legend].LinkTo);
}

// The panels keep their places as the window's own controls would: the top
// panel across, the left panel down the side, the pane filling the rest.
void TformImg::alignPanels()
{
    const int clientWidth = width();
    const int clientHeight = height();
    pTopo->setGeometry(0, 0, clientWidth, kTopHeight);
    iTopo->setGeometry(0, 0, clientWidth, kTopHeight);
    pLeft->setGeometry(0, kTopHeight, kLeftWidth, std::max(clientHeight - kTopHeight, 0));
    scroll->setGeometry(kLeftWidth, kTopHeight, std::max(clientWidth - kLeftWidth, 0),
                        std::max(clientHeight - kTopHeight, 0));
}

void TformImg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window coming back from being minimised is not opened again.
    if (!event->spontaneous()) {
        // The keyboard starts on the picture: the arrows scroll it and Tab
        // goes to its first linked legend.
        iFigura->setFocus(Qt::OtherFocusReason);
        platform::guarded([this] { showRestoringOnFailure(History); });
    }
}

void TformImg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    alignPanels();
    platform::guarded([this] { FormResize(); });
}

void TformImg::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        platform::guarded([this] { ApplyActivationRule(this); });
}

// Escape leaves full screen first; the next one closes the window, by the
// dialog's own rule.
void TformImg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && isFullScreen()) {
        toggleFullScreen();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TformImg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            platform::guarded([&] { wheelOverPane(wheel); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TformImg::done(int result)
{
    // The next opening starts in a window again.
    if (isFullScreen())
        setWindowState(stateBeforeFullScreen_);
    decoder_.cancel();
    wanted_ = Decode();
    platform::guarded([this] { FormClose(); });
    QDialog::done(result);
}

void TformImg::FormShow()
{
    bAnterior->setVisible(!History.isEmpty());
    loadPicture(contentFile(ImageName, QStringLiteral(".jpg")));

    // A missing legend file leaves the new picture without legends: it is
    // shown as such, untitled, before the error is reported, so the screen
    // never pairs the new picture with the old legends or title.
    std::exception_ptr legendFailure;
    try {
        LoadLinks(contentFile(ImageName, QStringLiteral(".txt")));
    } catch (...) {
        legendFailure = std::current_exception();
    }
    lTitulo->setText(Links.Titulo);
    lTitulo->adjustSize();
    iFigura->clearLegendFocus();
    std::vector<int> found;
    if (const auto legendFound = std::exchange(LegendFound, nullptr)) {
        for (int i = 0; i < Links.Count; ++i) {
            if (legendFound(Links.Items[i].Text))
                found.push_back(i);
        }
    }
    iFigura->markLegends(found);
    iFigura->setAccessibleName(Links.Titulo);
    iFigura->setAccessibleDescription(legendTextsOf(Links));
    iFigura->resize(scroll->size());
    opening_ = true;
    try {
        FormResize();
    } catch (...) {
        opening_ = false;
        throw;
    }
    opening_ = false;
    cbLegendas->setChecked(true);
    if (legendFailure)
        std::rethrow_exception(legendFailure);
}

void TformImg::FormResize()
{
    lTitulo->move(width() - lTitulo->width() - 12, (kTopHeight - lTitulo->height()) / 2);
    lTitulo->raise();

    bVoltar->move(bVoltar->x(), pLeft->height() - bVoltar->height() - 10);
    bAnterior->move(bAnterior->x(), bVoltar->y() - bAnterior->height() - 10);
    lDica->move(lDica->x(), bAnterior->y() - lDica->height() - 10);

    setFigureGeometry(FitPicture(PictureSize(), scroll->size()));
    DrawImage();
}

void TformImg::FormClose()
{
    History.clear();
}

void TformImg::bMaisZoomClick()
{
    if (const auto size = ZoomIn(iFigura->size(), PictureSize())) {
        setFigureGeometry(QRect(iFigura->pos(), *size));
        DrawImage();
    }
}

void TformImg::bMenosZoomClick()
{
    const auto size = ZoomOut(iFigura->size(), scroll->size(), PictureSize());
    if (!size)
        return;
    setFigureGeometry(QRect(iFigura->pos(), *size));
    if (FitsInPane(*size, scroll->size()))
        FormResize();
    else
        DrawImage();
}

void TformImg::bLegendasClick()
{
    cbLegendas->toggle();
}

void TformImg::cbLegendasClick()
{
    DrawImage();
}

void TformImg::iFiguraMouseMove(int x, int y)
{
    bool overLink = false;
    if (cbLegendas->isChecked()) {
        for (int i = 0; i < Links.Count && !overLink; ++i)
            overLink = !Links.Items[i].LinkTo.isEmpty() && PointInBox(QPoint(x, y), HitBoxes[i]);
    }
    iFigura->setCursor(platform::cursors::cursorOf(overLink ? platform::cursors::Hand : platform::cursors::Arrow));
}

void TformImg::iFiguraMouseDown(int x, int y)
{
    const int legend = linkedLegendAt(QPoint(x, y));
    if (legend >= 0)
        followLink(Links.Items[legend].LinkTo);
}

// The first linked legend shown whose box holds the point; -1 for none, and
// always with the legends hidden.
int TformImg::linkedLegendAt(QPoint point) const
{
    if (!cbLegendas->isChecked())
        return -1;
    for (int i = 0; i < Links.Count; ++i) {
        if (!Links.Items[i].LinkTo.isEmpty() && PointInBox(point, HitBoxes[i]))
            return i;
    }
    return -1;
}

// Dragging moves the picture with the pointer: the pane scrolls the other way.
void TformImg::panBy(QPoint moved)
{
    scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->value() - moved.x());
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->value() - moved.y());
}

// One zoom step per notch of the wheel (120 eighths of a degree); a fine
// wheel or a touchpad adds its smaller turns up to a notch.
void TformImg::wheelOverPane(QWheelEvent* event)
{
    wheelAngle_ += event->angleDelta().y();
    const QPoint pointer = event->position().toPoint();
    for (; wheelAngle_ >= 120; wheelAngle_ -= 120)
        zoomAtPoint(true, pointer);
    for (; wheelAngle_ <= -120; wheelAngle_ += 120)
        zoomAtPoint(false, pointer);
}

// The steps and their limits are those of "+ Zoom" and "- Zoom"; only the
// place of the picture differs, and a step out that makes it fit fits it as
// "- Zoom" does.
void TformImg::zoomAtPoint(bool in, QPoint pointerOnPane)
{
    const QSize shown = iFigura->size();
    const std::optional<QSize> size =
        in ? ZoomIn(shown, PictureSize()) : ZoomOut(shown, scroll->size(), PictureSize());
    if (!size)
        return;
    if (!in && FitsInPane(*size, scroll->size())) {
        setFigureGeometry(QRect(iFigura->pos(), *size));
        FormResize();
        return;
    }
    const QPoint topLeftOnPane = iFigura->mapTo(scroll->viewport(), QPoint(0, 0));
    const ZoomPlacement placed =
        PlaceZoomAtPoint(pointerOnPane, topLeftOnPane, shown, *size, scroll->viewport()->size());
    setFigureGeometry(QRect(placed.position, *size));
    scroll->horizontalScrollBar()->setValue(placed.scroll.x());
    scroll->verticalScrollBar()->setValue(placed.scroll.y());
    DrawImage();
}

void TformImg::fitToPane()
{
    FormResize();
}

void TformImg::toggleFullScreen()
{
    if (isFullScreen()) {
        setWindowState(stateBeforeFullScreen_);
        return;
    }
    stateBeforeFullScreen_ = windowState() & ~Qt::WindowFullScreen;
    setWindowState(windowState() | Qt::WindowFullScreen);
}

void TformImg::bAnteriorClick()
{
    if (History.isEmpty())
        return;
    const QStringList before = History;
    ImageName = History.takeLast();
    showRestoringOnFailure(before);
}

void TformImg::bVoltarClick()
{
    close();
}

void TformImg::DrawImage()
{
    const QSize shown = iFigura->size();
    if (JPEGImage.isEmpty() || shown.isEmpty()) {
        decoder_.cancel();
        detailMode_ = false;
        dropDetail();
        iFigura->showPicture(QImage(), nullptr);
        return;
    }
    // On a screen of several device pixels to a logical one the picture is
    // decoded and drawn for the device pixels; the legends and their boxes
    // keep the logical geometry and Qt draws them at the screen's resolution.
    const QSize device = devicePixelsOf(shown, iFigura->devicePixelRatioF());
    const bool legends = cbLegendas->isChecked();
    if (legends)
        recordHitBoxes(shown, Links);
    const TLinks* const legendsShown = legends ? &Links : nullptr;

    const int eighths = platform::jpegScaleFor(PictureSize(), device);
    const QSize scaled = platform::jpegScaledSize(PictureSize(), eighths);
    detailMode_ = qint64(scaled.width()) * scaled.height() > kWholeDecodePixels;
    if (detailMode_) {
        // What is held, stretched, with the detail decoded last over it
        // until the worker brings the part now on screen.
        iFigura->showPicture(JPEGImage.bitmap(), legendsShown);
        decodeVisibleInBackground();
        return;
    }
    if (heldNeedsDecode(device)) {
        iFigura->showPicture(JPEGImage.bitmap(), legendsShown);
        decodeWholeInBackground(device);
        return;
    }
    if (needsAveraging(JPEGImage.bitmap(), device) && !opening_) {
        // Averaging a bitmap of megapixels down to the view takes longer
        // than a step may; opening a picture shows its final pixels at once.
        iFigura->showPicture(JPEGImage.bitmap(), legendsShown);
        averageInBackground(device);
        return;
    }
    decoder_.cancel();
    wanted_ = Decode();
    dropDetail();
    iFigura->showPicture(paintSourceFor(JPEGImage.bitmap(), device), legendsShown);
    showFinished();
}

// The bitmap held averaged down to the view, on the worker.
void TformImg::averageInBackground(QSize device)
{
    const Decode wanted{true, 0, QRect(QPoint(0, 0), device)};
    if (wanted == wanted_ && decoder_.pending())
        return;
    wanted_ = wanted;
    const QImage held = JPEGImage.bitmap();
    decoder_.start([this, held, device](const platform::BackgroundWorker::Cancelled&) {
        const QImage paintSource = paintSourceFor(held, device);
        return platform::BackgroundWorker::Apply([this, paintSource] {
            wanted_ = Decode();
            dropDetail();
            iFigura->showPicture(paintSource, cbLegendas->isChecked() ? &Links : nullptr);
            showFinished();
        });
    });
}

bool TformImg::PointInBox(QPoint point, const TRect& box)
{
    return box.Left <= point.x() && point.x() <= box.Right && box.Top <= point.y() && point.y() <= box.Bottom;
}

QImage TformImg::PictureCovering(QSize needed) const
{
    const QImage& held = JPEGImage.bitmap();
    const auto covers = [&needed](const QImage& image) {
        return image.width() >= needed.width() && image.height() >= needed.height();
    };
    if (!JPEGImage.isReduced() || covers(held))
        return held;
    if (!outputCopy_.isNull() && covers(outputCopy_))
        return outputCopy_;
    // A page at a printer's resolution may want more of a huge picture than
    // one decode may hold; it gets as many pixels as one may.
    const int eighths = platform::jpegAffordableScale(pictureBytes_, needed);
    platform::JpegImage larger;
    larger.loadFromMemory(pictureBytes_, platform::jpegScaledSize(PictureSize(), eighths));
    // Kept for the next output of the same picture (an export followed by a
    // copy, say) unless it is a large one, as a print at full size would be.
    constexpr qsizetype kLargestKept = 32 * 1024 * 1024;
    outputCopy_ = larger.bitmap().sizeInBytes() <= kLargestKept ? larger.bitmap() : QImage();
    return larger.bitmap();
}

// The pane stays scrollable over the whole of iFigura, wherever it sits.
void TformImg::setFigureGeometry(const QRect& geometry)
{
    iFigura->setGeometry(geometry);
    scroll->widget()->resize(geometry.right() + 1, geometry.bottom() + 1);
}

// The picture is decoded at the smallest DCT scale that covers its fitted
// view: for a photograph many times the pane's size a fraction of a full
// decode, and all the fitted view needs. The whole file is decoded either
// way, so a broken file fails here exactly as a full decode would.
void TformImg::loadPicture(const QString& path)
{
    QByteArray bytes = platform::readWholeContentFile(path);
    const std::optional<QSize> frame = platform::jpegFrameSize(bytes);
    const QSize fitted = frame ? FitPicture(*frame, scroll->size()).size() : scroll->size();
    JPEGImage.loadFromMemory(bytes, devicePixelsOf(fitted, iFigura->devicePixelRatioF()));
    // Nothing decoded for the picture shown before may replace this one's.
    decoder_.cancel();
    wanted_ = Decode();
    detailMode_ = false;
    dropDetail();
    pictureBytes_ = std::move(bytes);
    regionSource_ = QByteArray();
    regionSourceMade_ = false;
    outputCopy_ = QImage();
    shownName_ = ImageName;
    ++picturesLoaded_;
}

// The bitmap is kept between the size shown and twice that: a zoom that
// needs more pixels decodes more of the file; a view that has shrunk to less
// than half the bitmap decodes it smaller again, so the stretch never skips
// pixels.
bool TformImg::heldNeedsDecode(QSize device) const
{
    const QSize held = JPEGImage.bitmap().size();
    const bool tooSmall = JPEGImage.isReduced() && (held.width() < device.width() || held.height() < device.height());
    const bool tooLarge = (held.width() > 2 * device.width() || held.height() > 2 * device.height())
                          && platform::jpegScaleFor(PictureSize(), device) < heldScale(JPEGImage);
    return tooSmall || tooLarge;
}

// The whole picture again at the scale that covers `device`, on the worker;
// it replaces JPEGImage when it comes, unless the view has changed since.
void TformImg::decodeWholeInBackground(QSize device)
{
    const Decode wanted{true, platform::jpegScaleFor(PictureSize(), device), QRect()};
    if (wanted == wanted_ && decoder_.pending())
        return;
    wanted_ = wanted;
    const QByteArray bytes = pictureBytes_;
    decoder_.start([this, bytes, device](const platform::BackgroundWorker::Cancelled& cancelled) {
        auto decoded = std::make_shared<platform::JpegImage>();
        decoded->loadFromMemory(bytes, device, cancelled);
        const QImage paintSource = paintSourceFor(decoded->bitmap(), device);
        return platform::BackgroundWorker::Apply([this, decoded, paintSource] {
            wanted_ = Decode();
            JPEGImage = std::move(*decoded);
            dropDetail();
            iFigura->showPicture(paintSource, cbLegendas->isChecked() ? &Links : nullptr);
            showFinished();
        });
    });
}

// The part of the picture on screen, with a margin of a quarter of the pane
// each way for scrolling, at the scale the view needs; nothing when the
// detail held already covers what is on screen at that scale.
void TformImg::decodeVisibleInBackground()
{
    const QSize shown = iFigura->size();
    const QRect visible = visibleFigureRect();
    if (visible.isEmpty() || shown.isEmpty())
        return;
    const QSize device = devicePixelsOf(shown, iFigura->devicePixelRatioF());
    const int eighths = platform::jpegScaleFor(PictureSize(), device);
    const QSize scaled = platform::jpegScaledSize(PictureSize(), eighths);
    const double sx = double(scaled.width()) / shown.width();
    const double sy = double(scaled.height()) / shown.height();
    const QRect bounds(QPoint(0, 0), scaled);
    const auto toScaled = [&](const QRect& rect) {
        return QRect(QPoint(int(std::floor(rect.left() * sx)), int(std::floor(rect.top() * sy))),
                     QPoint(int(std::ceil((rect.right() + 1) * sx)) - 1, int(std::ceil((rect.bottom() + 1) * sy)) - 1))
               & bounds;
    };
    const QRect needed = toScaled(visible);
    if (detail_.eighths == eighths && detail_.region.contains(needed)) {
        decoder_.cancel();
        wanted_ = Decode();
        showFinished();
        return;
    }
    if (wanted_.eighths == eighths && !wanted_.whole && wanted_.region.contains(needed) && decoder_.pending())
        return;
    const int marginX = visible.width() / 4;
    const int marginY = visible.height() / 4;
    const QRect region = toScaled(visible.adjusted(-marginX, -marginY, marginX, marginY));
    wanted_ = Decode{false, eighths, region};
    const QByteArray bytes = pictureBytes_;
    const bool makeSource = !regionSourceMade_;
    const QByteArray madeSource = regionSource_;
    decoder_.start([this, bytes, makeSource, madeSource, eighths, region,
                    scaled](const platform::BackgroundWorker::Cancelled& cancelled) {
        const QByteArray source = makeSource ? platform::jpegSequentialCopy(bytes, cancelled) : madeSource;
        const QImage bitmap = platform::decodeJpegRegion(source.isEmpty() ? bytes : source, eighths, region, cancelled);
        return platform::BackgroundWorker::Apply([this, source, makeSource, bitmap, eighths, region, scaled] {
            if (makeSource) {
                regionSource_ = source;
                regionSourceMade_ = true;
            }
            wanted_ = Decode();
            detail_ = Detail{bitmap, eighths, region};
            iFigura->showDetail(bitmap, QRectF(double(region.x()) / scaled.width(), double(region.y()) / scaled.height(),
                                               double(region.width()) / scaled.width(),
                                               double(region.height()) / scaled.height()));
            showFinished();
        });
    });
}

void TformImg::dropDetail()
{
    detail_ = Detail();
    iFigura->showDetail(QImage(), QRectF());
}

// The part of iFigura inside the pane's viewport, in iFigura's coordinates.
QRect TformImg::visibleFigureRect() const
{
    return QRect(iFigura->mapFrom(scroll->viewport(), QPoint(0, 0)), scroll->viewport()->size()) & iFigura->rect();
}

// Scrolling a zoomed picture brings in parts the detail may not cover yet.
void TformImg::paneScrolled()
{
    if (detailMode_ && !JPEGImage.isEmpty())
        decodeVisibleInBackground();
}

// The view now shows what the step asked for at its final resolution.
void TformImg::showFinished()
{
    platform::reportNextPaintAsSharp(iFigura);
}

void TformImg::followLink(const QString& target)
{
    const QStringList before = History;
    History.append(ImageName);
    if (History.size() > MaxHistory)
        History.removeFirst();
    ImageName = target;
    showRestoringOnFailure(before);
}

// A picture that cannot be loaded changes nothing on screen, so the name and
// the history go back to the picture still shown before the error is
// reported; "Imagem Anterior" then leads where it did before.
void TformImg::showRestoringOnFailure(const QStringList& historyBefore)
{
    const int loadedBefore = picturesLoaded_;
    try {
        FormShow();
    } catch (...) {
        if (picturesLoaded_ == loadedBefore) {
            ImageName = shownName_;
            History = historyBefore;
            bAnterior->setVisible(!History.isEmpty());
        }
        throw;
    }
}
