#include "PitSpeaker.h"

#include "PitAccessible.h"

namespace zanto {

PitSpeaker::PitSpeaker(QWidget& pit, const GameState& state)
    : pit_(&pit), state_(state), last_(MomentOf(state, false)), told_(last_)
{
    ServePitAccessible(pit);
    flush_.setSingleShot(true);
    flush_.setInterval(0);
    QObject::connect(&flush_, &QTimer::timeout, [this] { Flush(); });
}

void PitSpeaker::Update(bool paused)
{
    // A step down tells nothing, and a hard drop makes up to a layer count of them in one
    // handler: only its layer is kept, and the moment is worked out at the flush.
    if (state_.Running && last_.Running && state_.PieceLayer == last_.PieceLayer + 1 && state_.Score == last_.Score
        && state_.Level == last_.Level && paused == last_.Paused) {
        last_.PieceLayer = state_.PieceLayer;
        stale_ = true;
        if (!flush_.isActive())
            flush_.start();
        return;
    }
    const PitMoment now = MomentOf(state_, paused);
    stale_ = false;
    const bool started = now.Running && (!last_.Running || now.Score < last_.Score);
    news_ << News(last_, now);
    last_ = now;
    // A new game moves the focus onto the pit right after: it is to find the new texts there.
    if (started)
        Flush();
    else if (!flush_.isActive())
        flush_.start();
}

void PitSpeaker::Flush()
{
    flush_.stop();
    if (!pit_)
        return;
    if (stale_)
        last_ = MomentOf(state_, last_.Paused);
    stale_ = false;
    const QString name = PitName(state_);
    const QString description = PitDescription(news_, last_);
    const QString told = Told();
    if (!told.isEmpty())
        TellOnPit(*pit_, told);
    else if (last_.Running)
        RefreshOnPit(*pit_, last_.Piece);
    news_.clear();
    told_ = last_;
    // Qt tells a screen reader of every call, also one that changes nothing.
    if (pit_->accessibleName() != name)
        pit_->setAccessibleName(name);
    if (pit_->accessibleDescription() != description)
        pit_->setAccessibleDescription(description);
}

// A move or a turn tells the new cells, a new piece where it starts; a step down, pause and
// resume, and a key that moves nothing, tell no position: the piece sinks every second.
QString PitSpeaker::Told() const
{
    const auto cells = [](const QString& piece) { return piece.section(QLatin1Char(','), 0, 0); };
    const bool newPiece = last_.PieceLayer < told_.PieceLayer || last_.StackCells != told_.StackCells;
    const bool started = !told_.Running || last_.Score < told_.Score;
    QStringList told = news_;
    if (last_.Running && (started || newPiece || cells(last_.Piece) != cells(told_.Piece)))
        told << last_.Piece;
    return told.join(QLatin1Char(' '));
}

} // namespace zanto
