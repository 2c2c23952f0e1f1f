/*
 * The editor's main window: viewer-style panels, the picture pane, the picture list and the legend
 * panel. Every edit goes through the LegendSession, either as one step through apply or as a
 * begin/liveChange/end-or-cancel sequence for drags and typing. The session's changed signal calls
 * documentChanged, which hands the document and the checker's problems to the view and the panel
 * and refreshes the commands. The picture is held as a JpegImage together with its file bytes;
 * showHeldPicture and decodeVisible decode it again on decoder_ at the scale the pane needs.
 * finishTyping runs before other edits, saves and switches, so pending typed text becomes its own
 * undo step first.
 */
#include "vestro_editor_main.h"

#include "contentfiles.h"
#include "cursors.h"
#include "dialogs.h"
#include "editorfolder.h"
#include "errors.h"
#include "legendpanel.h"
#include "legendview.h"
#include "picturelist.h"
#include "viewgeometry.h"
#include "vestro_img.h"
#include "vestro_uteis.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace editor {
namespace {

// The viewer's look: its panels' colours, its buttons' font and colour.
constexpr int kTopHeight = 41;
constexpr int kLeftWidth = 172;
constexpr int kRightWidth = 270;
const QColor kTopColor(0xE8, 0xDC, 0xB5);
const QColor kLeftColor(0xF9, 0xE3, 0xE3);
const QColor kButtonTextColor(0x7B, 0x1A, 0x1A);

const QString kEditorTitle = QStringLiteral("Tessaly \u2014 Editor de legendas");

// The size is set in pixels, not points.
QFont arialBold(int pixels)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

// The Window colour is painted only when auto-fill is on.
void fillBackground(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// adjustSize fits the label to its text before it is placed at the fixed position.
platform::LabelButton* makeButton(const QString& text, QWidget* parent, int left, int top)
{
    auto* label = new platform::LabelButton(text, parent);
    label->setFont(arialBold(16));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kButtonTextColor);
    // A command that cannot be used now (nothing to save or undo) is faded.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xC4, 0xA0, 0xA0));
    label->setPalette(palette);
    platform::cursors::useCursor(label, platform::cursors::Hand);
    label->adjustSize();
    label->move(left, top);
    return label;
}

// The content folder that holds "dados", as the viewer's AppPath.
QString contentRootOf(const QString& folder)
{
    // Gives the parent folder with a trailing slash; for example, "/x/content/dados" gives
    // "/x/content/".
    return QFileInfo(folder).absolutePath() + QLatin1Char('/');
}

// The modal viewer reads the global AppPath, so AppPath is pointed at this content root while the
// viewer runs and set back after exec returns.
void openInProgramViewer(const QString& contentRoot, const QString& name)
{
    const QString savedPath = AppPath;
    AppPath = contentRoot;
    TformImg viewer;
    viewer.ImageName = name;
    viewer.exec();
    AppPath = savedPath;
}

// The largest bitmap of the whole picture a zoom decodes: 8 megapixels, as
// the viewer holds a picture whole; closer in, the part on screen.
constexpr qint64 kLargestDecode = qint64(8) << 20;

}  // namespace

TformEditor::TformEditor(const QString& folder, QWidget* parent)
    : QWidget(parent), folder_(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()))
{
    setObjectName(QStringLiteral("TformEditor"));
    // "[*]" is where Qt shows the modified mark that updateCommands sets with setWindowModified.
    setWindowTitle(kEditorTitle + QStringLiteral("[*]"));
    showInViewer = openInProgramViewer;
    createControls();
    bindKeys();
    connectView();
    connectPanel();
    resize(1100, 720);

    // The constructor ends with documentChanged and no session open, so every command that needs a
    // picture starts disabled.
    Imagens->showPictures(folder_, ListPictures(folder_));
    Painel->setPictureNames(PictureNames(folder_));
    documentChanged();
}

TformEditor::~TformEditor() = default;

// ---- Controls --------------------------------------------------------------

void TformEditor::createControls()
{
    pTopo = new QWidget(this);
    fillBackground(pTopo, kTopColor);
    pTopo->setFixedHeight(kTopHeight);
    iTopo = new QLabel(pTopo);
    iTopo->setPixmap(platform::artwork(QStringLiteral(":/banner_viewer"), devicePixelRatioF()));
    iTopo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // 2000 pixels wide, so the banner covers any window width.
    iTopo->setGeometry(0, 0, 2000, kTopHeight);
    lTitulo = new QLabel(pTopo);
    lTitulo->setTextFormat(Qt::PlainText);
    lTitulo->setFont(arialBold(16));
    lTitulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The title is drawn over the banner; resizeEvent raises it so it stays above.
    lTitulo->setAttribute(Qt::WA_TranslucentBackground);

    pLeft = new QWidget(this);
    pLeft->setFixedWidth(kLeftWidth);
    fillBackground(pLeft, kLeftColor);
    bSalvar = makeButton(QStringLiteral("Salvar"), pLeft, 12, 10);
    bDesfazer = makeButton(QStringLiteral("Desfazer"), pLeft, 12, 34);
    bRefazer = makeButton(QStringLiteral("Refazer"), pLeft, 12, 58);
    bMaisZoom = makeButton(QStringLiteral("+ Zoom"), pLeft, 12, 90);
    bMenosZoom = makeButton(QStringLiteral("- Zoom"), pLeft, 80, 90);
    bNovaLegenda = makeButton(QStringLiteral("Nova legenda"), pLeft, 12, 122);
    bNovoPonto = makeButton(QStringLiteral("Novo ponto"), pLeft, 12, 146);
    bExcluir = makeButton(QStringLiteral("Excluir"), pLeft, 12, 170);
    cbLeitor = new QCheckBox(pLeft);
    platform::cursors::useCursor(cbLeitor, platform::cursors::Hand);
    cbLeitor->adjustSize();
    bLeitor = makeButton(QStringLiteral("Ver como o leitor"), pLeft, 30, 202);
    bLeitor->setFont(arialBold(15));
    bLeitor->adjustSize();
    // The checkbox is centred vertically on the label that names it.
    cbLeitor->move(10, bLeitor->y() + (bLeitor->height() - cbLeitor->height()) / 2);
    cbLeitor->setAccessibleName(bLeitor->text());
    bVisualizador = makeButton(QStringLiteral("Abrir no visualizador"), pLeft, 12, 234);
    bVisualizador->setFont(arialBold(15));
    bVisualizador->adjustSize();
    bMiniatura = makeButton(QStringLiteral("Refazer miniatura"), pLeft, 12, 258);

    lDica = new QLabel(pLeft);
    lDica->setText(QStringLiteral("Dica: clique numa legenda e arraste a caixa ou os pontos. Duplo clique numa área "
                                  "vazia cria uma legenda; Ctrl+clique põe um ponto na legenda escolhida."));
    QFont hintFont(QStringLiteral("MS Sans Serif"));
    hintFont.setPixelSize(11);
    hintFont.setBold(true);
    lDica->setFont(hintFont);
    lDica->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lDica->setWordWrap(true);
    lDica->setGeometry(8, 300, kLeftWidth - 16, 110);
    bSair = makeButton(QStringLiteral("Sair"), pLeft, 12, 430);

    scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(false);
    fillBackground(scroll->viewport(), Qt::white);
    auto* paneContent = new QWidget;
    scroll->setWidget(paneContent);
    iFigura = new LegendView(paneContent);
    // The view stays empty until a picture is opened and fitted.
    iFigura->resize(0, 0);
    iFigura->setAccessibleName(QStringLiteral("Imagem"));
    scroll->setFocusPolicy(Qt::NoFocus);
    // Scrolling decodes again only while a detail is held (detailEighths_ above zero).
    const auto scrolled = [this] {
        if (detailEighths_ > 0)
            platform::guarded([this] { decodeVisible(); });
    };
    connect(scroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, scrolled);
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, scrolled);

    pRight = new QWidget(this);
    pRight->setFixedWidth(kRightWidth);
    fillBackground(pRight, kLeftColor);
    auto* rightLayout = new QVBoxLayout(pRight);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    Imagens = new PictureList(pRight);
    Painel = new LegendPanel(pRight);
    rightLayout->addWidget(Imagens, 2);
    rightLayout->addWidget(Painel, 3);

    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(pLeft);
    columns->addWidget(scroll, 1);
    columns->addWidget(pRight);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(pTopo);
    rows->addLayout(columns, 1);

    // Every handler runs guarded: an error goes to the error box and the
    // window carries on.
    const auto bind = [this](QAbstractButton* button, void (TformEditor::*handler)()) {
        // The handler is called through its member pointer, inside guarded.
        connect(button, &QAbstractButton::clicked, this, [this, handler] { platform::guarded([&] { (this->*handler)(); }); });
    };
    bind(bSalvar, &TformEditor::bSalvarClick);
    bind(bDesfazer, &TformEditor::bDesfazerClick);
    bind(bRefazer, &TformEditor::bRefazerClick);
    bind(bMaisZoom, &TformEditor::bMaisZoomClick);
    bind(bMenosZoom, &TformEditor::bMenosZoomClick);
    bind(bNovaLegenda, &TformEditor::bNovaLegendaClick);
    bind(bNovoPonto, &TformEditor::bNovoPontoClick);
    bind(bExcluir, &TformEditor::bExcluirClick);
    bind(bVisualizador, &TformEditor::bVisualizadorClick);
    bind(bMiniatura, &TformEditor::bMiniaturaClick);
    // Clicking the label toggles the checkbox, whose toggled signal is the only route to
    // cbLeitorClick.
    connect(bLeitor, &QAbstractButton::clicked, cbLeitor, &QCheckBox::toggle);
    connect(cbLeitor, &QCheckBox::toggled, this, [this] { platform::guarded([this] { cbLeitorClick(); }); });
    // Closing goes through closeEvent, which asks about unsaved changes.
    connect(bSair, &QAbstractButton::clicked, this, &QWidget::close);
    Imagens->onPictureChosen = [this](const QString& name) {
        platform::guarded([&] {
            // Choosing the picture already open does nothing, so no save question is asked.
            if (name != PictureName())
                OpenPicture(name);
        });
    };
}

void TformEditor::bindKeys()
{
    platform::addShortcuts(bSalvar, {QKeySequence(Qt::CTRL | Qt::Key_S)});
    platform::addShortcuts(bDesfazer, {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    platform::addShortcuts(bRefazer, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    platform::addShortcuts(bMaisZoom, {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal),
                                       QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    platform::addShortcuts(bMenosZoom, {QKeySequence(Qt::Key_Minus), QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    platform::addShortcuts(bNovaLegenda, {QKeySequence(Qt::CTRL | Qt::Key_N)});
    platform::addShortcuts(bNovoPonto, {QKeySequence(Qt::Key_Insert)});
    platform::addShortcuts(bLeitor, {QKeySequence(Qt::CTRL | Qt::Key_R)});
    platform::addShortcuts(bVisualizador, {QKeySequence(Qt::Key_F5)});
    platform::addShortcuts(bSair, {QKeySequence(Qt::CTRL | Qt::Key_Q)});

    // Tab in reading order: down the left panel, the picture and its
    // legends, the list of pictures, then the fields.
    QWidget* order[] = {bSalvar,      bDesfazer, bRefazer,    bMaisZoom,  bMenosZoom,       bNovaLegenda,
                        bNovoPonto,   bExcluir,  cbLeitor,    bLeitor,    bVisualizador,    bMiniatura,
                        bSair,        iFigura,   Imagens,     Painel->eTitulo, Painel->eTexto, Painel->eLink,
                        Painel->lProblemas};
    // Each widget is chained to the next, in the order of the array.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// ---- The picture ---------------------------------------------------------------

QString TformEditor::PictureName() const
{
    return session_ ? session_->name() : QString();
}

QSize TformEditor::deviceSizeOf(QSize logical) const
{
    const qreal ratio = iFigura->devicePixelRatioF();
    return QSize(int(std::ceil(logical.width() * ratio)), int(std::ceil(logical.height() * ratio)));
}

// Returns false when the user cancels the save question; errors propagate before anything is
// replaced.
bool TformEditor::OpenPicture(const QString& name)
{
    finishTyping();
    // Everything is read before anything is asked or replaced: a picture or
    // legend file that fails leaves the one shown as it was.
    QByteArray bytes = platform::readWholeContentFile(PictureFile(folder_, name));
    const std::optional<QSize> frame = platform::jpegFrameSize(bytes);
    // The first decode targets the picture fitted to the current pane; if the frame size cannot be
    // read, it targets the pane's size.
    const QSize fitted = frame ? FitPicture(*frame, scroll->viewport()->size()).size() : scroll->viewport()->size();
    platform::JpegImage picture;
    picture.loadFromMemory(bytes, deviceSizeOf(fitted));
    // The session, and so the legend file, is read before the save question, so a file that fails
    // leaves the open picture untouched.
    auto session = std::make_unique<LegendSession>(folder_, name, picture.fullSize());
    if (!settleChanges(QStringLiteral("Salvar as mudanças em %1 antes de abrir outra imagem?"),
                       QStringLiteral("Salvar"), QStringLiteral("Descartar")))
        return false;

    // A pending decode belongs to the old bytes, so it is cancelled before picture_ and
    // pictureBytes_ are replaced.
    decoder_.cancel();
    dropDetail();
    // The view and the panel let go of the document before it goes.
    iFigura->showLegends(nullptr, nullptr);
    Painel->showDocument(nullptr, LegendHit(), {});
    // The old session's signals are cut, so its destruction reaches none of this window's
    // handlers.
    if (session_)
        session_->disconnect(this);
    session_ = std::move(session);
    picture_ = std::move(picture);
    pictureBytes_ = std::move(bytes);
    connect(session_.get(), &LegendSession::changed, this, [this] { documentChanged(); });
    connect(&session_->undoStack(), &QUndoStack::cleanChanged, this, [this] { updateCommands(); });
    // The selection is cleared before documentChanged, so the panel shows no legend of the new
    // document.
    iFigura->select(LegendHit());
    Painel->finishTextEditing();
    fitPicture();
    documentChanged();
    Imagens->markOpen(name);
    iFigura->setAccessibleName(QStringLiteral("Imagem %1").arg(name));
    showThumbnailCommand();
    return true;
}

void TformEditor::fitPicture()
{
    setViewGeometry(FitPicture(PictureSize(), scroll->viewport()->size()));
}

// The pane stays scrollable over the whole picture, wherever it sits.
void TformEditor::setViewGeometry(const QRect& geometry)
{
    // The content widget reaches the view's right and bottom edges, so the scroll area spans the
    // whole picture at any offset.
    iFigura->setGeometry(geometry);
    scroll->widget()->resize(geometry.right() + 1, geometry.bottom() + 1);
    showHeldPicture();
}

// Shows the bitmap held at the picture's new size at once, then, on the
// worker, what the size needs: the whole picture decoded again at the scale
// that covers it (smaller again when the bitmap held is more than twice the
// size, so the stretch skips no pixels), up to a bitmap of kLargestDecode;
// beyond that, the part on screen at the scale needed, drawn over the whole.
void TformEditor::showHeldPicture()
{
    // The held bitmap is shown at once, stretched, while a better decode may follow.
    iFigura->showPicture(picture_.bitmap());
    if (picture_.isEmpty() || iFigura->size().isEmpty()) {
        decoder_.cancel();
        dropDetail();
        return;
    }
    const QSize device = deviceSizeOf(iFigura->size());
    // Lowers whole until the decoded whole picture is at most kLargestDecode pixels; a scaled size
    // of 4000×3000 (12,000,000 pixels) is too large, so whole drops by one.
    const int needed = platform::jpegScaleFor(PictureSize(), device);
    int whole = needed;
    while (whole > 1) {
        const QSize scaled = platform::jpegScaledSize(PictureSize(), whole);
        if (qint64(scaled.width()) * scaled.height() <= kLargestDecode)
            break;
        --whole;
    }
    // The whole picture at the needed scale fits the cap, so no detail is needed.
    if (whole == needed)
        dropDetail();
    const QSize wanted = platform::jpegScaledSize(PictureSize(), whole);
    const QSize held = picture_.bitmap().size();
    const bool tooSmall = held.width() < wanted.width();
    // A bitmap much larger than the screen is decoded again smaller. For example, with a device
    // width of 1000, a held width of 2400 and a wanted width of 1200, tooLarge is true.
    const bool tooLarge = held.width() > 2 * device.width() && wanted.width() < held.width();
    if (!tooSmall && !tooLarge) {
        // The whole picture had to stay below the needed scale, so the part on screen is decoded
        // sharper.
        if (whole < needed)
            decodeVisible();
        else
            decoder_.cancel();
        return;
    }
    // The lambda gets its own copy of the bytes, so the worker never reads the member that a later
    // OpenPicture replaces.
    const QByteArray bytes = pictureBytes_;
    decoder_.start([this, bytes, wanted](const platform::BackgroundWorker::Cancelled& cancelled) {
        auto decoded = std::make_shared<platform::JpegImage>();
        decoded->loadFromMemory(bytes, wanted, cancelled);
        // The Apply step installs the decoded picture and calls showHeldPicture again. The held
        // width now equals the wanted width, so neither tooSmall nor tooLarge holds, and no
        // further whole decode starts.
        return platform::BackgroundWorker::Apply([this, decoded] {
            picture_ = std::move(*decoded);
            showHeldPicture();
        });
    });
}

// The part of the picture on screen, with a quarter of the pane more each
// way for scrolling, at the scale the view needs; nothing when the part held
// already covers it.
void TformEditor::decodeVisible()
{
    const QSize shown = iFigura->size();
    // The viewport's rectangle in the view's coordinates, clipped to the view; empty when the view
    // is scrolled away entirely.
    const QRect visible = QRect(iFigura->mapFrom(scroll->viewport(), QPoint(0, 0)), scroll->viewport()->size()) & iFigura->rect();
    if (visible.isEmpty() || shown.isEmpty())
        return;
    const int eighths = platform::jpegScaleFor(PictureSize(), deviceSizeOf(shown));
    const QSize scaled = platform::jpegScaledSize(PictureSize(), eighths);
    const double sx = double(scaled.width()) / shown.width();
    const double sy = double(scaled.height()) / shown.height();
    const auto toScaled = [&](const QRect& rect) {
        // Start points round down and end points round up, then the result is clipped to the
        // scaled picture. For example, with sx 2.5, pixels 3 to 5 map to 7 to 14.
        return QRect(QPoint(int(std::floor(rect.left() * sx)), int(std::floor(rect.top() * sy))),
                     QPoint(int(std::ceil((rect.right() + 1) * sx)) - 1, int(std::ceil((rect.bottom() + 1) * sy)) - 1))
               & QRect(QPoint(0, 0), scaled);
    };
    const QRect needed = toScaled(visible);
    // Nothing is decoded when the held detail has this scale and already covers the visible part.
    if (detailEighths_ == eighths && detailRegion_.contains(needed))
        return;
    // The decoded region adds a quarter of the visible size each way; for 800×600 visible, that is
    // 200 and 150 more on each side.
    const QRect region = toScaled(visible.adjusted(-visible.width() / 4, -visible.height() / 4, visible.width() / 4,
                                                   visible.height() / 4));
    const QByteArray bytes = pictureBytes_;
    decoder_.start([this, bytes, eighths, region, scaled](const platform::BackgroundWorker::Cancelled& cancelled) {
        const QImage bitmap = platform::decodeJpegRegion(bytes, eighths, region, cancelled).convertToFormat(QImage::Format_RGB32);
        return platform::BackgroundWorker::Apply([this, bitmap, eighths, region, scaled] {
            detailEighths_ = eighths;
            detailRegion_ = region;
            // The region is passed as fractions of the scaled picture, the form
            // LegendView::showDetail expects.
            iFigura->showDetail(bitmap, QRectF(double(region.x()) / scaled.width(), double(region.y()) / scaled.height(),
                                               double(region.width()) / scaled.width(),
                                               double(region.height()) / scaled.height()));
        });
    });
}

void TformEditor::dropDetail()
{
    // A zero detailEighths_ also stops scrolling from starting decodes.
    detailEighths_ = 0;
    detailRegion_ = QRect();
    iFigura->showDetail(QImage(), QRectF());
}

void TformEditor::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    lTitulo->setGeometry(0, 0, pTopo->width() - 12, kTopHeight);
    lTitulo->raise();
    bSair->move(bSair->x(), pLeft->height() - bSair->height() - 10);
    // The hint stays at least 40 pixels below the thumbnail button, even when the window is too
    // short for it to sit above Sair.
    lDica->move(lDica->x(), std::max(bMiniatura->y() + 40, bSair->y() - lDica->height() - 10));
    if (session_)
        platform::guarded([this] { fitPicture(); });
}

void TformEditor::bMaisZoomClick()
{
    // When ZoomIn gives no size, nothing changes; otherwise the view grows from its current
    // top-left.
    if (const auto size = ZoomIn(iFigura->size(), PictureSize()))
        setViewGeometry(QRect(iFigura->pos(), *size));
}

void TformEditor::bMenosZoomClick()
{
    const QSize pane = scroll->viewport()->size();
    const auto size = ZoomOut(iFigura->size(), pane, PictureSize());
    if (!size)
        return;
    // A zoomed-out size that fits the pane is fitted instead, so the picture does not stay at a
    // stray offset.
    if (FitsInPane(*size, pane))
        fitPicture();
    else
        setViewGeometry(QRect(iFigura->pos(), *size));
}

// ---- What the document shows ---------------------------------------------------------

void TformEditor::documentChanged()
{
    // A static empty vector, so the pointer handed to the view stays valid after this call
    // returns.
    static const std::vector<contentcheck::Problem> none;
    const LegendDocument* document = session_ ? &session_->document() : nullptr;
    const std::vector<contentcheck::Problem>& problems = session_ ? session_->problems() : none;
    iFigura->showLegends(document, &problems);
    Painel->showDocument(document, iFigura->selection(), problems);
    lTitulo->setText(document ? document->links().Titulo : QString());
    setWindowTitle(kEditorTitle + (session_ ? QStringLiteral(" \u2014 ") + session_->relativeFile() : QString())
                   + QStringLiteral("[*]"));
    updateCommands();
}

void TformEditor::updateCommands()
{
    const bool open = session_ != nullptr;
    // The window's modified mark and Salvar follow the session's modified state.
    setWindowModified(open && session_->modified());
    bSalvar->setEnabled(open && session_->modified());
    bDesfazer->setEnabled(open && session_->undoStack().canUndo());
    bRefazer->setEnabled(open && session_->undoStack().canRedo());
    const LegendHit chosen = iFigura->selection();
    // In reader mode, or with no picture open, the editing commands are disabled; deleting and
    // adding points also need a selection.
    const bool editing = open && !cbLeitor->isChecked();
    bNovaLegenda->setEnabled(editing);
    bNovoPonto->setEnabled(editing && chosen.found());
    bExcluir->setEnabled(editing && chosen.found());
    bVisualizador->setEnabled(open);
    bMiniatura->setEnabled(open);
    bMaisZoom->setEnabled(open);
    bMenosZoom->setEnabled(open);
}

void TformEditor::select(LegendHit hit)
{
    iFigura->select(hit);
    if (session_)
        Painel->showDocument(&session_->document(), hit, session_->problems());
    updateCommands();
    // Reached by the keyboard or from the list of problems: brought into
    // view. Under the mouse it already is, and scrolling would move it away.
    const std::vector<LegendShape>& shapes = iFigura->shapes();
    // While a mouse button is down, the handle is under the pointer, so no scrolling is done.
    if (!hit.found() || size_t(hit.legend) >= shapes.size() || QApplication::mouseButtons() != Qt::NoButton)
        return;
    const LegendShape& shape = shapes[size_t(hit.legend)];
    // A point's grip when the hit names a valid point; otherwise the legend's box.
    const QRect area = hit.point < 0 || size_t(hit.point) >= shape.ends.size()
                           ? shape.box
                           : PointGrip(shape.ends[size_t(hit.point)], LegendView::kGrip);
    const QPoint centre = iFigura->pos() + area.center();
    // Ensures the centre is visible with half the area plus 16 pixels of margin each way.
    scroll->ensureVisible(centre.x(), centre.y(), area.width() / 2 + 16, area.height() / 2 + 16);
}

void TformEditor::showThumbnailCommand()
{
    const bool exists = session_ && QFileInfo::exists(ThumbnailFile(folder_, session_->name()));
    // The label says whether the thumbnail file exists yet.
    bMiniatura->setText(exists ? QStringLiteral("Refazer miniatura") : QStringLiteral("Criar miniatura"));
    bMiniatura->adjustSize();
}

// ---- Edits ---------------------------------------------------------------------------

void TformEditor::edit(const std::function<LegendDocument(const LegendDocument&)>& change, const QString& description)
{
    if (!session_)
        return;
    // finishTyping may throw EditRefused; the change is then never applied.
    finishTyping();
    session_->apply(change(session_->document()), description);
}

// Text typed and not yet made an edit becomes one before anything else
// happens; text that cannot be kept is given up.
void TformEditor::finishTyping()
{
    if (!Painel->editingText() || !session_)
        return;
    const LegendHit chosen = iFigura->selection();
    QString refusal;
    if (chosen.found()) {
        try {
            // The typed text is applied as a live change; a refusal is kept so that the panel and
            // the view are still reset before it is thrown.
            session_->liveChange(session_->document().withText(chosen.legend, Painel->typedText()));
        } catch (const EditRefused& refused) {
            refusal = refused.message();
        }
    }
    // Accepted text closes the live change as one "Mudar texto" step; refused text is dropped.
    if (refusal.isEmpty())
        session_->endLiveChange(QStringLiteral("Mudar texto"));
    else
        session_->cancelLiveChange();
    Painel->finishTextEditing();
    documentChanged();
    if (!refusal.isEmpty())
        throw EditRefused(refusal);
}

void TformEditor::connectView()
{
    iFigura->onSelected = [this](LegendHit hit) { platform::guarded([&] { select(hit); }); };
    iFigura->onDragged = [this](LegendHit hit, QPoint to) {
        // After a refusal, the rest of the drag's moves are ignored until it finishes or is
        // cancelled.
        if (!session_ || !dragRefusal_.isEmpty())
            return;
        try {
            // The first move opens the live change; later moves replace its content.
            if (!session_->inLiveChange())
                session_->beginLiveChange();
            const LegendDocument& now = session_->document();
            // A negative point index moves the legend's text centre; otherwise it moves that
            // point.
            session_->liveChange(hit.point < 0 ? now.withTextCenter(hit.legend, to) : now.withPoint(hit.legend, hit.point, to));
        } catch (const EditRefused& refused) {
            dragRefusal_ = refused.message();
        }
    };
    iFigura->onDragFinished = [this] {
        platform::guarded([this] {
            if (!session_)
                return;
            // The refusal is cleared for the next drag, whatever happens here.
            const QString refusal = std::exchange(dragRefusal_, QString());
            if (!refusal.isEmpty()) {
                // A refused drag is dropped entirely and its message goes to the error box.
                session_->cancelLiveChange();
                throw EditRefused(refusal);
            }
            // The undo step is named after the selection: a point or the legend.
            const bool point = iFigura->selection().point >= 0;
            session_->endLiveChange(point ? QStringLiteral("Mover ponto") : QStringLiteral("Mover legenda"));
        });
    };
    iFigura->onDragCancelled = [this] {
        dragRefusal_.clear();
        if (session_)
            session_->cancelLiveChange();
    };
    iFigura->onAddLegend = [this](QPoint at) {
        platform::guarded([&] {
            TLink legend;
            legend.Text = QStringLiteral("Nova legenda");
            legend.TextCenter = at;
            edit([&](const LegendDocument& d) { return d.withLegendAdded(legend); }, QStringLiteral("Nova legenda"));
            // The new legend is the last one, so Count - 1 selects it before its text is opened
            // for editing.
            select({session_->document().links().Count - 1, -1});
            Painel->editText();
        });
    };
    iFigura->onAddPoint = [this](int legend, QPoint at) {
        platform::guarded([&] {
            edit([&](const LegendDocument& d) { return d.withPointAdded(legend, at); }, QStringLiteral("Novo ponto"));
            // The new point is the last of its legend, so LineCount - 1 selects it.
            select({legend, session_->document().links().Items[size_t(legend)].LineCount - 1});
        });
    };
    iFigura->onNudge = [this](LegendHit hit, QPoint by) {
        platform::guarded([&] {
            // NudgedPoint receives the reference size, within which the moved position is
            // computed.
            const QPoint base = session_->document().referenceSize();
            const TLink& link = session_->document().links().Items[size_t(hit.legend)];
            if (hit.point < 0)
                edit([&](const LegendDocument& d) { return d.withTextCenter(hit.legend, NudgedPoint(link.TextCenter, by, base)); },
                     QStringLiteral("Mover legenda"));
            else
                edit([&](const LegendDocument& d) {
                    return d.withPoint(hit.legend, hit.point, NudgedPoint(link.Lines[size_t(hit.point)], by, base));
                }, QStringLiteral("Mover ponto"));
        });
    };
    iFigura->onDelete = [this](LegendHit) { platform::guarded([this] { bExcluirClick(); }); };
    // The legend index is not used; the panel edits the selected legend's text.
    iFigura->onEditText = [this](int) { Painel->editText(); };
    iFigura->onFollowLink = [this](int legend) { platform::guarded([&] { followLegend(legend); }); };
}

void TformEditor::connectPanel()
{
    Painel->onTitleCommitted = [this](const QString& title) {
        platform::guarded([&] {
            edit([&](const LegendDocument& d) { return d.withTitulo(title); }, QStringLiteral("Mudar título"));
        });
    };
    // Each keystroke updates the live change; a refusal is shown in the panel instead of thrown,
    // so typing can go on.
    Painel->onTextTyped = [this](const QString& text) {
        const LegendHit chosen = iFigura->selection();
        if (!session_ || !chosen.found())
            return;
        try {
            if (!session_->inLiveChange())
                session_->beginLiveChange();
            session_->liveChange(session_->document().withText(chosen.legend, text));
            Painel->showTextRefusal(QString());
        } catch (const EditRefused& refused) {
            Painel->showTextRefusal(refused.message());
        }
    };
    Painel->onTextCommitted = [this] {
        platform::guarded([this] {
            // Read before finishTyping ends the text editing; focus goes back to the picture only
            // when the commit came from the text field.
            const bool byKeyboard = Painel->eTexto->hasFocus();
            finishTyping();
            if (byKeyboard)
                iFigura->setFocus(Qt::OtherFocusReason);
        });
    };
    Painel->onTextCancelled = [this] {
        if (session_)
            session_->cancelLiveChange();
        Painel->finishTextEditing();
        documentChanged();
        iFigura->setFocus(Qt::OtherFocusReason);
    };
    Painel->onLinkCommitted = [this](const QString& name) {
        platform::guarded([&] {
            // With no legend selected, the link is not changed.
            const int legend = iFigura->selection().legend;
            if (legend >= 0)
                edit([&](const LegendDocument& d) { return d.withLinkTo(legend, name); }, QStringLiteral("Mudar link"));
        });
    };
    Painel->onProblemChosen = [this](LegendHit hit) {
        platform::guarded([&] {
            select(hit);
            iFigura->setFocus(Qt::OtherFocusReason);
        });
    };
    Painel->onUsePictureSize = [this] {
        platform::guarded([this] {
            edit([&](const LegendDocument& d) { return d.withBaseRes(PictureSize()); }, QStringLiteral("Mudar BaseRes"));
        });
    };
}

// ---- Commands ----------------------------------------------------------------------------

void TformEditor::bSalvarClick()
{
    Save();
}

bool TformEditor::Save()
{
    finishTyping();
    if (!session_ || !session_->modified())
        return true;
    // A false result is taken as the file having changed on disk since it was opened. The user may
    // overwrite it with save(true); cancelling, or a failed overwrite, returns false.
    if (!session_->save()) {
        const int answer = platform::askQuestion(
            this,
            QStringLiteral("O arquivo %1 foi mudado por outro programa depois de aberto aqui. "
                           "Gravar por cima, perdendo as mudanças feitas fora do editor?")
                .arg(session_->relativeFile()),
            {QStringLiteral("Gravar por cima"), QStringLiteral("Cancelar")});
        if (answer != 0 || !session_->save(true))
            return false;
    }
    // The list entry is read again, since the saved file can change its title.
    Imagens->refresh(session_->name());
    updateCommands();
    return true;
}

bool TformEditor::settleChanges(const QString& question, const QString& save, const QString& goWithoutSaving)
{
    if (!session_ || !session_->modified())
        return true;
    // Answer 0 saves and goes on only if the save succeeds, 1 goes on without saving, and 2
    // (Cancelar) or any other answer returns false.
    const int answer = platform::askQuestion(this, question.arg(session_->relativeFile()),
                                             {save, goWithoutSaving, QStringLiteral("Cancelar")});
    if (answer == 0)
        return Save();
    return answer == 1;
}

void TformEditor::bDesfazerClick()
{
    finishTyping();
    if (session_)
        session_->undoStack().undo();
}

void TformEditor::bRefazerClick()
{
    finishTyping();
    if (session_)
        session_->undoStack().redo();
}

void TformEditor::bNovaLegendaClick()
{
    if (!session_ || cbLeitor->isChecked())
        return;
    // In the middle of the part of the picture on screen.
    const QRect visible = QRect(iFigura->mapFrom(scroll->viewport(), QPoint(0, 0)), scroll->viewport()->size()) & iFigura->rect();
    // The centre of the visible part is turned into BaseRes units through the view's full
    // rectangle.
    iFigura->onAddLegend(BasePointAt(iFigura->target(), session_->document().referenceSize(), QPointF(visible.center())));
}

void TformEditor::bNovoPontoClick()
{
    const LegendHit chosen = iFigura->selection();
    if (!session_ || !chosen.found() || cbLeitor->isChecked())
        return;
    // Below and right of the text, where the arrows can take it on.
    const QPoint base = session_->document().referenceSize();
    const QPoint centre = session_->document().links().Items[size_t(chosen.legend)].TextCenter;
    // The offset is a twentieth of the width and a tenth of the height of the reference size; for
    // 800×600, that is (40, 60).
    iFigura->onAddPoint(chosen.legend, NudgedPoint(centre, QPoint(base.x() / 20, base.y() / 10), base));
}

void TformEditor::bExcluirClick()
{
    const LegendHit chosen = iFigura->selection();
    if (!session_ || !chosen.found() || cbLeitor->isChecked())
        return;
    if (chosen.point >= 0) {
        edit([&](const LegendDocument& d) { return d.withPointRemoved(chosen.legend, chosen.point); },
             QStringLiteral("Remover ponto"));
        // After a point is removed, its legend's box is selected.
        select({chosen.legend, -1});
    } else {
        edit([&](const LegendDocument& d) { return d.withLegendRemoved(chosen.legend); }, QStringLiteral("Excluir legenda"));
        select(LegendHit());
    }
}

void TformEditor::cbLeitorClick()
{
    finishTyping();
    const bool reading = cbLeitor->isChecked();
    iFigura->setReaderMode(reading);
    // The panel is disabled while reading, and the view draws no handles.
    Painel->setEnabled(!reading);
    // A reader sees the picture as the viewer opens it: fitted.
    if (session_)
        fitPicture();
    // Leaving or entering reader mode clears the selection.
    select(LegendHit());
}

void TformEditor::followLegend(int legend)
{
    if (!session_)
        return;
    const QString target = session_->document().links().Items[size_t(legend)].LinkTo;
    // A legend with no link opens nothing.
    if (!target.isEmpty())
        OpenPicture(target);
}

void TformEditor::bVisualizadorClick()
{
    if (!session_)
        return;
    finishTyping();
    // The viewer reads the saved files, so unsaved changes are settled first; cancelling opens
    // nothing.
    if (!settleChanges(QStringLiteral("O visualizador mostra o que está salvo. Salvar as mudanças em %1 antes?"),
                       QStringLiteral("Salvar e abrir"), QStringLiteral("Abrir sem salvar")))
        return;
    showInViewer(contentRootOf(folder_), session_->name());
}

void TformEditor::bMiniaturaClick()
{
    if (!session_)
        return;
    // After the thumbnail is written, the list icon and the button label are refreshed.
    MakeThumbnail(folder_, session_->name());
    Imagens->refresh(session_->name());
    showThumbnailCommand();
    platform::showMessage(this,
                          QStringLiteral("Miniatura gravada em %1.").arg(QDir(folder_).relativeFilePath(ThumbnailFile(folder_, session_->name()))),
                          platform::MessageIcon::Information);
}

void TformEditor::closeEvent(QCloseEvent* event)
{
    bool close = true;
    platform::guarded([&] {
        // close is set to false inside the guard, so any error while settling keeps the window
        // open.
        close = false;
        finishTyping();
        close = settleChanges(QStringLiteral("Salvar as mudanças em %1 antes de sair?"), QStringLiteral("Salvar"),
                              QStringLiteral("Sair sem salvar"));
    });
    if (close)
        event->accept();
    else
        event->ignore();
}

}  // namespace editor
