#pragma once

#include "GameEvents.h"
#include "PitTexts.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace zanto {

struct GameState;

// Follows the game for a screen reader: the rules tell it what happens, and it tells that
// through the pit's items (PitInterface), shortly; the pit's name and description it works
// out when the reader asks. A hard drop sinks the piece at every layer; what was told would
// be cut off by the next layer, so what happens in one turn of the event loop is told
// together. Without a reader listening it does nothing at all. The picture is not touched.
class PitAnnouncer final : public QObject, public GameEvents, private QAccessible::ActivationObserver {
    Q_OBJECT

public:
    // A child of the pit, where the pit's accessible form finds it.
    PitAnnouncer(QWidget& pit, const GameState& state);
    ~PitAnnouncer() override;

    // GameEvents
    void GameStarted() override;
    void PieceMoved() override;
    void PieceSank() override;
    void PieceLanded(int32_t layer, int32_t cubes, int32_t layerPoints) override;
    void LevelRose(int32_t level) override;
    void PauseChanged(bool paused) override;
    void GameEnded(int32_t score) override;

    // Tells what is waiting now, before the window does what the reader is to hear after it.
    void Flush();

    // The pit's accessible name (what lies in it) and description (the last news in their
    // long form and where things stand).
    QString Name() const;
    QString Description() const;

private:
    void accessibilityActiveChanged(bool active) override;
    void Later();

    QPointer<QWidget> pit_;
    const GameState& state_;
    PitMoment told_;      // at the last Flush
    NewsSince since_;     // since then
    QStringList lastNews_; // the long form of what the last Flush told
    QElapsedTimer newPieceTold_;
    bool repeatNewPiece_ = false; // the next move tells it whole once more
    bool listening_ = false;
    QTimer flush_;
};

} // namespace zanto
