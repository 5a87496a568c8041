#pragma once

#include "PitReading.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace zanto {

struct GameState;

// Keeps the pit's accessible name and description up to date, so that a screen reader reads
// the pit when asked, and tells what changed through the pit's items (PitAccessible). A hard drop redraws the pit at every layer; what it told would be cut off
// by the next layer, so the changes of one turn of the event loop are told together. The
// picture is not touched.
class PitSpeaker final {
public:
    PitSpeaker(QWidget& pit, const GameState& state);
    ~PitSpeaker();
    PitSpeaker(const PitSpeaker&) = delete;
    PitSpeaker& operator=(const PitSpeaker&) = delete;

    // After every call of the rules that may have changed what the pit shows.
    void Update(bool paused);
    // Tells what is waiting now.
    void Flush();
    // A screen reader started or stopped listening.
    void ListeningChanged();

private:
    QPointer<QWidget> pit_;
    const GameState& state_;
    PitMoment last_;
    PitMoment told_; // at the last Flush
    NewsSince since_; // for the short news
    QStringList news_; // the same in the long form, for the description
    QElapsedTimer newPieceTold_; // when a new piece was last told
    bool repeatNewPiece_ = false; // the next move tells it whole once more
    bool stale_ = false; // last_ holds the layer only, after steps down
    bool listening_ = false;
    bool paused_ = false;
    QTimer flush_;
};

} // namespace zanto
