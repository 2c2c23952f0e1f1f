#pragma once
// The application's cursor table: slot 0 is the platform's arrow, slot 1 the
// hand shown over everything that can be clicked. Widgets register for a slot
// and follow it when the slot is given another cursor later, so the hand can
// be installed after the controls that use it exist.

#include <QCursor>
#include <QPoint>
#include <QString>
#include <optional>

class QWidget;

namespace platform::cursors {

inline constexpr int Arrow = 0;
inline constexpr int Hand = 1;

// The cursor in a slot; an empty slot gives the arrow.
QCursor cursorOf(int slot);

// Puts a cursor in a slot and updates every widget registered for it.
void setCursorSlot(int slot, const QCursor& cursor);

// Shows the slot's cursor over the widget, now and after later changes of the slot.
void useCursor(QWidget* widget, int slot);

// A cursor made from a picture resource (a Qt resource path such as ":/MAO"),
// or nothing when the resource is missing or is no picture.
std::optional<QCursor> loadCursorResource(const QString& resource, QPoint hotSpot);

}  // namespace platform::cursors
