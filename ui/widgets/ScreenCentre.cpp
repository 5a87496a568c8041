/*
 * Works out a window's place from its frame rectangle, because move() positions the frame; without
 * any screen the window stays put.
 */
#include "ScreenCentre.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace zanto {

void CentreOnScreen(QWidget& window)
{
    const QScreen* where = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    if (where == nullptr)
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(where->availableGeometry().center());
    window.move(frame.topLeft());
}

} // namespace zanto
