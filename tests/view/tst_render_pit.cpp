/*
 * Checks a command-line program from outside, through its exit code, its error stream and the PNG
 * it writes. The program's path is read from the environment before the tests run, and both tests
 * start it through one helper and write into one temporary directory. One test compares chosen
 * pixels of a finished picture; the other feeds rows of wrong arguments and expects a short
 * complaint and no picture.
 */
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// Runs the developer tool as a developer would, from the path CTest hands over.
class TestRenderPit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void rendersThePositionToAPng();
    void badArgumentsFailWithOneLine_data();
    void badArgumentsFailWithOneLine();

private:
    struct Run {
        int ExitCode = -1;
        QByteArray Errors;
    };

    // Returns the default Run, with ExitCode -1 and no error text, when the program cannot start,
    // crashes or takes more than 30 seconds. That value fails both tests: one wants exactly 0, the
    // other a code above 0.
    Run Start(const QStringList& arguments) const;

    QString tool_;
    QTemporaryDir dir_;
};

void TestRenderPit::initTestCase()
{
    tool_ = qEnvironmentVariable("RENDER_PIT");
    QVERIFY2(QFileInfo(tool_).isExecutable(), "RENDER_PIT names no program");
    QVERIFY(dir_.isValid());
}

TestRenderPit::Run TestRenderPit::Start(const QStringList& arguments) const
{
    QProcess process;
    process.start(tool_, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), process.readAllStandardError()};
}

void TestRenderPit::rendersThePositionToAPng()
{
    const QString out = dir_.filePath("pit.png");
    // A cube on the floor of the middle column and the piece in layer 5 of the top-left cell.
    const Run run = Start({"--out", out, "--area", "443", "440", "--board", "5", "--deep", "10",
                           "--cube", "2", "2", "10", "--piece", "0", "0", "--piece-layer", "5"});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY(run.Errors.isEmpty());

    const QImage image(out);
    // A file that is missing or unreadable loads as a null image of size 0 x 0, so this comparison
    // stops the test before the pixel reads.
    QCOMPARE(image.size(), QSize(420, 420));
    QCOMPARE(image.pixel(0, 0), qRgb(0, 0, 0));         // the square's corner
    QCOMPARE(image.pixel(210, 5), qRgb(0, 255, 255));   // the top wall's top layer
    QCOMPARE(image.pixel(150, 157), qRgb(255, 255, 255)); // a floor cell
    QCOMPARE(image.pixel(210, 210), qRgb(255, 0, 255)); // the bottom layer of Deep 10
    QCOMPARE(image.pixel(105, 125), qRgb(255, 0, 0));   // the piece's outline
}

void TestRenderPit::badArgumentsFailWithOneLine_data()
{
    QTest::addColumn<bool>("withOut");
    QTest::addColumn<QStringList>("arguments");

    const QStringList good{"--area", "443", "440", "--board", "5", "--deep", "10"};
    QTest::newRow("unknown flag") << true << (good + QStringList{"--colour", "red"});
    // Columns count from 0, so a board of 5 accepts 0 to 4 and 5 is the first value outside.
    QTest::newRow("cube right of the board") << true << (good + QStringList{"--cube", "5", "0", "0"});
    QTest::newRow("cube above the board") << true << (good + QStringList{"--cube", "0", "-1", "0"});
    // Layers run from 0 to the depth inclusive: at depth 10 layer 10 is the floor and 11 is the
    // first one refused.
    QTest::newRow("cube below the bottom layer") << true << (good + QStringList{"--cube", "0", "0", "11"});
    QTest::newRow("cube above the top layer") << true << (good + QStringList{"--cube", "0", "0", "-1"});
    QTest::newRow("piece off the board") << true << (good + QStringList{"--piece", "2", "5"});
    QTest::newRow("piece layer below the bottom") << true << (good + QStringList{"--piece-layer", "11"});
    QTest::newRow("board too small")
        << true << QStringList{"--area", "443", "440", "--board", "2", "--deep", "10"};
    QTest::newRow("board too large")
        << true << QStringList{"--area", "443", "440", "--board", "20", "--deep", "10"};
    QTest::newRow("depth too small")
        << true << QStringList{"--area", "443", "440", "--board", "5", "--deep", "2"};
    QTest::newRow("depth too large")
        << true << QStringList{"--area", "443", "440", "--board", "5", "--deep", "21"};
    QTest::newRow("not a number") << true << QStringList{"--area", "443", "4x0", "--board", "5", "--deep", "10"};
    // The area comes last here so that the arguments run out at its second number; a flag
    // following it would be read as that number instead.
    QTest::newRow("values missing") << true << QStringList{"--board", "5", "--deep", "10", "--area", "443"};
    QTest::newRow("area missing") << true << QStringList{"--board", "5", "--deep", "10"};
    // A width of 24 is within the accepted range, so this row gets past the parser and is refused
    // once the cell size is known.
    QTest::newRow("area too small for a cell")
        << true << QStringList{"--area", "24", "440", "--board", "5", "--deep", "10"};
    QTest::newRow("output missing") << false << good;
}

void TestRenderPit::badArgumentsFailWithOneLine()
{
    QFETCH(bool, withOut);
    QFETCH(QStringList, arguments);

    const QString out = dir_.filePath("bad.png");
    const Run run = Start(withOut ? QStringList{"--out", out} + arguments : arguments);
    QVERIFY(run.ExitCode > 0);
    QVERIFY(run.Errors.startsWith("render_pit: "));
    QVERIFY(run.Errors.endsWith('\n'));
    // Together with the check for a final newline, this proves that the message is a single line.
    QCOMPARE(run.Errors.count('\n'), 1);
    // The rows share this path, so a picture left behind by one row would fail the later ones too.
    QVERIFY(!QFileInfo::exists(out));
}

QTEST_GUILESS_MAIN(TestRenderPit)
#include "tst_render_pit.moc"
