#pragma once
// Work that start-up asks for but the window's first appearance need not wait for.

#include <functional>

class QObject;
class QWidget;

namespace platform {

// Calls run once the window has been put on the screen and drawn (at once, queued, when it is
// already), so that work started at start-up does not hold back the window's first appearance.
// Nothing is called once context is gone. Calls asked for in turn come in that order.
void WhenFirstExposed(QWidget* window, QObject* context, std::function<void()> run);

}  // namespace platform
