#pragma once
// The image viewer: one picture fitted to its pane with its legends drawn
// over it, zoom, the legends switch, linked legends and the history of the
// pictures opened through them. The main window sets ImageName and shows the
// viewer modally.

#include "backgroundwork.h"
#include "jpeg.h"
#include "vestro_img_view.h"
#include "vestro_uteis.h"
#include "widgets.h"

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QKeyEvent;
class QWheelEvent;
class QScrollArea;

class TformImg : public QDialog {
public:
    explicit TformImg(QWidget* parent = nullptr);
    ~TformImg() override;

    // Picture names opened before the one on display, oldest first; at most
    // MaxHistory. Emptied whenever the window closes.
    QStringList History;
    // The picture to show, set before the window opens.
    QString ImageName;
    // Set by a search that found the picture by its legends: the legends
    // whose text it holds are marked when the picture is shown, until the
    // next click. Used by the first picture shown only.
    std::function<bool(const QString& legendText)> LegendFound;

    static constexpr int MaxHistory = 100;

    QWidget* pTopo = nullptr;
    QLabel* iTopo = nullptr;
    QLabel* lTitulo = nullptr;
    QWidget* pLeft = nullptr;
    platform::LabelButton* bImprimir = nullptr;
    platform::LabelButton* bCopiar = nullptr;
    platform::LabelButton* bExportar = nullptr;
    platform::LabelButton* bMaisZoom = nullptr;
    platform::LabelButton* bMenosZoom = nullptr;
    QCheckBox* cbLegendas = nullptr;
    platform::LabelButton* bLegendas = nullptr;
    QLabel* lDica = nullptr;
    platform::LabelButton* bAnterior = nullptr;
    platform::LabelButton* bVoltar = nullptr;
    QScrollArea* scroll = nullptr;
    PictureView* iFigura = nullptr;

    // The picture on display. Its bitmap may be decoded reduced; its width()
    // and height() are always the picture's own pixel size. At a zoom that
    // would need a bitmap of more than 8 megapixels it stays at the last
    // scale below that, and iFigura's detail holds the part on screen.
    platform::JpegImage JPEGImage;

    // Event handlers.
    void FormShow();
    void FormResize();
    void FormClose();
    void bMaisZoomClick();
    void bMenosZoomClick();
    void bLegendasClick();
    void cbLegendasClick();
    void iFiguraMouseMove(int x, int y);
    void iFiguraMouseDown(int x, int y);
    void bAnteriorClick();
    void bVoltarClick();
    // Picture output (vestro_img_output.cpp).
    void bExportarClick();
    void bCopiarClick();
    void bImprimirClick();

    // The gestures and keys beyond the buttons: a zoom step at a point of
    // the pane (Ctrl+wheel), keeping that point of the picture under it; back
    // to the fitted picture; full screen and back.
    void zoomAtPoint(bool in, QPoint pointerOnPane);
    void fitToPane();
    void toggleFullScreen();

    // Redraws the picture pane at iFigura's size; records HitBoxes in
    // iFigura's coordinates when the legends are shown.
    void DrawImage();
    // Edges included.
    static bool PointInBox(QPoint point, const TRect& box);

    // The picture's own pixel size (pw x ph); empty for a zero-byte file.
    QSize PictureSize() const { return JPEGImage.fullSize(); }
    // The picture with at least `needed` pixels each way where the file has
    // them, for drawing it elsewhere (export, print); a decode of the file at
    // that resolution when the bitmap on display is smaller, which leaves the
    // screen's bitmap as it is. Fewer pixels where a decode of that many
    // would take more memory than a decode may.
    QImage PictureCovering(QSize needed) const;
    // A sharper bitmap for the view is being made on the worker thread.
    bool decodePending() const { return decoder_.pending(); }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void createControls();
    void createTopPanel();
    void createLeftPanel();
    void createPicturePane();
    void bindHandlers();
    void alignPanels();
    void setFigureGeometry(const QRect& geometry);
    void loadPicture(const QString& path);
    bool heldNeedsDecode(QSize device) const;
    void decodeWholeInBackground(QSize device);
    void averageInBackground(QSize device);
    void decodeVisibleInBackground();
    void dropDetail();
    QRect visibleFigureRect() const;
    void paneScrolled();
    void showFinished();
    void followLink(const QString& target);
    void showRestoringOnFailure(const QStringList& historyBefore);
    void bindKeys();
    void followLegend(int legend);
    int linkedLegendAt(QPoint point) const;
    void scrollPane(int horizontal, int vertical);
    void panBy(QPoint moved);
    void wheelOverPane(QWheelEvent* event);

    // The file's bytes, decoded again at the resolution each view needs.
    QByteArray pictureBytes_;
    // What the parts of a detail are decoded from: for a file of several
    // scans its single-scan copy, made once, the first time a part is
    // needed (each part of the original would cost a decode of the whole).
    // regionSourceMade_ tells that the copy has been tried; it stays empty
    // for a file of one scan, whose own bytes serve.
    QByteArray regionSource_;
    bool regionSourceMade_ = false;
    // The larger decode an output last needed, while the view holds a smaller one.
    mutable QImage outputCopy_;
    // The name of the picture whose pixels are on display.
    QString shownName_;
    // Counts pictures loaded, so a caller can tell whether FormShow failed
    // before or after replacing the picture.
    int picturesLoaded_ = 0;

    // A zoom shows at once what the pixels held give, stretched; a sharper
    // decode for the new size comes from the worker and replaces it. Up to
    // a bitmap of kWholeDecodePixels the whole picture is decoded at the
    // scale the view needs (JPEGImage); beyond it only the part of the
    // picture on screen, with a margin for scrolling (the detail), over the
    // whole picture held at the last scale that fitted.
    struct Detail {
        QImage bitmap;
        int eighths = 0;   // the DCT scale n/8 it was decoded at
        QRect region;      // in the pixels of the picture at that scale
    };
    struct Decode {
        bool whole = false;
        int eighths = 0;   // 0 for the bitmap held averaged down to `region`'s size
        QRect region;      // of a detail
        bool operator==(const Decode& other) const
        {
            return whole == other.whole && eighths == other.eighths && region == other.region;
        }
    };
    Detail detail_;
    Decode wanted_;            // what the worker is decoding, while it is
    bool detailMode_ = false;  // the view is of a detail over the whole picture
    bool opening_ = false;     // FormShow is fitting a new picture
    int wheelAngle_ = 0;       // Ctrl+wheel turned but not yet a whole notch (eighths of a degree)
    Qt::WindowStates stateBeforeFullScreen_ = Qt::WindowNoState;
    // Declared last: destroyed first, so no decode outlives what it reports to.
    platform::BackgroundWorker decoder_;
};

extern TformImg* formImg;
