#pragma once
// A real desktop for the tests that need one: a virtual X display (Xvfb) with a window manager
// (openbox) and a notification area (trayer), started before the QApplication and stopped at the end
// of the process; and commands sent to it as the user's mouse and keyboard (xdotool).
#include <QRect>
#include <QString>
#include <QStringList>

namespace desktop {

// Starts Xvfb, openbox and trayer and points the process at the display (DISPLAY, the xcb
// platform). Call after testenv::prepareProcess and before any Qt object exists. False when a
// program is missing or the display did not come up; the reason is written to stderr.
bool start();
// Stops what start() started (also at process exit).
void stop();

// Waits (processing events) until the notification area has come up; false after `ms`.
bool waitForTray(int ms = 10000);
// Takes the notification area away (a desktop without one) and brings it back; each waits until
// the program sees the change, false after 10 s.
bool stopTray();
bool startTray();

// Where the window manager shows a top-level window, read from the X server, not from the toolkit:
// the client area and the frame around it (the client grown by the frame extents the window manager
// names). Empty rectangles when the window is not mapped.
struct WindowPlace {
    QRect client;
    QRect frame;
};
WindowPlace placeOf(unsigned long windowId);

// Runs xdotool with these arguments and waits for it; its standard output.
QString xdotool(const QStringList& args);
// Starts xdotool and returns at once: for actions that a modal loop of the program must receive.
void xdotoolLater(const QStringList& args, int delayMs = 0);

// Mouse and keyboard as the user works them, at global screen pixels: the program handles its
// events while the buttons go down and up, and a modal loop they open runs inside the call.
void click(QPoint at, int button = 1, int repeat = 1);
void key(const QString& keys);

} // namespace desktop
