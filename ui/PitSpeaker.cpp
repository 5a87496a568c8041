#include "PitSpeaker.h"

#include "PitAccessible.h"

#include <QAccessible>

#include <vector>

namespace zanto {

namespace {

// Whether a screen reader listens: Qt's platform says so at start, and tells every change
// to its observers; a test says so through QAccessible::setActive.
class ReaderWatch final : public QAccessible::ActivationObserver {
public:
    static ReaderWatch& Instance()
    {
        static ReaderWatch* watch = [] {
            auto* made = new ReaderWatch; // lives as long as Qt may call it
            QAccessible::installActivationObserver(made);
            return made;
        }();
        return *watch;
    }

    bool Listening() const { return active_ || QAccessible::isActive(); }
    void Add(PitSpeaker* speaker) { speakers_.push_back(speaker); }
    void Remove(PitSpeaker* speaker) { std::erase(speakers_, speaker); }

    void accessibilityActiveChanged(bool active) override
    {
        active_ = active;
        for (PitSpeaker* speaker : std::vector<PitSpeaker*>(speakers_))
            speaker->ListeningChanged();
    }

private:
    bool active_ = false;
    std::vector<PitSpeaker*> speakers_;
};

// Watching from the start: a platform, or a test, may say a reader listens before the window exists.
const bool readerWatched = (ReaderWatch::Instance(), true);

} // namespace

PitSpeaker::PitSpeaker(QWidget& pit, const GameState& state)
    : pit_(&pit), state_(state), last_(MomentOf(state, false)), told_(last_)
{
    ServePitAccessible(pit);
    flush_.setSingleShot(true);
    flush_.setInterval(0);
    QObject::connect(&flush_, &QTimer::timeout, [this] { Flush(); });
    ReaderWatch::Instance().Add(this);
    listening_ = ReaderWatch::Instance().Listening();
    // What the pit holds at start, for a reader that asks before anything is told.
    pit.setAccessibleName(PitName(state));
    pit.setAccessibleDescription(WhereText(state)); // the keys, told once as the window comes up
}

PitSpeaker::~PitSpeaker()
{
    ReaderWatch::Instance().Remove(this);
}

// Without a screen reader nothing is worked out: that would cost every frame of a drop. One
// that starts listening is told where the piece is, with no news.
void PitSpeaker::ListeningChanged()
{
    const bool listening = ReaderWatch::Instance().Listening();
    if (listening == listening_)
        return;
    listening_ = listening;
    if (!listening_) {
        flush_.stop();
        news_.clear();
        since_ = NewsSince{};
        return;
    }
    last_ = MomentOf(state_, paused_);
    told_ = PitMoment{}; // nothing told yet: the piece is, as at a game's start
    since_ = NewsSince{};
    stale_ = false;
    Flush();
}

void PitSpeaker::Update(bool paused)
{
    paused_ = paused;
    if (!listening_)
        return;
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
    Gather(since_, last_, now);
    last_ = now;
    // A new game moves the focus onto the pit right after: it is to find the new texts there.
    if (started)
        Flush();
    else if (!flush_.isActive())
        flush_.start();
}

// A key pressed while the next piece is still being told stops the reader: the first move
// after that tells the new piece whole again, and that it is new.
constexpr qint64 NewPieceHeardMs = 1500;

void PitSpeaker::Flush()
{
    flush_.stop();
    if (!pit_ || !listening_)
        return;
    if (stale_)
        last_ = MomentOf(state_, last_.Paused);
    stale_ = false;
    NewsSince since = since_;
    const bool newPiece = last_.Running && (since.Started || since.Landed);
    if (!newPiece && repeatNewPiece_ && newPieceTold_.elapsed() < NewPieceHeardMs && last_.Cells != told_.Cells)
        since.Landed = true;
    const QString told = ShortNews(since, told_, last_);
    if (!told.isEmpty()) {
        TellOnPit(*pit_, told, last_.Where);
        repeatNewPiece_ = newPiece;
        if (newPiece)
            newPieceTold_.start();
    } else {
        RefreshOnPit(*pit_, last_.Where);
    }
    const QString name = PitName(state_);
    const QString description = PitDescription(news_, last_);
    news_.clear();
    since_ = NewsSince{};
    told_ = last_;
    // Qt tells a screen reader of every call, also one that changes nothing.
    if (pit_->accessibleName() != name)
        pit_->setAccessibleName(name);
    if (pit_->accessibleDescription() != description)
        pit_->setAccessibleDescription(description);
}

} // namespace zanto
