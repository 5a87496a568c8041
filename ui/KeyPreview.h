#pragma once

#include <QObject>

#include <cstdint>
#include <functional>

class QKeyEvent;
class QMenuBar;
class QWidget;

namespace zanto {

// The widgets of the window whose keys are previewed.
struct KeyPreviewParts {
    QWidget* Window = nullptr;
    QMenuBar* MenuBar = nullptr;
    QWidget* ScorePanel = nullptr;
    QWidget* ScoreGrid = nullptr;
};

// The window's key preview: every key press for the window reaches its key handler once,
// as a virtual-key code, before the control with the focus sees it. Installed on the
// application, since a press goes to the focus widget, not to the window. It also hands the
// keys back to the window whenever a menu or one of the window's dialogs lets them go.
class KeyPreview final : public QObject {
public:
    using KeyDown = std::function<void(uint16_t& key, Qt::KeyboardModifiers shift)>;

    KeyPreview(KeyPreviewParts parts, std::function<bool()> gameRunning, KeyDown keyDown, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool PreviewKey(QObject* receiver, const QKeyEvent& event);
    void WatchMenuEscape(QObject* receiver);
    void RestoreKeyboardFocus();
    bool IsOwnDialog(const QObject* object) const;
    void TakeBackFocus();

    KeyPreviewParts parts_;
    std::function<bool()> gameRunning_;
    KeyDown keyDown_;
    bool scanCodesAreXkb_ = false;
};

} // namespace zanto
