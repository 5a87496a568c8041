#include "MainWindowFixture.h"
#include "ScriptedPrompt.h"
#include "ZantoApplication.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>

using zanto::TForm2;
using zanto::ZantoApplication;
using zanto::test::Access;

namespace {

// How the landing that overflows the score is set off: each a different handler, entered the
// way Qt enters it.
enum class Trigger { EnterKey, DropButton, TimerTick };

} // namespace

Q_DECLARE_METATYPE(Trigger)

// An error thrown by the rules inside one of the window's handlers stops in the window's guard.
// The application here is a plain QApplication, with no net of its own in notify: an error
// the guard let through would cross Qt's event loop and end the test.
class HandlerGuardTest : public QObject, private zanto::test::MainWindowFixture<zanto::test::ScriptedPrompt> {
    Q_OBJECT

private:
    std::ostringstream errors_;

    // A game whose next landing overflows the score: the piece on the floor, the score at its
    // largest.
    TForm2& GameAboutToOverflow()
    {
        TForm2& form = Start();
        Get<QAction>("NeuesSpiel1")->trigger();
        zanto::GameState& s = Access::State(form);
        [&] { QVERIFY(s.Running); }();
        s.PieceLayer = s.Deep;
        s.Score = std::numeric_limits<int32_t>::max();
        return form;
    }

private Q_SLOTS:
    void init()
    {
        SetUp();
        errors_.str({});
        ZantoApplication::SetErrorStream(&errors_);
    }

    void cleanup()
    {
        TearDown();
        ZantoApplication::SetErrorStream(nullptr);
    }

    void anErrorInAHandlerIsReportedAndEndsTheGame_data()
    {
        QTest::addColumn<Trigger>("trigger");
        QTest::newRow("Enter key") << Trigger::EnterKey;
        QTest::newRow("drop button") << Trigger::DropButton;
        QTest::newRow("timer tick") << Trigger::TimerTick;
    }

    void anErrorInAHandlerIsReportedAndEndsTheGame()
    {
        QFETCH(Trigger, trigger);
        TForm2& form = GameAboutToOverflow();
        QTimer* timer = Access::Timer1(form);
        switch (trigger) {
        case Trigger::EnterKey:
            QTest::keyClick(form.windowHandle(), Qt::Key_Return);
            break;
        case Trigger::DropButton:
            QTest::mouseClick(Get<QToolButton>("SpeedButton6"), Qt::LeftButton);
            break;
        case Trigger::TimerTick:
            timer->setInterval(1);
            QTRY_VERIFY(!Access::State(form).Running);
            break;
        }
        const std::string report = errors_.str();
        QVERIFY2(report.rfind("3d-Zanto: Fehler: ", 0) == 0, report.c_str());
        QVERIFY2(report.find("overflows") != std::string::npos, report.c_str());
        QCOMPARE(std::count(report.begin(), report.end(), '\n'), 1);
        // The game is over where it stood, without an entry in the list; nothing is left that
        // throws again.
        QVERIFY(!Access::State(form).Running);
        QVERIFY(!timer->isActive());
        QVERIFY(Get<QMenu>("Einstellungen1")->menuAction()->isEnabled());
        QCOMPARE(prompt_.Asked(), 0);
        QTest::qWait(20);
        QCOMPARE(errors_.str(), report);
    }

    void theWindowPlaysOnAfterAnError()
    {
        TForm2& form = GameAboutToOverflow();
        QTest::keyClick(form.windowHandle(), Qt::Key_Return);
        QVERIFY(!errors_.str().empty());
        errors_.str({});

        Get<QAction>("NeuesSpiel1")->trigger();
        QVERIFY(Access::State(form).Running);
        QCOMPARE(Access::State(form).Score, 0);
        QVERIFY(Access::Timer1(form)->isActive());
        QTest::keyClick(form.windowHandle(), Qt::Key_Return);
        QVERIFY(Access::State(form).Score > 0);
        QVERIFY2(errors_.str().empty(), errors_.str().c_str());
    }
};

QTEST_MAIN(HandlerGuardTest)

#include "tst_handler_guard.moc"
