#include "KeyPreview.h"

#include "KeyCommands.h"
#include "VirtualKeys.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace zanto {

KeyPreview::KeyPreview(KeyPreviewParts parts, std::function<bool()> gameRunning, KeyDown keyDown, QObject* parent)
    : QObject(parent)
    , parts_(parts)
    , gameRunning_(std::move(gameRunning))
    , keyDown_(std::move(keyDown))
{
    const QString platform = QGuiApplication::platformName();
    scanCodesAreXkb_ = platform.startsWith(QLatin1String("xcb")) || platform.startsWith(QLatin1String("wayland"));
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    // Once the dialog's own loop has ended and whoever opened it has done its part (the name
    // prompt's list is shown by then).
    if (event->type() == QEvent::Hide && !event->spontaneous() && IsOwnDialog(watched))
        QTimer::singleShot(0, this, [this] { TakeBackFocus(); });
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto& key = *static_cast<QKeyEvent*>(event);
    if (key.key() == Qt::Key_Escape)
        WatchMenuEscape(watched);
    return PreviewKey(watched, key);
}

// Escape in one of the menu bar's menus leaves the bar in its keyboard mode, holding the keys,
// with nothing highlighted where the menu was opened with the mouse. A falling piece does not
// wait: however the menu was opened, once it has closed the keys go back to the game.
void KeyPreview::WatchMenuEscape(QObject* receiver)
{
    auto* menu = qobject_cast<QMenu*>(receiver);
    if (menu == nullptr || !parts_.MenuBar->actions().contains(menu->menuAction()))
        return;
    QTimer::singleShot(0, this, [this] {
        QMenuBar* bar = parts_.MenuBar;
        if (QApplication::activePopupWidget() != nullptr || !bar->hasFocus())
            return;
        bar->setActiveAction(nullptr);
        RestoreKeyboardFocus();
    });
}

// The list's grid while the list is shown, else the window itself: never a hidden control.
void KeyPreview::RestoreKeyboardFocus()
{
    if (!parts_.ScorePanel->isHidden())
        parts_.ScoreGrid->setFocus(Qt::OtherFocusReason);
    else
        parts_.Window->setFocus(Qt::OtherFocusReason);
}

// The name prompt, the about box and any message box: dialogs of their own over the window.
bool KeyPreview::IsOwnDialog(const QObject* object) const
{
    const auto* dialog = qobject_cast<const QDialog*>(object);
    return dialog != nullptr && dialog->isWindow() && dialog->parentWidget() != nullptr &&
           dialog->parentWidget()->window() == parts_.Window;
}

// A closed dialog hands the keys back to the window. Without a window manager nobody else
// would: the X server gives the focus to the root window, and F2 and the arrows went nowhere
// until a click.
void KeyPreview::TakeBackFocus()
{
    QWidget* window = parts_.Window;
    if (!window->isVisible() || window->isMinimized() || QApplication::activeModalWidget() != nullptr)
        return;
    // The window keeps its own focus widget (the list's grid while the list is shown).
    window->activateWindow();
}

// The press is delivered to the focus widget first and then, if it ignores it, to its
// parents; only that first delivery counts. Returns whether the press goes no further.
bool KeyPreview::PreviewKey(QObject* receiver, const QKeyEvent& event)
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    QWidget* window = parts_.Window;
    if (widget == nullptr || widget->window() != window)
        return false;
    QWidget* first = window->focusWidget() != nullptr ? window->focusWidget() : window;
    if (widget != first)
        return false;
    bool staleMenuFocus = false;
    if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
        if (bar->activeAction() != nullptr)
            return false; // the keys walk the menu bar
        // Walking the bar with Alt took the focus, and with no control to hand it back to, the
        // bar kept it: the key belongs to the window, and a plain letter must not open a menu.
        bar->clearFocus();
        staleMenuFocus = true;
    }
    uint16_t key = VirtualKeyOf(event, scanCodesAreXkb_);
    keyDown_(key, event.modifiers());
    // The key hid the list and moved the focus: delivered on, it would reach the window as
    // a first delivery once more.
    if (window->focusWidget() != first && first != window)
        return true;
    // The list's grid walks its cells with the same keys that steer the piece; while a game
    // is in progress they are the game's alone.
    if (widget == parts_.ScoreGrid && gameRunning_() && IsGameKey(key))
        return true;
    return staleMenuFocus;
}

} // namespace zanto
