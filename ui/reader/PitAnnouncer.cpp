#include "PitAnnouncer.h"

#include "GameState.h"
#include "PitInterface.h"

namespace zanto {

namespace {

// A key pressed while the next piece is still being told stops the reader: the first move
// after that tells the new piece whole again, and that it is new.
constexpr qint64 NewPieceHeardMs = 1500;

} // namespace

PitAnnouncer::PitAnnouncer(QWidget& pit, const GameState& state)
    : QObject(&pit), pit_(&pit), state_(state), told_(MomentOf(state))
{
    setObjectName(QStringLiteral("PitAnnouncer"));
    WatchCover(pit);
    flush_.setSingleShot(true);
    flush_.setInterval(0);
    connect(&flush_, &QTimer::timeout, this, &PitAnnouncer::Flush);
    QAccessible::installActivationObserver(this);
    listening_ = QAccessible::isActive();
}

PitAnnouncer::~PitAnnouncer()
{
    QAccessible::removeActivationObserver(this);
}

// One that starts listening in the middle of a game is told where the piece is.
void PitAnnouncer::accessibilityActiveChanged(bool active)
{
    if (active == listening_)
        return;
    listening_ = active;
    since_ = NewsSince{};
    flush_.stop();
    if (!listening_)
        return;
    told_ = PitMoment{}; // nothing told yet: the piece is, as at a game's start
    Flush();
}

void PitAnnouncer::Later()
{
    if (listening_ && !flush_.isActive())
        flush_.start();
}

// A new game moves the focus onto the pit right after: it is to find the news there.
void PitAnnouncer::GameStarted()
{
    if (!listening_)
        return;
    AddStart(since_, state_.FieldCount, state_.Deep);
    Flush();
}

void PitAnnouncer::PieceMoved()
{
    Later();
}

// Told to nobody; where the piece is, is read when asked.
void PitAnnouncer::PieceSank()
{
    Later();
}

void PitAnnouncer::PieceLanded(int32_t layer, int32_t, int32_t layerPoints)
{
    if (!listening_)
        return;
    AddLanding(since_, layer, layerPoints);
    Later();
}

void PitAnnouncer::LevelRose(int32_t level)
{
    if (!listening_)
        return;
    AddLevel(since_, level);
    Later();
}

void PitAnnouncer::PauseChanged(bool paused)
{
    if (!listening_)
        return;
    AddPause(since_, paused);
    Later();
}

void PitAnnouncer::GameEnded(int32_t score)
{
    if (!listening_)
        return;
    AddEnd(since_, score);
    Later();
}

void PitAnnouncer::Flush()
{
    flush_.stop();
    if (!pit_ || !listening_)
        return;
    const PitMoment now = MomentOf(state_);
    NewsSince since = since_;
    const bool newPiece = now.Running && (since.Started || since.Landed);
    if (!newPiece && repeatNewPiece_ && newPieceTold_.elapsed() < NewPieceHeardMs && now.Cells != told_.Cells)
        since.Landed = true;
    const QString told = ShortNews(since, told_, now);
    if (!told.isEmpty()) {
        TellOnPit(*pit_, told, !since.Started && !since.Landed && since.After.isEmpty(), now.Where);
        repeatNewPiece_ = newPiece;
        if (newPiece)
            newPieceTold_.start();
    } else {
        RefreshOnPit(*pit_, now.Where);
    }
    lastNews_ = since_.Long;
    since_ = NewsSince{};
    told_ = now;
}

QString PitAnnouncer::Name() const
{
    return PitName(state_);
}

QString PitAnnouncer::Description() const
{
    return PitDescription(lastNews_, state_);
}

} // namespace zanto
