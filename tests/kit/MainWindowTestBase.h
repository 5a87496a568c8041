/*
 * Gives tests of the main window their common steps: a fresh settings path and scripted prompt,
 * key presses, the point to press for a pit column, and a game played to its end. PieceView is a
 * snapshot to take with ViewOf before and after a command and then compare. SetUpWindowTest has to
 * run before each test, and the fixture's Start before any step that uses form_, which holds no
 * window until then.
 */
#pragma once

#include "DrawGrid.h"
#include "HighScores.h"
#include "MainWindowFixture.h"
#include "PaintBox.h"
#include "Picking.h"
#include "Projection.h"
#include "ScoreGridCells.h"
#include "ScriptedPrompt.h"
#include "Settings.h"
#include "Zantofrm3.h"
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

using zanto::GameState;
using zanto::ShiftState;
using zanto::TForm2;
using zanto::test::Access;
using zanto::test::ScriptedPrompt;

namespace zanto::test {

// The parts of GameState that input commands change.
struct PieceView {
    zanto::PieceGrid Piece;
    int32_t PieceX = 0;
    int32_t PieceY = 0;
    int32_t PieceLayer = 0;
    int32_t Score = 0;
    // Compares every member, so a new field joins in by itself, while ViewOf and toString have to
    // be extended by hand.
    bool operator==(const PieceView&) const = default;
};

inline PieceView ViewOf(const GameState& s)
{
    return {s.Piece, s.PieceX, s.PieceY, s.PieceLayer, s.Score};
}

// QCOMPARE finds this through the namespace of PieceView and releases the text with delete[],
// which suits the copy qstrdup makes.
inline char* toString(const PieceView& v)
{
    QString text = QStringLiteral("x %1 y %2 layer %3 score %4 cells").arg(v.PieceX).arg(v.PieceY).arg(v.PieceLayer).arg(v.Score);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            if (v.Piece[x][y] != 0)
                text += QStringLiteral(" (%1,%2)").arg(x).arg(y);
    return qstrdup(text.toUtf8().constData());
}

// The main window with a scripted name prompt, and the steps its tests share.
class MainWindowTestBase : public QObject, protected MainWindowFixture<ScriptedPrompt> {
protected:
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(form_->windowHandle(), static_cast<Qt::Key>(key), modifiers);
    }

    QWidget* ScorePanel() const { return Get<QWidget>("ScorePanel"); }
    // Asks about the panel's own state; isVisible would also be false whenever the window itself
    // is not shown.
    bool ListShown() const { return !ScorePanel()->isHidden(); }

    // Where a press on the paint box hits the column (x, y) as it stands.
    QPoint ColumnPoint(int32_t x, int32_t y) const
    {
        const GameState& s = Access::State(*form_);
        zanto::CubeCorners corners;
        zanto::PlaceCube(corners, s.FieldCount, x, y, zanto::ColumnTop(s, x, y));
        const auto projection = zanto::Projection::Of(s);
        const zanto::Pixel a = zanto::ProjectPoint(corners[7], projection);
        const zanto::Pixel b = zanto::ProjectPoint(corners[2], projection);
        // Aims midway between two projected corners of a cube set on the column's top, then adds
        // the board's offset: X values of 40 and 60 with Left 10 give 60.
        return QPoint(s.BoardRect.Left + (a.X + b.X) / 2, s.BoardRect.Top + (a.Y + b.Y) / 2);
    }

    // A game ended by hard drops, which lands every piece in the middle column.
    void PlayToGameOver(bool newGame = true)
    {
        if (newGame)
            form_->NeuesSpiel1Click(nullptr);
        // The limit ends the loop even if the game does not, and the check below then fails.
        for (int i = 0; i < 200 && Access::State(*form_).Running; ++i)
            form_->SpeedButton6Click(nullptr);
        QVERIFY(!Access::State(*form_).Running);
    }

    void SetUpWindowTest()
    {
        SetUp();
        // The test functions share one object, so a new prompt drops whatever an earlier test left
        // in the old one.
        prompt_ = ScriptedPrompt{QStringLiteral("Tester")};
    }
};

} // namespace zanto::test
