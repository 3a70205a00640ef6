#pragma once
// Waiting for the planner's real window: the event loop runs until a condition holds, and the browser
// pane is asked whether the rendered page it shows holds a text.
#include "planner/frmMain.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QString>
#include <functional>

namespace plannerui {

inline bool waitUntil(const std::function<bool()>& done, int ms = 30000) { return testenv::waitUntil(done, ms); }

// True when the pane shows a rendered page ("fw....tmp"), has finished loading it, and its markup
// holds `marker`.
inline bool pageHolds(frmMain& f, const QString& marker)
{
    const QString url = f.WebBrowser1.LocationURL();
    if (!url.mid(url.lastIndexOf('/') + 1).startsWith("fw") || f.WebBrowser1.Busy())
        return false;
    QString body;
    bool done = false;
    f.WebBrowser1.runScript("document.documentElement.outerHTML", [&](const QString& s) {
        body = s;
        done = true;
    });
    waitUntil([&] { return done; }, 5000);
    return body.contains(marker);
}

} // namespace plannerui
