#include "GameFakes.h"
#include "PitFixture.h"
#include "PitRenderer.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>

using namespace zanto;
using zanto::test::PitFixture;
using zanto::test::Rig;

namespace {

// Byte for byte, row by row: the padding at the end of a row is no pixel.
bool SameBytes(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.format() != b.format() || a.devicePixelRatio() != b.devicePixelRatio())
        return false;
    const auto rowBytes = static_cast<std::size_t>(a.width()) * static_cast<std::size_t>(a.depth() / 8);
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), rowBytes) != 0)
            return false;
    return true;
}

// Shows frames the way the paint box does: it keeps only a view of the frame and copies the
// rectangles it is told changed. A change left out of them stays wrong here.
class Screen : public FrameTarget {
public:
    void ShowFrame(const QImage& frame, QPoint, const QRegion& changed) override
    {
        view = QImage(frame.constBits(), frame.width(), frame.height(), frame.bytesPerLine(), frame.format());
        view.setDevicePixelRatio(frame.devicePixelRatio());
        changes.push_back(changed);
        if (picture.size() != frame.size()) {
            picture = QImage(frame.size(), frame.format());
            picture.fill(0xff123456); // no colour of the game
        }
        picture.setDevicePixelRatio(frame.devicePixelRatio());
        for (const QRect& part : changed & frame.rect())
            for (int y = part.top(); y <= part.bottom(); ++y)
                std::memcpy(picture.scanLine(y) + part.left() * 4, frame.constScanLine(y) + part.left() * 4,
                            static_cast<std::size_t>(part.width()) * 4);
    }

    QImage view;
    QImage picture;
    std::vector<QRegion> changes;
};

class NoScreen : public FrameTarget {
public:
    void ShowFrame(const QImage&, QPoint, const QRegion&) override {}
};

// Every layer of the pit one cube short of full, so that nothing is ever removed.
void FillDensely(GameState& state)
{
    const int32_t n = state.FieldCount;
    for (int32_t layer = 0; layer <= state.Deep; ++layer)
        for (int32_t x = 0; x < n; ++x)
            for (int32_t y = 0; y < n; ++y)
                state.Pit[layer][x][y] = (x == layer % n && y == (3 * layer) % n) ? 0 : 1;
}

void PlaceStaircase(GameState& state, int32_t x, int32_t y, int32_t layer)
{
    state.PieceOverlay = CellLayer();
    state.PieceOverlay[x][y] = 1;
    state.PieceOverlay[x + 1][y] = 1;
    state.PieceOverlay[x + 1][y + 1] = 1;
    state.PieceLayer = layer;
}

int Area(QRect rect)
{
    return rect.isEmpty() ? 0 : rect.width() * rect.height();
}

int Area(const QRegion& region)
{
    int area = 0;
    for (const QRect& part : region)
        area += Area(part);
    return area;
}

// One seeded game on a random board, area and ratio, its renderer checked after every redraw.
struct CheckedGame {
    explicit CheckedGame(uint32_t seed)
        : random(seed)
        , rig(std::make_unique<Rig>(seed))
    {
        GameState& state = rig->state;
        state.FieldCount = 3 + static_cast<int32_t>(random() % 17);
        state.Deep = 3 + static_cast<int32_t>(random() % 18);
        state.EyeDistance = 5;
        state.Speed = 1000;
        const qreal ratios[] = {1.0, 1.5, 2.0};
        ratio = ratios[random() % 3];
        side = static_cast<int32_t>(40 + random() % 200);
        width = side + static_cast<int32_t>(random() % 9);
        renderer.SetDevicePixelRatio(ratio);
        renderer.Panel2Resize(width, side);
        reference.SetDevicePixelRatio(ratio);
        referenceState = state;
        reference.Panel2Resize(width, side);
        rig->host.onRedraw = [this] { Redraw(); };
    }

    QString Where() const
    {
        const GameState& state = rig->state;
        return QStringLiteral("board %1, Deep %2, ratio %3, square %4, redraw %5")
            .arg(state.FieldCount)
            .arg(state.Deep)
            .arg(ratio)
            .arg(state.BoardSize)
            .arg(redraws);
    }

    void Redraw()
    {
        const int updatesBefore = renderer.StackUpdates();
        const int rebuildsBefore = renderer.StackRebuilds();
        renderer.RedrawPit();
        ++redraws;
        if (renderer.StackUpdates() > updatesBefore)
            ++partialLandings;
        else if (renderer.StackRebuilds() > rebuildsBefore)
            ++fullRebuilds;
        if (CubesWentAway(shownPit, rig->state.Pit))
            ++cubesGone;
        shownPit = rig->state.Pit;
        if (!failure.isEmpty())
            return;
        // The same state rebuilt in full by a renderer of its own; every few redraws also
        // painted the plain way, cube by cube, without any cache.
        const bool wallsBuilt = referenceState.WallsValid;
        referenceState = rig->state;
        referenceState.WallsValid = wallsBuilt;
        referenceState.StackValid = false;
        reference.RedrawPit();
        if (!SameBytes(renderer.FrameBitmap(), reference.FrameBitmap()))
            failure = QStringLiteral("frame differs from a full rebuild: ") + Where();
        else if (redraws % 5 == 0 && !SameBytes(renderer.FrameBitmap(), renderer.PlainFrame()))
            failure = QStringLiteral("frame differs from the plain painting: ") + Where();
        else if (redraws % 5 == 0 && !AsQtPaintsIt())
            failure = QStringLiteral("frame differs from Qt's walls off their slanted edges: ") + Where();
        else if (!SameBytes(screen.picture, renderer.FrameBitmap()))
            failure = QStringLiteral("a change lies outside the rectangle shown: ") + Where();
    }

    // The frame against the plain painting with the walls' polygons drawn by Qt, as the game
    // painted them before it filled them itself: the same but along slanted edges.
    bool AsQtPaintsIt()
    {
        const QImage byQt = PlainFrame(rig->state, ratio);
        int differing = 0;
        const QString unexplained = test::UnexplainedDifference(renderer.FrameBitmap(), byQt,
                                                                AllWallPieces(PitShape::Of(rig->state)), differing);
        slantedDifferences += differing;
        return unexplained.isEmpty();
    }

    // Some of the deeper layers nearly full, so that landings complete them.
    void FillDeepLayers()
    {
        GameState& state = rig->state;
        const int32_t n = state.FieldCount;
        for (int32_t layer = state.Deep / 2 + 1; layer <= state.Deep; ++layer) {
            for (int32_t x = 0; x < n; ++x)
                for (int32_t y = 0; y < n; ++y)
                    state.Pit[layer][x][y] = random() % 5 != 0 ? 1 : 0;
            const auto cells = static_cast<uint32_t>(n);
            state.Pit[layer][static_cast<int32_t>(random() % cells)][static_cast<int32_t>(random() % cells)] = 0;
        }
        state.StackValid = false;
        Redraw();
    }

    static bool CubesWentAway(const PitGrid& before, const PitGrid& now)
    {
        for (int32_t layer = 0; layer < GridSide; ++layer)
            for (int32_t x = 0; x < GridSide; ++x)
                for (int32_t y = 0; y < GridSide; ++y)
                    if (before[layer][x][y] != 0 && now[layer][x][y] == 0)
                        return true;
        return false;
    }

    // The play area dragged a few pixels larger or smaller, or set to another size, and the
    // paint request that follows.
    void Resize()
    {
        const auto step = static_cast<int32_t>(random() % 9) - 4;
        side = random() % 4 == 0 ? static_cast<int32_t>(40 + random() % 200) : std::max(side + step, 30);
        width = side + static_cast<int32_t>(random() % 9);
        renderer.Panel2Resize(width, side);
        reference.Panel2Resize(width, side);
        ++resizes;
        renderer.MarkFrameStale();
        Redraw();
    }

    void Play(int steps)
    {
        rig->rules.NewGame();
        FillDeepLayers();
        for (int step = 0; step < steps && failure.isEmpty(); ++step) {
            if (!rig->state.Running || random() % 50 == 0) {
                rig->rules.NewGame();
                FillDeepLayers();
                continue;
            }
            if (random() % 25 == 0) {
                Resize();
                continue;
            }
            const auto action = random() % 20;
            if (action < 11)
                rig->rules.PieceCommand(static_cast<int32_t>(1 + random() % 6));
            else if (action < 18)
                rig->rules.Tick();
            else
                rig->rules.HardDrop();
        }
    }

    std::mt19937 random;
    std::unique_ptr<Rig> rig;
    Screen screen;
    PitRenderer renderer{rig->state, screen};
    GameState referenceState;
    NoScreen ignored;
    PitRenderer reference{referenceState, ignored};
    qreal ratio = 1.0;
    int32_t side = 0;
    int32_t width = 0;
    PitGrid shownPit{};
    int redraws = 0;
    int resizes = 0;
    int cubesGone = 0;
    int partialLandings = 0;
    int fullRebuilds = 0;
    int slantedDifferences = 0;
    QString failure;
};

} // namespace

class PartialRedrawTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyRedrawEqualsAFullRebuild();
    void fullRebuildOfCrowdedPitsEqualsThePlainPainting();
    void fullRebuildOfDensePitsEqualsThePlainPainting_data();
    void fullRebuildOfDensePitsEqualsThePlainPainting();
    void pieceOutlineInEveryCellEqualsThePlainPainting_data();
    void pieceOutlineInEveryCellEqualsThePlainPainting();
    void moveRestoresAndShowsOnlyItsRectangle_data();
    void moveRestoresAndShowsOnlyItsRectangle();
    void landingPaintsOnlyWhereItsCubesAre_data();
    void landingPaintsOnlyWhereItsCubesAre();
    void removedLayerOrNewGamePaintsOnlyAroundTheCubesThatWent_data();
    void removedLayerOrNewGamePaintsOnlyAroundTheCubesThatWent();
    void staleFrameIsBuiltWhole();
    void emptySquareOfALargeBoardShowsNothing();
};

// Moves, turns, sinks, landings with and without removed layers, new games and resizes, on
// random boards, depths, sizes and ratios: after every partial update the frame is the one a
// full rebuild gives, and everything that changed lies in the rectangle reported to the screen.
void PartialRedrawTest::everyRedrawEqualsAFullRebuild()
{
    // Forty games take most of a minute of one core: a test of its own runs them (label
    // "long"), so that the unit run stays short.
    if (!qEnvironmentVariableIsSet("ZANTO_SEEDED_GAMES"))
        QSKIP("the seeded games run as tst_partial_redraw_seeded_games");
    int redraws = 0;
    int partialLandings = 0;
    int fullRebuilds = 0;
    int resizes = 0;
    int cubesGone = 0;
    int slantedDifferences = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        CheckedGame game(seed);
        game.Play(90);
        if (!game.failure.isEmpty())
            QFAIL(qPrintable(QStringLiteral("seed %1: ").arg(seed) + game.failure));
        redraws += game.redraws;
        partialLandings += game.partialLandings;
        fullRebuilds += game.fullRebuilds;
        resizes += game.resizes;
        cubesGone += game.cubesGone;
        slantedDifferences += game.slantedDifferences;
    }
    // The walls the game fills itself were compared with Qt's, and do differ on slanted edges.
    QVERIFY(slantedDifferences > 0);
    // The positions must have gone through both ways of bringing the stack up to date.
    QVERIFY2(partialLandings > 40, qPrintable(QString::number(partialLandings)));
    QVERIFY2(fullRebuilds > 40, qPrintable(QString::number(fullRebuilds)));
    QVERIFY2(redraws > 4000, qPrintable(QString::number(redraws)));
    // And through removed layers, new games and resizes.
    QVERIFY2(cubesGone > 40, qPrintable(QString::number(cubesGone)));
    QVERIFY2(resizes > 40, qPrintable(QString::number(resizes)));
}

// Crowded pits hide most cubes behind nearer ones, which the full rebuild leaves out: random
// boards, depths, sizes and ratios, layers filled to random degrees, landings into them.
void PartialRedrawTest::fullRebuildOfCrowdedPitsEqualsThePlainPainting()
{
    std::mt19937 random(12);
    for (int trial = 0; trial < 100; ++trial) {
        const auto n = static_cast<int32_t>(3 + random() % 17);
        const auto deep = static_cast<int32_t>(3 + random() % 18);
        const auto side = static_cast<int32_t>(40 + random() % 300);
        const qreal ratios[] = {1.0, 1.5, 2.0};
        const qreal ratio = ratios[random() % 3];
        PitFixture pit(n, deep, side, side);
        pit.renderer.SetDevicePixelRatio(ratio);
        const auto cells = static_cast<uint32_t>(n);
        for (int32_t layer = 0; layer <= deep; ++layer) {
            const auto empty = random() % 40; // in percent
            for (int32_t x = 0; x < n; ++x)
                for (int32_t y = 0; y < n; ++y)
                    pit.state.Pit[layer][x][y] = random() % 100 >= empty ? 1 : 0;
        }
        PlaceStaircase(pit.state, static_cast<int32_t>(random() % (cells - 2)),
                       static_cast<int32_t>(random() % (cells - 2)), static_cast<int32_t>(random() % static_cast<uint32_t>(deep + 1)));
        pit.renderer.RedrawPit();
        const QString where = QStringLiteral("trial %1: board %2, Deep %3, side %4, ratio %5").arg(trial).arg(n).arg(deep).arg(side).arg(ratio);
        QVERIFY2(SameBytes(pit.renderer.FrameBitmap(), pit.renderer.PlainFrame()), qPrintable(where));
        // A few cubes land where there were none.
        for (int i = 0; i < 3; ++i) {
            const auto layer = static_cast<int32_t>(random() % static_cast<uint32_t>(deep + 1));
            pit.Settle(static_cast<int32_t>(random() % cells), static_cast<int32_t>(random() % cells), layer);
        }
        pit.state.StackValid = false;
        pit.renderer.RedrawPit();
        QVERIFY2(SameBytes(pit.renderer.FrameBitmap(), pit.renderer.PlainFrame()), qPrintable(where + QStringLiteral(", landed")));
    }
}

void PartialRedrawTest::fullRebuildOfDensePitsEqualsThePlainPainting_data()
{
    QTest::addColumn<int>("board");
    QTest::addColumn<int>("deep");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("side");
    QTest::newRow("board 11, ratio 2, 560") << 11 << 20 << 2.0 << 560;
    QTest::newRow("board 11, ratio 2, 1098") << 11 << 20 << 2.0 << 1098;
    QTest::newRow("board 11, ratio 1, 1098") << 11 << 20 << 1.0 << 1098;
    QTest::newRow("board 19, ratio 2, 777") << 19 << 20 << 2.0 << 777;
    QTest::newRow("board 4, ratio 2, 301") << 4 << 12 << 2.0 << 301;
    QTest::newRow("board 7, ratio 1.5, 455") << 7 << 9 << 1.5 << 455;
    QTest::newRow("board 11, ratio 1.5, 560") << 11 << 20 << 1.5 << 560;
    QTest::newRow("board 19, ratio 1.5, 777") << 19 << 20 << 1.5 << 777;
    QTest::newRow("board 3, ratio 2, 93") << 3 << 20 << 2.0 << 93;
}

// Nearly full layers, one hole each at a different place: deep cubes lie behind the corners
// where four near faces of a nearer layer meet, which the full rebuild may leave out only when
// a face of yet another layer paints those corners, and the walls lie behind the near faces
// of layer 0, which the rebuild does not copy.
void PartialRedrawTest::fullRebuildOfDensePitsEqualsThePlainPainting()
{
    QFETCH(int, board);
    QFETCH(int, deep);
    QFETCH(qreal, ratio);
    QFETCH(int, side);
    // One renderer throughout: from the second shift on, the stack picture is rebuilt over
    // the pixels of another pit, so anything a rebuild leaves unpainted shows.
    PitFixture pit(board, deep, side + 20, side + 20);
    pit.renderer.SetDevicePixelRatio(ratio);
    for (int32_t shift = 0; shift < 4; ++shift) {
        pit.state.StackValid = false;
        for (int32_t layer = 0; layer <= deep; ++layer)
            for (int32_t x = 0; x < board; ++x)
                for (int32_t y = 0; y < board; ++y)
                    pit.state.Pit[layer][x][y] = (x == (layer + shift) % board && y == (3 * layer + shift) % board) ? 0 : 1;
        PlaceStaircase(pit.state, shift % (board - 2), 0, shift);
        pit.renderer.RedrawPit();
        QVERIFY2(SameBytes(pit.renderer.FrameBitmap(), pit.renderer.PlainFrame()), qPrintable(QStringLiteral("shift %1").arg(shift)));
    }
}

void PartialRedrawTest::pieceOutlineInEveryCellEqualsThePlainPainting_data()
{
    QTest::addColumn<int>("board");
    QTest::addColumn<int>("deep");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("board 11, ratio 2") << 11 << 20 << 2.0 << 333 << 331;
    QTest::newRow("board 11, ratio 1") << 11 << 20 << 1.0 << 333 << 331;
    QTest::newRow("board 11, ratio 1.5") << 11 << 20 << 1.5 << 333 << 331;
    QTest::newRow("board 19, ratio 2, small") << 19 << 20 << 2.0 << 120 << 125;
    QTest::newRow("board 5, ratio 2, odd centre") << 5 << 10 << 2.0 << 263 << 263;
    QTest::newRow("board 6, ratio 1, centre line") << 6 << 7 << 1.0 << 277 << 280;
    QTest::newRow("board 4, ratio 2, tiny") << 4 << 20 << 2.0 << 40 << 40;
    QTest::newRow("board 3, ratio 2, wide") << 3 << 3 << 2.0 << 501 << 470;
}

// The piece's outline in every cell of every layer, the square's edges and corners included,
// on squares of odd sizes: the cells of one parity in each direction at a time, so that no
// outline lies over another one's pixels and a wrong pixel of any of them shows.
void PartialRedrawTest::pieceOutlineInEveryCellEqualsThePlainPainting()
{
    QFETCH(int, board);
    QFETCH(int, deep);
    QFETCH(qreal, ratio);
    QFETCH(int, width);
    QFETCH(int, height);
    PitFixture pit(board, deep, width, height);
    pit.renderer.SetDevicePixelRatio(ratio);
    for (int32_t layer = 0; layer <= deep; ++layer)
        for (int32_t parity = 0; parity < 4; ++parity) {
            pit.state.PieceOverlay = CellLayer();
            for (int32_t x = parity % 2; x < board; x += 2)
                for (int32_t y = parity / 2; y < board; y += 2)
                    pit.state.PieceOverlay[x][y] = 1;
            pit.state.PieceLayer = layer;
            pit.renderer.RedrawPit();
            QVERIFY2(SameBytes(pit.renderer.FrameBitmap(), pit.renderer.PlainFrame()),
                     qPrintable(QStringLiteral("layer %1, parity %2").arg(layer).arg(parity)));
        }
}

void PartialRedrawTest::moveRestoresAndShowsOnlyItsRectangle_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("layer");
    QTest::newRow("ratio 1, layer 0") << 1.0 << 0;
    QTest::newRow("ratio 1, layer 10") << 1.0 << 10;
    QTest::newRow("ratio 2, layer 0") << 2.0 << 0;
    QTest::newRow("ratio 2, layer 10") << 2.0 << 10;
}

void PartialRedrawTest::moveRestoresAndShowsOnlyItsRectangle()
{
    QFETCH(qreal, ratio);
    QFETCH(int, layer);
    PitFixture pit(11, 20, 520, 520);
    pit.renderer.SetDevicePixelRatio(ratio);
    FillDensely(pit.state);
    PlaceStaircase(pit.state, 4, 4, layer);
    pit.renderer.RedrawPit();
    QCOMPARE(pit.renderer.WholeFrames(), 1);
    const QImage before = pit.renderer.FrameBitmap().copy();

    PlaceStaircase(pit.state, 5, 4, layer);
    pit.renderer.RedrawPit();
    QCOMPARE(pit.renderer.WholeFrames(), 1);
    QCOMPARE(pit.renderer.StackRebuilds(), 1);
    const QRegion changed = pit.target.changes.back();
    const QRect whole = pit.renderer.FrameBitmap().rect();
    QVERIFY(whole.contains(changed.boundingRect()));
    // Three cubes of an eleven-cell board, one cell apart: a small part of the square.
    QVERIFY2(Area(changed) * 8 < Area(whole), qPrintable(QStringLiteral("%1 of %2").arg(Area(changed)).arg(Area(whole))));
    // The outline is hollow: what changed are its bands and side faces, not the rectangle
    // around the piece's two places. In the top layer the cubes are large enough for the
    // inside of their near faces to be most of it.
    if (layer == 0)
        QVERIFY2(Area(changed) * 2 < Area(changed.boundingRect()),
                 qPrintable(QStringLiteral("%1 of %2").arg(Area(changed)).arg(Area(changed.boundingRect()))));
    QVERIFY(SameBytes(pit.renderer.FrameBitmap(), pit.renderer.PlainFrame()));
    // Outside the rectangle nothing changed.
    const QImage& after = pit.renderer.FrameBitmap();
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (!changed.contains(QPoint(x, y)) && after.pixel(x, y) != before.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) changed outside the rectangle").arg(x).arg(y)));
    QVERIFY(after != before);
}

void PartialRedrawTest::landingPaintsOnlyWhereItsCubesAre_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("layer");
    QTest::newRow("ratio 1, layer 0") << 1.0 << 0;
    QTest::newRow("ratio 1.5, layer 10") << 1.5 << 10;
    QTest::newRow("ratio 2, layer 20") << 2.0 << 20;
}

void PartialRedrawTest::landingPaintsOnlyWhereItsCubesAre()
{
    QFETCH(qreal, ratio);
    QFETCH(int, layer);
    PitFixture pit(11, 20, 520, 520);
    pit.renderer.SetDevicePixelRatio(ratio);
    for (int32_t x = 0; x < 11; ++x)
        for (int32_t y = 0; y < 11; ++y)
            for (int32_t l = 0; l <= 20; ++l)
                if ((x + y + l) % 3 != 0 && !(l == layer && x >= 3 && x <= 5 && y >= 3 && y <= 5))
                    pit.Settle(x, y, l);
    pit.renderer.RedrawPit();

    // The piece lands: its cells join the stack in its layer, and the next one comes in at the top.
    for (int32_t x = 3; x <= 4; ++x)
        pit.Settle(x, 4, layer);
    pit.Settle(4, 5, layer);
    PlaceStaircase(pit.state, 1, 1, 0);
    pit.state.StackValid = false;
    pit.renderer.RedrawPit();
    QCOMPARE(pit.renderer.StackUpdates(), 1);
    QCOMPARE(pit.renderer.StackRebuilds(), 2);
    QCOMPARE(pit.renderer.WholeFrames(), 1);
    QVERIFY(Area(pit.target.changes.back()) < Area(pit.renderer.FrameBitmap().rect()) / 2);
    QVERIFY(SameBytes(pit.renderer.FrameBitmap(), pit.renderer.PlainFrame()));
}

void PartialRedrawTest::removedLayerOrNewGamePaintsOnlyAroundTheCubesThatWent_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("board");
    QTest::newRow("ratio 1, board 11") << 1.0 << 11;
    QTest::newRow("ratio 1.5, board 11") << 1.5 << 11;
    QTest::newRow("ratio 2, board 11") << 2.0 << 11;
    QTest::newRow("ratio 2, board 6") << 2.0 << 6;
}

// The bottom layers nearly full and a few cubes on them, as in a game: the bottom layer goes
// and everything above it moves down one; then a new game empties the pit. Each time only the
// rectangle around the cubes that moved or went is painted and shown, and the frame is the
// plain one.
void PartialRedrawTest::removedLayerOrNewGamePaintsOnlyAroundTheCubesThatWent()
{
    QFETCH(qreal, ratio);
    QFETCH(int, board);
    const int32_t deep = 20;
    PitFixture pit(board, deep, 520, 520);
    pit.renderer.SetDevicePixelRatio(ratio);
    for (int32_t layer = 17; layer <= deep; ++layer)
        for (int32_t x = 0; x < board; ++x)
            for (int32_t y = 0; y < board; ++y)
                if (layer == deep || x != layer % board || y != 0)
                    pit.Settle(x, y, layer);
    pit.Settle(1, 1, 16);
    pit.Settle(2, 1, 16);
    PlaceStaircase(pit.state, 2, 2, 0);
    pit.renderer.RedrawPit();

    const auto check = [&](const char* what) {
        const QImage before = pit.target.frames.back().copy();
        pit.state.StackValid = false;
        const int updates = pit.renderer.StackUpdates();
        pit.renderer.RedrawPit();
        const QImage& after = pit.renderer.FrameBitmap();
        const QRegion changed = pit.target.changes.back();
        QVERIFY2(SameBytes(after, pit.renderer.PlainFrame()), what);
        QCOMPARE(pit.renderer.StackUpdates(), updates + 1);
        QCOMPARE(pit.renderer.WholeFrames(), 1);
        // The deep layers take up the middle of the square only.
        QVERIFY2(Area(changed) * 4 < Area(after.rect()), what);
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (!changed.contains(QPoint(x, y)) && after.pixel(x, y) != before.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("%1: pixel (%2, %3) changed outside the rectangle").arg(what).arg(x).arg(y)));
        QVERIFY2(after != before, what);
    };

    for (int32_t layer = deep; layer > 0; --layer)
        pit.state.Pit[layer] = pit.state.Pit[layer - 1];
    pit.state.Pit[0] = CellLayer();
    check("layer removed");
    pit.state.Pit = PitGrid();
    check("new game");
}

void PartialRedrawTest::staleFrameIsBuiltWhole()
{
    PitFixture pit(5, 10);
    PlaceStaircase(pit.state, 1, 1, 0);
    pit.renderer.RedrawPit();
    PlaceStaircase(pit.state, 2, 1, 3);
    pit.renderer.MarkFrameStale();
    pit.renderer.RedrawPit();
    QCOMPARE(pit.renderer.WholeFrames(), 2);
    QCOMPARE(pit.target.changes.back(), QRegion(pit.renderer.FrameBitmap().rect()));
    QVERIFY(SameBytes(pit.renderer.FrameBitmap(), pit.renderer.PlainFrame()));
}

void PartialRedrawTest::emptySquareOfALargeBoardShowsNothing()
{
    // A board of 19 in a small area has no pixels; no cell is looked at.
    PitFixture pit(19, 3, 30, 30);
    pit.Settle(18, 18, 3);
    pit.state.StackValid = false;
    pit.renderer.RedrawPit();
    pit.renderer.RedrawPit();
    QVERIFY(pit.renderer.FrameBitmap().isNull());
    QCOMPARE(pit.target.frames.size(), 2u);
    QVERIFY(pit.target.changes.back().isEmpty());
}

QTEST_APPLESS_MAIN(PartialRedrawTest)
#include "tst_partial_redraw.moc"
