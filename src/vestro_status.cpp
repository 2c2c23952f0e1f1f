/*
 * A small non-modal dialog of fixed size that stays above other windows and holds one centred
 * plain-text label, reached through the global formStatus. Each time it is shown it moves itself
 * to the middle of its screen.
 */
#include "vestro_status.h"

#include "dialogs.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TformStatus* formStatus = nullptr;

namespace {
constexpr QSize kClientSize{308, 44};
}

// With CustomizeWindowHint, only the hints named here are kept, so the title bar has no close or
// other buttons.
TformStatus::TformStatus(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("formStatus"));
    setWindowTitle(platform::applicationTitle());
    setModal(false);
    setFixedSize(kClientSize);

    lStatus = new QLabel(this);
    lStatus->setTextFormat(Qt::PlainText);
    lStatus->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lStatus);
}

void TformStatus::showEvent(QShowEvent* event)
{
    // Centred on the screen each time it appears, over whichever window is in front.
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const QSize outer = frameGeometry().size();
        // The frame size is used, not the client size, so the whole window is centred: a 1920×1080
        // screen at (0, 0) and a 320×80 frame give (800, 500).
        move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
    }
    QDialog::showEvent(event);
}
