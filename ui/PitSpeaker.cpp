#include "PitSpeaker.h"

namespace zanto {

PitSpeaker::PitSpeaker(QWidget& pit, const GameState& state)
    : pit_(&pit), state_(state), last_(MomentOf(state, false))
{
    flush_.setSingleShot(true);
    flush_.setInterval(0);
    QObject::connect(&flush_, &QTimer::timeout, [this] { Flush(); });
}

void PitSpeaker::Update(bool paused)
{
    const PitMoment now = MomentOf(state_, paused);
    const bool started = now.Running && (!last_.Running || now.Score < last_.Score);
    news_ << News(last_, now);
    last_ = now;
    // A new game moves the focus onto the pit right after: it is to find the new texts there.
    if (started)
        Flush();
    else
        flush_.start();
}

void PitSpeaker::Flush()
{
    flush_.stop();
    if (!pit_)
        return;
    const QString name = PitName(state_);
    const QString description = PitDescription(news_, last_);
    news_.clear();
    // Qt tells a screen reader of every call, also one that changes nothing.
    if (pit_->accessibleName() != name)
        pit_->setAccessibleName(name);
    if (pit_->accessibleDescription() != description)
        pit_->setAccessibleDescription(description);
}

} // namespace zanto
