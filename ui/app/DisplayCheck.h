#pragma once

#include <QtGlobal>

namespace zanto {

// Held while the application object is made. Where Qt finds no window system it can start
// (no display named, or one that does not answer), it would end the run with its own English
// text and an abort; instead one German line on standard error says that the game needs a
// graphical session, and the program ends with status 1.
//
// It watches Qt's own start rather than probing X11 and Wayland beforehand: which window
// system Qt picks (QT_QPA_PLATFORM and its fallback lists, XDG_SESSION_TYPE, offscreen for
// the tests) and how it connects (X authority, remote displays, Wayland sockets) stays Qt's
// decision alone, and no library of our own joins the package. The one fatal end inside the
// making of the application object is the failed start of the window system.
//
// Qt's warnings and info in that time are held back: on failure they would only repeat in
// English what the German line says; on success they are passed on once the application
// stands.
class DisplayCheck final {
public:
    DisplayCheck();
    ~DisplayCheck();
    DisplayCheck(const DisplayCheck&) = delete;
    DisplayCheck& operator=(const DisplayCheck&) = delete;

    // The application object stands: the held warnings go out, Qt's own handling returns.
    void Passed();

private:
    bool watching_ = false;
};

} // namespace zanto
