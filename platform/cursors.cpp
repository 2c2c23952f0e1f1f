#include "cursors.h"

#include "widgets.h"

#include <QGuiApplication>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace platform::cursors {
namespace {

struct Slot {
    QCursor cursor;
    std::vector<QPointer<QWidget>> users;
};

QHash<int, Slot>& table()
{
    // Slot 1 starts as the platform's own pointing hand until the program's
    // hand is installed, as the HTML view's hand was on the original desktop.
    static QHash<int, Slot> cursorTable{{Arrow, {QCursor(Qt::ArrowCursor), {}}},
                                  {Hand, {QCursor(Qt::PointingHandCursor), {}}}};
    return cursorTable;
}

void dropDeadUsers(Slot& entry)
{
    std::vector<QPointer<QWidget>> alive;
    for (const QPointer<QWidget>& widget : entry.users) {
        if (widget)
            alive.push_back(widget);
    }
    entry.users = std::move(alive);
}

}  // namespace

QCursor cursorOf(int slot)
{
    const auto found = table().constFind(slot);
    return found == table().constEnd() ? QCursor(Qt::ArrowCursor) : found->cursor;
}

void setCursorSlot(int slot, const QCursor& cursor)
{
    Slot& entry = table()[slot];
    entry.cursor = cursor;
    dropDeadUsers(entry);
    for (const QPointer<QWidget>& widget : entry.users)
        widget->setCursor(cursor);
}

void useCursor(QWidget* widget, int slot)
{
    Slot& entry = table()[slot];
    widget->setCursor(entry.cursor);
    // Galleries create and free their controls on every selection; keep the
    // list from growing with the dead ones.
    if (entry.users.size() >= 256 && entry.users.size() % 256 == 0)
        dropDeadUsers(entry);
    entry.users.emplace_back(widget);
}

std::optional<QCursor> loadCursorResource(const QString& resource, QPoint hotSpot)
{
    // On a high-resolution screen the hand is drawn from its twice-as-fine
    // artwork; the hot spot stays in logical pixels.
    const QPixmap picture = artwork(resource, qApp ? qApp->devicePixelRatio() : 1.0);
    if (picture.isNull())
        return std::nullopt;
    return QCursor(picture, hotSpot.x(), hotSpot.y());
}

}  // namespace platform::cursors
