#pragma once
// The image viewer: one picture fitted to its pane with its legends drawn
// over it, zoom, the legends switch, linked legends and the history of the
// pictures opened through them. The main window sets ImageName and shows the
// viewer modally.

#include "jpeg.h"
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

class QCheckBox;
class QScrollArea;

// The picture pane's image: the picture stretched over the whole control,
// with the legends drawn over it at the control's size. It paints only the
// part on screen, so a picture zoomed to many times the pane costs no more
// to show than a fitted one.
class PictureView : public QWidget {
public:
    explicit PictureView(QWidget* parent);

    // The picture to stretch over the control, and the legends to draw over
    // it (none when `legends` is null). The picture is to be no more than
    // twice the control's size either way: the stretch is bilinear, which
    // would skip pixels of a larger one.
    void showPicture(const QImage& picture, const TLinks* legends);
    const QImage& picture() const { return picture_; }

    std::function<void(int x, int y)> onMouseMove;
    std::function<void(int x, int y)> onMouseDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage picture_;
    std::unique_ptr<TLinks> legends_;
};

class TformImg : public QDialog {
public:
    explicit TformImg(QWidget* parent = nullptr);
    ~TformImg() override;

    // Picture names opened before the one on display, oldest first; at most
    // MaxHistory. Emptied whenever the window closes.
    QStringList History;
    // The picture to show, set before the window opens.
    QString ImageName;

    static constexpr int MaxHistory = 100;

    QWidget* pTopo = nullptr;
    QLabel* iTopo = nullptr;
    QLabel* lTitulo = nullptr;
    QWidget* pLeft = nullptr;
    platform::ClickableLabel* bImprimir = nullptr;
    platform::ClickableLabel* bCopiar = nullptr;
    platform::ClickableLabel* bExportar = nullptr;
    platform::ClickableLabel* bMaisZoom = nullptr;
    platform::ClickableLabel* bMenosZoom = nullptr;
    QCheckBox* cbLegendas = nullptr;
    platform::ClickableLabel* bLegendas = nullptr;
    QLabel* lDica = nullptr;
    platform::ClickableLabel* bAnterior = nullptr;
    platform::ClickableLabel* bVoltar = nullptr;
    QScrollArea* scroll = nullptr;
    PictureView* iFigura = nullptr;

    // The picture on display. Its bitmap may be decoded reduced; its width()
    // and height() are always the picture's own pixel size.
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
    // screen's bitmap as it is.
    QImage PictureCovering(QSize needed) const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void done(int result) override;

private:
    void createControls();
    void alignPanels();
    void setFigureGeometry(const QRect& geometry);
    void loadPicture(const QString& path);
    void matchResolution(QSize shown);
    void followLink(const QString& target);
    void showRestoringOnFailure(const QStringList& historyBefore);

    // The file's bytes, decoded again at the resolution each view needs.
    QByteArray pictureBytes_;
    // The larger decode an output last needed, while the view holds a smaller one.
    mutable QImage outputCopy_;
    // The name of the picture whose pixels are on display.
    QString shownName_;
    // Counts pictures loaded, so a caller can tell whether FormShow failed
    // before or after replacing the picture.
    int picturesLoaded_ = 0;
};

extern TformImg* formImg;
