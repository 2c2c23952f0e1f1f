#pragma once
// The legend editor's window: the pictures of the content folder on the
// right, the picture with its legends in the middle, the commands down the
// left as in the viewer. Each handler turns what a control asked for into an
// edit of the open legend file, one undo step each.

#include "backgroundwork.h"
#include "jpeg.h"
#include "legendgeometry.h"
#include "legendsession.h"
#include "widgets.h"

#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QScrollArea;

namespace editor {

class LegendPanel;
class LegendView;
class PictureList;

class TformEditor : public QWidget {
public:
    // The content folder: the "dados" folder itself.
    explicit TformEditor(const QString& folder, QWidget* parent = nullptr);
    ~TformEditor() override;

    // Opens a picture of the folder with its legend file. A picture or a
    // legend file that cannot be read is reported in the error box and the
    // picture shown before stays; so does everything when the author keeps
    // unsaved changes. True when the picture was opened.
    bool OpenPicture(const QString& name);
    // The picture open, empty for none.
    QString PictureName() const;
    LegendSession* Session() const { return session_.get(); }
    QSize PictureSize() const { return picture_.fullSize(); }

    QWidget* pTopo = nullptr;
    QLabel* iTopo = nullptr;
    QLabel* lTitulo = nullptr;
    QWidget* pLeft = nullptr;
    platform::LabelButton* bSalvar = nullptr;
    platform::LabelButton* bDesfazer = nullptr;
    platform::LabelButton* bRefazer = nullptr;
    platform::LabelButton* bMaisZoom = nullptr;
    platform::LabelButton* bMenosZoom = nullptr;
    platform::LabelButton* bNovaLegenda = nullptr;
    platform::LabelButton* bNovoPonto = nullptr;
    platform::LabelButton* bExcluir = nullptr;
    QCheckBox* cbLeitor = nullptr;
    platform::LabelButton* bLeitor = nullptr;
    platform::LabelButton* bVisualizador = nullptr;
    platform::LabelButton* bMiniatura = nullptr;
    QLabel* lDica = nullptr;
    platform::LabelButton* bSair = nullptr;
    QScrollArea* scroll = nullptr;
    LegendView* iFigura = nullptr;
    QWidget* pRight = nullptr;
    PictureList* Imagens = nullptr;
    LegendPanel* Painel = nullptr;

    // Event handlers.
    void bSalvarClick();
    void bDesfazerClick();
    void bRefazerClick();
    void bMaisZoomClick();
    void bMenosZoomClick();
    void bNovaLegendaClick();
    void bNovoPontoClick();
    void bExcluirClick();
    void cbLeitorClick();
    void bVisualizadorClick();
    void bMiniaturaClick();

    // Saves the open legend file; false when it was not saved (refused,
    // or the author chose not to overwrite a file changed on disk).
    bool Save();

    // Opens the viewer on the picture; by default the program's own image
    // viewer, modally. Tests put a stand-in here.
    std::function<void(const QString& contentRoot, const QString& name)> showInViewer;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void bindKeys();
    void connectView();
    void connectPanel();
    void documentChanged();
    void updateCommands();
    // Asks what to do with unsaved changes; false when the author cancels.
    bool settleChanges(const QString& question, const QString& save, const QString& goWithoutSaving);
    void finishTyping();
    void edit(const std::function<LegendDocument(const LegendDocument&)>& change, const QString& description);
    void select(LegendHit hit);
    void followLegend(int legend);
    void showThumbnailCommand();

    void fitPicture();
    void setViewGeometry(const QRect& geometry);
    void showHeldPicture();
    void decodeVisible();
    void dropDetail();
    QSize deviceSizeOf(QSize logical) const;

    QString folder_;
    std::unique_ptr<LegendSession> session_;
    platform::JpegImage picture_;
    QByteArray pictureBytes_;
    // The part of the picture on screen decoded at a scale whose whole bitmap
    // would be too large: its DCT scale (0: none) and its pixels at that scale.
    int detailEighths_ = 0;
    QRect detailRegion_;
    QString dragRefusal_;  // why a drag's change was refused, shown when it ends
    // Declared last: destroyed first, so no decode outlives what it reports to.
    platform::BackgroundWorker decoder_;
};

}  // namespace editor
