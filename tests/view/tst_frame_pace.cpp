#include "FramePace.h"

#include <QList>
#include <QPair>
#include <QTest>

#include <cmath>
#include <optional>

using namespace zanto;

namespace {

constexpr double Refresh = 1000.0 / 60; // ms

int64_t Ns(double ms)
{
    return std::llround(ms * 1e6);
}

// The steps of one handler: when each began and when it handed over its change, in ms.
using Handler = QList<QPair<double, double>>;
using Handlers = QList<Handler>;

struct Flush {
    double At;
    bool AtOnce; // within the handler, else by the view's timer after it
    bool operator==(const Flush&) const = default;
};
using Flushes = QList<Flush>;

// When the pace puts a picture on the screen. What still waits when a handler is done goes
// when the view's timer fires; the next handler comes later than that.
Flushes Play(std::optional<double> shownBefore, const Handlers& handlers)
{
    FramePace pace;
    if (shownBefore) {
        pace.Shown(Ns(*shownBefore));
        pace.BurstEnded();
    }
    Flushes shown;
    for (const Handler& steps : handlers) {
        for (const auto& [began, ended] : steps)
            if (pace.ShowNow(Ns(began), Ns(ended), Ns(Refresh))) {
                pace.Shown(Ns(ended));
                shown.append({ended, true});
            }
        const double done = steps.back().second;
        pace.BurstEnded();
        if (pace.Waiting()) {
            const double at = done + static_cast<double>(pace.Delay(Ns(done), Ns(Refresh))) / 1e6;
            pace.Shown(Ns(at));
            shown.append({at, false});
        }
    }
    return shown;
}

Handler EvenSteps(int count, double first, double length)
{
    Handler steps;
    for (int i = 0; i < count; ++i)
        steps.append({first + i * length, first + (i + 1) * length});
    return steps;
}

QString Text(const Flushes& flushes)
{
    QStringList parts;
    for (const Flush& flush : flushes)
        parts.append(QStringLiteral("%1%2").arg(flush.At, 0, 'f', 2).arg(flush.AtOnce ? "" : " after"));
    return parts.join(QStringLiteral(", "));
}

} // namespace

Q_DECLARE_METATYPE(Handlers)
Q_DECLARE_METATYPE(Flushes)
Q_DECLARE_METATYPE(std::optional<double>)

class FramePaceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stepsGoOutAtMostOncePerRefreshAndTheLastAlways_data()
    {
        QTest::addColumn<std::optional<double>>("shownBefore");
        QTest::addColumn<Handlers>("handlers");
        QTest::addColumn<Flushes>("flushes");
        const std::optional<double> idle = 0.0;
        QTest::newRow("a fast hard drop: once, when it is done")
            << idle << Handlers{EvenSteps(22, 500, 0.15)} << Flushes{{503.3, false}};
        QTest::newRow("the first picture ever")
            << std::optional<double>() << Handlers{EvenSteps(1, 10, 1)} << Flushes{{11, false}};
        // Each step takes longer than a refresh: every layer of the fall is seen.
        QTest::newRow("a slow machine") << idle << Handlers{EvenSteps(4, 100, 20)}
                                        << Flushes{{120, true}, {140, true}, {160, true}, {180, true}};
        // Half a refresh a step: every second one, and the last a refresh after the one before.
        QTest::newRow("steps of 10 ms") << idle << Handlers{EvenSteps(5, 100, 10)}
                                        << Flushes{{120, true}, {140, true}, {140 + Refresh, false}};
        QTest::newRow("a move right after a picture waits for the refresh")
            << std::optional<double>(100.0) << Handlers{EvenSteps(1, 105, 1)} << Flushes{{100 + Refresh, false}};
        // Slow between its pictures, quick to draw them (a screen reader told of each step):
        // the time since the burst's last picture counts, not only the drawing.
        QTest::newRow("slow between quick steps")
            << idle << Handlers{{{100, 101}, {121, 122}, {142, 143}, {143, 144}}}
            << Flushes{{122, true}, {143, true}, {143 + Refresh, false}};
        // A handler starts a burst of its own, however long ago the last handler's picture:
        // its first step waits for the others it may bring.
        QTest::newRow("a quick handler after a slow one")
            << idle << Handlers{EvenSteps(1, 100, 20), {{300, 301}, {301, 302}}}
            << Flushes{{120, true}, {302, false}};
    }

    void stepsGoOutAtMostOncePerRefreshAndTheLastAlways()
    {
        QFETCH(std::optional<double>, shownBefore);
        QFETCH(Handlers, handlers);
        QFETCH(Flushes, flushes);
        const Flushes shown = Play(shownBefore, handlers);
        QCOMPARE(Text(shown), Text(flushes));
        // Never two pictures within one refresh, and the last step always shown.
        double previous = shownBefore.value_or(-1e9);
        for (const Flush& flush : shown) {
            QVERIFY(flush.At - previous >= Refresh - 1e-3);
            previous = flush.At;
        }
        QVERIFY(shown.back().At >= handlers.back().back().second);
    }
};

QTEST_MAIN(FramePaceTest)
#include "tst_frame_pace.moc"
