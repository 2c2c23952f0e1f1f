#include "vestro_img.h"

#include "canvas.h"
#include "contentfiles.h"
#include "cursors.h"
#include "dialogs.h"
#include "errors.h"
#include "viewgeometry.h"
#include "windowrules.h"

#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPixmap>
#include <QScrollArea>
#include <exception>
#include <optional>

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

platform::ClickableLabel* makeButton(const QString& text, int pixels, QWidget* parent, int left, int top)
{
    auto* label = new platform::ClickableLabel(text, parent);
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
    return AppPath + QStringLiteral("dados/img/") + name + extension;
}

TRect targetOf(QSize size)
{
    return TRect{0, 0, size.width(), size.height()};
}

// Draws nothing and measures text as the canvas it wraps would: running the
// legends through it records their boxes in HitBoxes without drawing them.
class MeasuringCanvas : public platform::Canvas {
public:
    explicit MeasuringCanvas(platform::Canvas& measure) : measure_(measure) {}

    void setPen(int width, QColor color) override { measure_.setPen(width, color); }
    void setBrushSolid(QColor) override {}
    void setBrushClear() override {}
    void setFont(const QString& face, int characterHeight) override { measure_.setFont(face, characterHeight); }
    void setFontPoints(const QString& face, int points) override { measure_.setFontPoints(face, points); }
    QRect measureText(const QRect& start, const QString& text, bool wordBreak) const override
    {
        return measure_.measureText(start, text, wordBreak);
    }
    void drawText(const QRect&, const QString&, platform::TextAlign, bool) override {}
    void rectangle(int, int, int, int) override {}
    void line(QPoint, QPoint) override {}
    void stretchDraw(const QRect&, const QImage&) override {}

private:
    platform::Canvas& measure_;
};

void recordHitBoxes(QSize size, const TLinks& links)
{
    QImage scratch(1, 1, QImage::Format_RGB32);
    QPainter painter(&scratch);
    platform::PainterCanvas measure(painter);
    MeasuringCanvas canvas(measure);
    for (int i = 0; i < links.Count; ++i)
        DrawLegend(canvas, targetOf(size), links, i);
}

// What iFigura stretches. The bitmap held is at most twice the size shown,
// except at the smallest DCT scale of a picture many times the pane; a
// bilinear stretch of that would skip pixels, so it is averaged down first
// (from 32-bit pixels, which Qt scales many times faster than 24-bit ones).
QImage paintSourceFor(const QImage& held, QSize shown)
{
    if (held.width() <= 2 * shown.width() && held.height() <= 2 * shown.height())
        return held;
    return held.convertToFormat(QImage::Format_RGB32).scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The bitmap of a picture decoded at a DCT scale of n/8 is ceil(side * n / 8)
// wide, so the smallest scale that covers the bitmap itself is its own.
int heldScale(const platform::JpegImage& jpeg)
{
    return platform::jpegScaleFor(jpeg.fullSize(), jpeg.bitmap().size());
}

}  // namespace

// ---- PictureView ---------------------------------------------------------

PictureView::PictureView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureView::showPicture(const QImage& picture, const TLinks* legends)
{
    picture_ = picture;
    if (legends)
        legends_ = std::make_unique<TLinks>(*legends);
    else
        legends_.reset();
    update();
}

void PictureView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (picture_.isNull()) {
        painter.fillRect(event->rect(), Qt::white);
        return;
    }
    if (picture_.size() == size()) {
        painter.drawImage(event->rect().topLeft(), picture_, event->rect());
    } else {
        // The picture is at most twice the size shown (see showPicture), so
        // bilinear filtering loses nothing a box filter would keep.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), picture_);
    }
    if (legends_) {
        // HitBoxes describe what DrawImage drew last; painting the same
        // legends again (after an export, say) must not move them.
        const auto boxes = HitBoxes;
        platform::PainterCanvas canvas(painter);
        for (int i = 0; i < legends_->Count; ++i)
            DrawLegend(canvas, targetOf(size()), *legends_, i);
        HitBoxes = boxes;
    }
}

void PictureView::mouseMoveEvent(QMouseEvent* event)
{
    if (onMouseMove)
        onMouseMove(event->position().toPoint().x(), event->position().toPoint().y());
}

void PictureView::mousePressEvent(QMouseEvent* event)
{
    if (onMouseDown)
        onMouseDown(event->position().toPoint().x(), event->position().toPoint().y());
}

void PictureView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click comes as this event alone, not as a
    // press: it is a press all the same, so a legend it lands on is followed.
    mousePressEvent(event);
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
    pTopo = new QWidget(this);
    fillBackground(pTopo, kTopColor);
    iTopo = new QLabel(pTopo);
    // The banner is artwork; without it the panel shows its colour.
    iTopo->setPixmap(QPixmap(QStringLiteral(":/banner_viewer")));
    iTopo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lTitulo = new QLabel(pTopo);
    lTitulo->setTextFormat(Qt::PlainText);
    lTitulo->setFont(arialBold(16));
    lTitulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lTitulo->setAttribute(Qt::WA_TranslucentBackground);

    pLeft = new QWidget(this);
    fillBackground(pLeft, kLeftColor);
    bImprimir = makeButton(QStringLiteral("Imprimir"), 16, pLeft, 12, 10);
    bCopiar = makeButton(QStringLiteral("Copiar"), 16, pLeft, 12, 34);
    bExportar = makeButton(QStringLiteral("Exportar"), 16, pLeft, 12, 58);
    bMaisZoom = makeButton(QStringLiteral("+ Zoom"), 16, pLeft, 12, 90);
    bMenosZoom = makeButton(QStringLiteral("- Zoom"), 16, pLeft, 80, 90);

    cbLegendas = new QCheckBox(pLeft);
    cbLegendas->setChecked(true);
    platform::cursors::useCursor(cbLegendas, platform::cursors::Hand);
    cbLegendas->adjustSize();
    cbLegendas->move(10, 120);
    bLegendas = makeButton(QStringLiteral("Exibir Legendas"), 15, pLeft, 30, 120);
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

    scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(false);
    fillBackground(scroll->viewport(), Qt::white);
    auto* paneContent = new QWidget;
    scroll->setWidget(paneContent);
    iFigura = new PictureView(paneContent);
    iFigura->resize(0, 0);

    // Every handler runs guarded: an error goes to the error box and the
    // window carries on.
    auto bind = [this](platform::ClickableLabel* label, void (TformImg::*handler)(), bool doubleClickToo = false) {
        auto run = [this, handler] { platform::guarded([this, handler] { (this->*handler)(); }); };
        connect(label, &platform::ClickableLabel::clicked, this, run);
        if (doubleClickToo)
            connect(label, &platform::ClickableLabel::doubleClicked, this, run);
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
    if (!event->spontaneous())
        platform::guarded([this] { showRestoringOnFailure(History); });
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

void TformImg::done(int result)
{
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
    iFigura->resize(scroll->size());
    FormResize();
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
    if (!cbLegendas->isChecked())
        return;
    for (int i = 0; i < Links.Count; ++i) {
        if (!Links.Items[i].LinkTo.isEmpty() && PointInBox(QPoint(x, y), HitBoxes[i])) {
            followLink(Links.Items[i].LinkTo);
            return;
        }
    }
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
        iFigura->showPicture(QImage(), nullptr);
        return;
    }
    matchResolution(shown);
    const bool legends = cbLegendas->isChecked();
    if (legends)
        recordHitBoxes(shown, Links);
    iFigura->showPicture(paintSourceFor(JPEGImage.bitmap(), shown), legends ? &Links : nullptr);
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
    platform::JpegImage larger;
    larger.loadFromMemory(pictureBytes_, needed);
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
    JPEGImage.loadFromMemory(bytes, frame ? FitPicture(*frame, scroll->size()).size() : scroll->size());
    pictureBytes_ = std::move(bytes);
    outputCopy_ = QImage();
    shownName_ = ImageName;
    ++picturesLoaded_;
}

// Keeps the bitmap between the size shown and twice that: a zoom that needs
// more pixels decodes more of the file; a view that has shrunk to less than
// half the bitmap decodes it smaller again, so the stretch never skips pixels.
void TformImg::matchResolution(QSize shown)
{
    const QSize held = JPEGImage.bitmap().size();
    const bool tooSmall = JPEGImage.isReduced() && (held.width() < shown.width() || held.height() < shown.height());
    const bool tooLarge = (held.width() > 2 * shown.width() || held.height() > 2 * shown.height())
                          && platform::jpegScaleFor(PictureSize(), shown) < heldScale(JPEGImage);
    if (tooSmall || tooLarge)
        JPEGImage.loadFromMemory(pictureBytes_, shown);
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
