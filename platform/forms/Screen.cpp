#include "platform/forms/Screen.h"

#include "platform/forms/Form.h"
#include "platform/runtime/Errors.h"

#include <QApplication>
#include <QCursor>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace platform::forms {

Form* activeFormOfProgram();

namespace {
double dpiX()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchX() : 96.0;
}
double dpiY()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->logicalDotsPerInchY() : 96.0;
}
int16_t g_pointer = 0;
} // namespace

float Screen::TwipsPerPixelX() { return float(1440.0 / dpiX()); }
float Screen::TwipsPerPixelY() { return float(1440.0 / dpiY()); }

float Screen::Width()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? float(s->geometry().width() * TwipsPerPixelX()) : 0.0f;
}

float Screen::Height()
{
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? float(s->geometry().height() * TwipsPerPixelY()) : 0.0f;
}

int16_t Screen::MousePointer() { return g_pointer; }

void Screen::setMousePointer(int16_t pointer)
{
    static const Qt::CursorShape shapes[] = {
        Qt::ArrowCursor,   Qt::ArrowCursor,     Qt::CrossCursor,   Qt::IBeamCursor,     Qt::ArrowCursor,
        Qt::SizeAllCursor, Qt::SizeBDiagCursor, Qt::SizeVerCursor, Qt::SizeFDiagCursor, Qt::SizeHorCursor,
        Qt::UpArrowCursor, Qt::WaitCursor,      Qt::ForbiddenCursor, Qt::BusyCursor,    Qt::WhatsThisCursor,
        Qt::SizeAllCursor,
    };
    if (!((pointer >= 0 && pointer <= 15) || pointer == 99))
        platform::runtime::raiseError(platform::runtime::errInvalidPropertyValue);
    // One override at most: the screen's pointer replaces the previous one.
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    g_pointer = pointer;
    if (pointer != 0 && pointer != 99)
        QGuiApplication::setOverrideCursor(QCursor(shapes[pointer]));
}

Form* Screen::ActiveForm() { return activeFormOfProgram(); }

QStringList Screen::Fonts() { return QFontDatabase::families(); }

int16_t Screen::FontCount() { return int16_t(std::min<qsizetype>(QFontDatabase::families().size(), 32767)); }

} // namespace platform::forms
