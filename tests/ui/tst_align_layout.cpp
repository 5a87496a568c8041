#include "AlignLayout.h"

#include <QFrame>
#include <QTest>

#include <memory>
#include <stdexcept>
#include <vector>

using zanto::Align;
using zanto::AlignLayout;

Q_DECLARE_METATYPE(zanto::Align)

namespace {

// A parent with the layout and n children of their own sizes at (0, 0).
struct Fixture {
    std::unique_ptr<QWidget> parent = std::make_unique<QWidget>();
    AlignLayout* layout = new AlignLayout(parent.get());
    std::vector<QWidget*> children;

    explicit Fixture(QSize size) { parent->resize(size); }

    QWidget* Add(QRect geometry, Align align = Align::None)
    {
        auto* child = new QWidget;
        child->setGeometry(geometry);
        layout->AddWidget(child, align);
        children.push_back(child);
        return child;
    }
};

} // namespace

class AlignLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sideChildKeepsThicknessClientTakesRest_data()
    {
        QTest::addColumn<Align>("side");
        QTest::addColumn<QSize>("parentSize");
        QTest::addColumn<QRect>("childBefore");
        QTest::addColumn<QRect>("childAfter");
        QTest::addColumn<QRect>("client");
        // The child's design place does not matter; only its thickness across the side does.
        QTest::newRow("left") << Align::Left << QSize(540, 440) << QRect(30, 20, 97, 10)
                              << QRect(0, 0, 97, 440) << QRect(97, 0, 443, 440);
        QTest::newRow("right") << Align::Right << QSize(540, 440) << QRect(0, 0, 97, 10)
                               << QRect(443, 0, 97, 440) << QRect(0, 0, 443, 440);
        QTest::newRow("top") << Align::Top << QSize(540, 440) << QRect(5, 300, 10, 97)
                             << QRect(0, 0, 540, 97) << QRect(0, 97, 540, 343);
        QTest::newRow("bottom") << Align::Bottom << QSize(540, 440) << QRect(0, 0, 10, 97)
                                << QRect(0, 343, 540, 97) << QRect(0, 0, 540, 343);
        QTest::newRow("left, odd size") << Align::Left << QSize(201, 77) << QRect(0, 0, 13, 1)
                                        << QRect(0, 0, 13, 77) << QRect(13, 0, 188, 77);
        // Too small: the side child stays as thick as it is and is cut off, the client gets none.
        QTest::newRow("left, narrower than the child") << Align::Left << QSize(50, 30) << QRect(0, 0, 97, 5)
                                                       << QRect(0, 0, 97, 30) << QRect(97, 0, 0, 30);
        QTest::newRow("bottom, lower than the child") << Align::Bottom << QSize(80, 40) << QRect(0, 0, 5, 97)
                                                      << QRect(0, -57, 80, 97) << QRect(0, 0, 80, 0);
        QTest::newRow("top, empty parent") << Align::Top << QSize(0, 0) << QRect(0, 0, 5, 20)
                                           << QRect(0, 0, 0, 20) << QRect(0, 20, 0, 0);
    }

    void sideChildKeepsThicknessClientTakesRest()
    {
        QFETCH(Align, side);
        QFETCH(QSize, parentSize);
        QFETCH(QRect, childBefore);
        QFETCH(QRect, childAfter);
        QFETCH(QRect, client);
        Fixture f(parentSize);
        QWidget* rest = f.Add(QRect(3, 3, 10, 10), Align::Client);
        QWidget* child = f.Add(childBefore, side);
        QCOMPARE(child->geometry(), childAfter);
        QCOMPARE(rest->geometry(), client);
        QCOMPARE(f.layout->AlignOf(child), side);
    }

    void insideOfAFrame()
    {
        // A panel's bevel is not part of its inside.
        auto frame = std::make_unique<QFrame>();
        frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
        frame->setLineWidth(1);
        frame->resize(97, 440);
        auto* layout = new AlignLayout(frame.get());
        auto* group = new QWidget;
        group->setGeometry(1, 1, 99, 99);
        layout->AddWidget(group, Align::Top);
        QCOMPARE(group->geometry(), QRect(1, 1, 95, 99));
    }

    void sidesShareTheAreaInTheirOrder()
    {
        // Top and bottom take the whole width, left and right what height is left, the client the
        // middle; the order of adding does not matter.
        Fixture f(QSize(300, 200));
        QWidget* client = f.Add(QRect(0, 0, 1, 1), Align::Client);
        QWidget* right = f.Add(QRect(0, 0, 30, 1), Align::Right);
        QWidget* left = f.Add(QRect(0, 0, 20, 1), Align::Left);
        QWidget* bottom = f.Add(QRect(0, 0, 1, 40), Align::Bottom);
        QWidget* top = f.Add(QRect(0, 0, 1, 10), Align::Top);
        QWidget* loose = f.Add(QRect(7, 8, 9, 10), Align::None);
        QCOMPARE(top->geometry(), QRect(0, 0, 300, 10));
        QCOMPARE(bottom->geometry(), QRect(0, 160, 300, 40));
        QCOMPARE(left->geometry(), QRect(0, 10, 20, 150));
        QCOMPARE(right->geometry(), QRect(270, 10, 30, 150));
        QCOMPARE(client->geometry(), QRect(20, 10, 250, 150));
        QCOMPARE(loose->geometry(), QRect(7, 8, 9, 10));
    }

    void justAlignedGoesAheadOfThoseNotBeforeIt_data()
    {
        QTest::addColumn<Align>("side");
        // Child i has thickness 10 + 5 i and is aligned, one after the other, from a place
        // places[i] pixels away from the edge of the side; expected lists the children from the
        // edge on.
        QTest::addColumn<QList<int>>("places");
        QTest::addColumn<QList<int>>("expected");
        // All at the edge, as the groups of the control panel are before they are aligned.
        QTest::newRow("top, all at the edge: reversed") << Align::Top << QList<int>{0, 0, 0, 0, 0}
                                                        << QList<int>{4, 3, 2, 1, 0};
        QTest::newRow("left, all at the edge: reversed") << Align::Left << QList<int>{0, 0, 0, 0, 0}
                                                         << QList<int>{4, 3, 2, 1, 0};
        // One pixel off the edge, the first one aligned lies nearer to it than the later ones.
        QTest::newRow("top, all one pixel in") << Align::Top << QList<int>{1, 1, 1} << QList<int>{0, 2, 1};
        // 0 goes to 0 (10 high); 1 from 50 stays behind it; 2 from 0 goes ahead of both.
        QTest::newRow("top, ahead of those not above it") << Align::Top << QList<int>{40, 50, 0}
                                                          << QList<int>{2, 0, 1};
        // 0 to 0 (10), 1 from 30 behind it to 10 (15); 2 from 5 lies below 0's top but above 1's.
        QTest::newRow("top, between") << Align::Top << QList<int>{0, 30, 5} << QList<int>{0, 2, 1};
        QTest::newRow("left, between") << Align::Left << QList<int>{0, 30, 5} << QList<int>{0, 2, 1};
        QTest::newRow("left, far away goes last") << Align::Left << QList<int>{0, 0, 500}
                                                  << QList<int>{1, 0, 2};
        // Bottom and right mirror it.
        QTest::newRow("bottom, all at the edge: reversed") << Align::Bottom << QList<int>{0, 0, 0}
                                                           << QList<int>{2, 1, 0};
        QTest::newRow("right, all at the edge: reversed") << Align::Right << QList<int>{0, 0, 0}
                                                          << QList<int>{2, 1, 0};
        QTest::newRow("bottom, between") << Align::Bottom << QList<int>{0, 30, 5} << QList<int>{0, 2, 1};
    }

    void justAlignedGoesAheadOfThoseNotBeforeIt()
    {
        QFETCH(Align, side);
        QFETCH(QList<int>, places);
        QFETCH(QList<int>, expected);
        constexpr int size = 600;
        Fixture f(QSize(size, size));
        // Where a child of thickness t lies d pixels from the edge of the side, or, when t is
        // the parent's size, where it lies stretched along it.
        const auto at = [side](int d, int t, int along) {
            switch (side) {
            case Align::Top:
                return QRect(0, d, along, t);
            case Align::Bottom:
                return QRect(0, size - d - t, along, t);
            case Align::Left:
                return QRect(d, 0, t, along);
            case Align::Right:
                return QRect(size - d - t, 0, t, along);
            default:
                return QRect();
            }
        };
        for (int i = 0; i < places.size(); ++i)
            f.layout->SetAlign(f.Add(at(places[i], 10 + 5 * i, 30)), side);
        // Walk from the edge: each child starts where the one before it ended.
        int edge = 0;
        for (const int index : expected) {
            const int thickness = 10 + 5 * index;
            QCOMPARE(f.children[static_cast<std::size_t>(index)]->geometry(), at(edge, thickness, size));
            edge += thickness;
        }
    }

    void resizeKeepsOrderAndThickness()
    {
        Fixture f(QSize(200, 300));
        QWidget* client = f.Add(QRect(0, 0, 1, 1), Align::Client);
        for (int i = 0; i < 3; ++i)
            f.Add(QRect(0, 0, 10, 20 + i), Align::Top); // reversed: 2, 1, 0
        f.parent->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.parent.get()));
        f.parent->resize(150, 40);
        QCOMPARE(f.children[3]->geometry(), QRect(0, 0, 150, 22));
        QCOMPARE(f.children[2]->geometry(), QRect(0, 22, 150, 21));
        // Beyond the bottom: cut off, not squeezed.
        QCOMPARE(f.children[1]->geometry(), QRect(0, 43, 150, 20));
        QCOMPARE(client->geometry(), QRect(0, 63, 150, 0));
        f.parent->resize(400, 500);
        QCOMPARE(f.children[1]->geometry(), QRect(0, 43, 400, 20));
        QCOMPARE(client->geometry(), QRect(0, 63, 400, 437));
    }

    void switchingOrientationExchangesWidthAndHeight_data()
    {
        QTest::addColumn<Align>("from");
        QTest::addColumn<Align>("to");
        QTest::addColumn<QRect>("expected");
        // Starting as 97 x 440 on the left of 540 x 440 (the first alignment keeps the size).
        QTest::newRow("left to top") << Align::Left << Align::Top << QRect(0, 0, 540, 97);
        QTest::newRow("left to bottom") << Align::Left << Align::Bottom << QRect(0, 343, 540, 97);
        QTest::newRow("left to right") << Align::Left << Align::Right << QRect(443, 0, 97, 440);
        QTest::newRow("left to left") << Align::Left << Align::Left << QRect(0, 0, 97, 440);
        QTest::newRow("top to right") << Align::Top << Align::Right << QRect(443, 0, 97, 440);
        QTest::newRow("bottom to top") << Align::Bottom << Align::Top << QRect(0, 0, 540, 97);
    }

    void switchingOrientationExchangesWidthAndHeight()
    {
        QFETCH(Align, from);
        QFETCH(Align, to);
        QFETCH(QRect, expected);
        Fixture f(QSize(540, 440));
        const bool vertical = from == Align::Left || from == Align::Right;
        QWidget* panel = f.Add(vertical ? QRect(0, 0, 97, 440) : QRect(0, 0, 540, 97), from);
        f.layout->SetAlign(panel, to);
        QCOMPARE(panel->geometry(), expected);
    }

    void unalignedChildStaysAndGivesUpItsPlace()
    {
        Fixture f(QSize(100, 100));
        QWidget* a = f.Add(QRect(0, 0, 10, 10), Align::Top);
        QWidget* b = f.Add(QRect(0, 0, 10, 15), Align::Top); // ahead of a
        QCOMPARE(a->geometry().y(), 15);
        f.layout->SetAlign(b, Align::None);
        QCOMPARE(b->geometry(), QRect(0, 0, 100, 15));
        QCOMPARE(a->geometry(), QRect(0, 0, 100, 10));
    }

    void hiddenChildGivesUpItsPlaceUntilShown()
    {
        Fixture f(QSize(100, 100));
        QWidget* client = f.Add(QRect(0, 0, 1, 1), Align::Client);
        QWidget* side = f.Add(QRect(0, 0, 30, 1), Align::Left);
        QCOMPARE(client->geometry(), QRect(30, 0, 70, 100));
        side->hide();
        QCOMPARE(client->geometry(), QRect(0, 0, 100, 100));
        side->show();
        QCOMPARE(client->geometry(), QRect(30, 0, 70, 100));
    }

    void imposesNoMinimumSize()
    {
        Fixture f(QSize(540, 440));
        f.Add(QRect(0, 0, 97, 440), Align::Left);
        f.Add(QRect(0, 0, 1, 1), Align::Client);
        f.parent->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.parent.get()));
        QCOMPARE(f.layout->minimumSize(), QSize(0, 0));
        QCOMPARE(f.parent->minimumSize(), QSize(0, 0));
        f.parent->resize(20, 10);
        QCOMPARE(f.parent->size(), QSize(20, 10));
        QCOMPARE(f.children[0]->geometry(), QRect(0, 0, 97, 10));
    }

    void removedChildLeavesTheLayout()
    {
        Fixture f(QSize(100, 100));
        QWidget* client = f.Add(QRect(0, 0, 1, 1), Align::Client);
        QWidget* side = f.Add(QRect(0, 0, 30, 1), Align::Left);
        QCOMPARE(f.layout->count(), 2);
        side->deleteLater();
        QCoreApplication::sendPostedEvents(side, QEvent::DeferredDelete);
        QCOMPARE(f.layout->count(), 1);
        f.layout->SetAlign(client, Align::Client);
        QCOMPARE(client->geometry(), QRect(0, 0, 100, 100));
    }

    void aligningAStrangerThrows()
    {
        Fixture f(QSize(100, 100));
        QWidget stranger;
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, f.layout->SetAlign(&stranger, Align::Top));
        QCOMPARE(f.layout->AlignOf(&stranger), Align::None);
    }
};

QTEST_MAIN(AlignLayoutTest)
#include "tst_align_layout.moc"
