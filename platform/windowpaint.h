#pragma once
// Showing a window that must be seen before a long wait on the same thread.

class QWidget;

namespace platform {

// Shows the window and returns once the window system has put it on screen
// and it has painted there, or after a few seconds in any case. A window only
// shown is painted when the event loop next runs, which a long job on the
// same thread keeps from happening: the window would stay blank meanwhile.
void showPainted(QWidget* window);

}  // namespace platform
