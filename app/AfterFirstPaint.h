#pragma once

#include <functional>

// Runs start-up work that no first window shows once one has painted, on the next turn of
// the event loop: the window reaches the screen first. Work asked for after a window has
// painted waits for the next paint of any window.
void runAfterFirstPaint(std::function<void()> work);
