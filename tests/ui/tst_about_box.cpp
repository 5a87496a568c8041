/*
 * Exercises the about box on version information from the running program and from temporary
 * files, comparing labels, icon, geometry, fonts and keys. The box fills its labels when shown:
 * before show() they hold the design texts, afterwards what the file's block says. A test for a
 * file therefore writes it first, passes its path to the constructor, shows the box and reads the
 * labels back through Labels. Each test builds its own box; the application's window icon, set
 * once at the start, is shared by them all.
 */
#include "AutoAbout.h"
#include "UiTestKit.h"
#include "VersionInfoBlock.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

using zanto::TAboutBox;
using zanto::test::Block;
namespace vi = zanto::versioninfo;

namespace {

// Returns the full path, or an empty string if the file can't be opened. WriteOnly truncates, so a
// second call with the same name replaces the content. The QFile closes on return, which puts the
// bytes on disk before a box reads them.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const std::string& bytes)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // The length is passed explicitly because the bytes may contain zeros, at which a plain C
    // string would end.
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return file.fileName();
}

// The label has to exist under this object name, since the pointer is used unchecked; renaming a
// label in the box means changing the tests too.
QString Text(const TAboutBox& box, const char* label) { return box.findChild<QLabel*>(label)->text(); }

QPixmap Icon(const TAboutBox& box) { return box.findChild<QLabel*>("ProgramIcon")->pixmap(); }

// The defaulted comparison lets QCOMPARE check all four texts in one go.
struct Texts {
    QString product, version, copyright, comments;
    bool operator==(const Texts&) const = default;
};

Texts Labels(const TAboutBox& box)
{
    // The order must match the members of Texts, as the values are assigned by position.
    return {Text(box, "ProductName"), Text(box, "Version"), Text(box, "Copyright"), Text(box, "Comments")};
}

const Texts kDesign{QStringLiteral("Produktname"), QStringLiteral("Version"), QStringLiteral("Copyright"),
                    QStringLiteral("Kommentare")};

} // namespace

class AboutBoxTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other tests. The icon gets a known size, 32 x 32, which a
    // later test expects to find in the box.
    void initTestCase()
    {
        QPixmap icon(32, 32);
        icon.fill(Qt::red);
        QApplication::setWindowIcon(QIcon(icon));
    }

    void designAsTheFormDescribesIt()
    {
        // The box is deliberately not shown here, so the labels still hold their design texts.
        TAboutBox box;
        QCOMPARE(box.objectName(), QStringLiteral("AboutBox"));
        QCOMPARE(box.windowTitle(), QStringLiteral("Info"));
        QCOMPARE(box.minimumSize(), QSize(298, 213));
        QCOMPARE(box.maximumSize(), QSize(298, 213));
        QVERIFY(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        const std::pair<const char*, QRect> fixed[] = {
            {"Panel1", QRect(8, 8, 281, 161)},       {"ProgramIcon", QRect(16, 16, 33, 34)},
            {"ProductName", QRect(64, 12, 201, 20)}, {"Comments", QRect(8, 92, 261, 49)},
            {"OKButton", QRect(111, 180, 75, 25)},
        };
        for (const auto& [name, place] : fixed)
            QCOMPARE(box.findChild<QWidget*>(name)->geometry(), place);
        // Only the position is compared for these labels; their size follows from text and font.
        const std::pair<const char*, QPoint> sized[] = {
            {"Version", QPoint(172, 40)}, {"Copyright", QPoint(8, 72)},
            {"Label1", QPoint(112, 40)},  {"Label2", QPoint(8, 56)},
        };
        for (const auto& [name, place] : sized)
            QCOMPARE(box.findChild<QWidget*>(name)->pos(), place);
        QCOMPARE(Labels(box), kDesign);
        QCOMPARE(Text(box, "Label1"), QStringLiteral("Version:"));
        QVERIFY(box.findChild<QPushButton*>("OKButton")->isDefault());
    }

    void fontsAndColors()
    {
        TAboutBox box;
        const auto font = [&box](const char* name) { return box.findChild<QWidget*>(name)->font(); };
        QCOMPARE(box.font().pixelSize(), 11);
        QCOMPARE(font("ProductName").pixelSize(), 16);
        QVERIFY(font("ProductName").bold());
        for (const char* name : {"Version", "Copyright", "Label1"}) {
            QCOMPARE(font(name).pixelSize(), 13);
            QVERIFY(!font(name).bold());
        }
        QCOMPARE(font("Comments").pixelSize(), 11);
        QCOMPARE(font("Label2").pixelSize(), 16);
        QVERIFY(font("Label2").bold());
        const auto* line = box.findChild<QLabel*>("Label2");
        QCOMPARE(line->palette().color(QPalette::Window), QColor(0x80, 0xFF, 0x00));
        QCOMPARE(line->palette().color(QPalette::WindowText), QColor(0x00, 0x80, 0x80));
        QVERIFY(line->autoFillBackground());
        QCOMPARE(line->width(), 199);
        // The width is fixed at 199, so the height has to be enough for the text at that width.
        QVERIFY(line->height() >= line->heightForWidth(199));
    }

    void labelsFromTheProgramsOwnInformation()
    {
        TAboutBox box;
        box.show();
        const Texts shown = Labels(box);
        QCOMPARE(shown.product, QStringLiteral("3d-Zanto"));
        QCOMPARE(shown.version, QStringLiteral(ZANTO_PROJECT_VERSION));
        QVERIFY(shown.copyright.contains(QChar(0xA9))); // read as Windows-1252, not as bytes
        QVERIFY(!shown.comments.isEmpty() && shown.comments != kDesign.comments);
        QCOMPARE(Icon(box).size(), QSize(32, 32));
        // The labels that size themselves fit the new text.
        const auto* version = box.findChild<QLabel*>("Version");
        QCOMPARE(version->size(), version->sizeHint());
    }

    void labelsFromAFilesInformation()
    {
        QTemporaryDir dir;
        // Filler before and after the block makes the reader find it in the middle of a file. The
        // quotes and the euro sign don't exist in Latin-1 (Windows-1252 has them at 0x84, 0x93 and
        // 0x80), so a Latin-1 reading would fail the comparison.
        const QString path = WriteFile(dir, QStringLiteral("program"),
                                       "ELF..." + Block({{"ProductName", u8"Probe"},
                                                         {"FileVersion", u8"0.9.1"},
                                                         {"LegalCopyright", u8"© 2026 Müller"},
                                                         {"Comments", u8"„Würfel“ für 5 €"}}) + "...");
        TAboutBox box(nullptr, path);
        box.show();
        QCOMPARE(Labels(box), (Texts{QStringLiteral("Probe"), QStringLiteral("0.9.1"), QStringLiteral("© 2026 Müller"),
                                     QStringLiteral("„Würfel“ für 5 €")}));
    }

    void valueTheTableLacksShowsNothing()
    {
        QTemporaryDir dir;
        const QString path = WriteFile(dir, QStringLiteral("program"),
                                       Block({{"ProductName", u8"Probe"}, {"FileVersion", u8"1"}}));
        TAboutBox box(nullptr, path);
        box.show();
        // Once a block is found, a missing value empties its label instead of leaving the design
        // text, and the icon is still shown.
        QCOMPARE(Labels(box), (Texts{QStringLiteral("Probe"), QStringLiteral("1"), QString(), QString()}));
        QVERIFY(!Icon(box).isNull());
    }

    void fileWithoutInformationKeepsTheDesignAndShowsNoIcon()
    {
        QTemporaryDir dir;
        const QString path = WriteFile(dir, QStringLiteral("program"), std::string(5000, 'x'));
        TAboutBox box(nullptr, path);
        box.show();
        QCOMPARE(Labels(box), kDesign);
        QVERIFY(Icon(box).isNull());
    }

    void everyShowingReadsAfresh()
    {
        QTemporaryDir dir;
        const std::string first = Block({{"ProductName", u8"Erste"}, {"Comments", u8"eins"}});
        const QString path = WriteFile(dir, QStringLiteral("program"), first);
        TAboutBox box(nullptr, path);
        box.show();
        const Texts once = Labels(box);
        box.hide();
        box.show();
        QCOMPARE(Labels(box), once); // nothing accumulates
        box.hide();
        // Same path, new content: the box must read the file again at the next show() rather than
        // keep what it read before. The new block has no Comments, so "eins" must vanish as well.
        WriteFile(dir, QStringLiteral("program"), Block({{"ProductName", u8"Zweite"}}));
        box.show();
        QCOMPARE(Text(box, "ProductName"), QStringLiteral("Zweite"));
        QCOMPARE(Text(box, "Comments"), QString());
    }

    void heldButtonOnTheIconShowsTheHiddenLine_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("left") << Qt::LeftButton;
        QTest::newRow("right") << Qt::RightButton;
        QTest::newRow("middle") << Qt::MiddleButton;
    }

    void heldButtonOnTheIconShowsTheHiddenLine()
    {
        QFETCH(Qt::MouseButton, button);
        TAboutBox box;
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        auto* icon = box.findChild<QLabel*>("ProgramIcon");
        auto* line = box.findChild<QLabel*>("Label2");
        QVERIFY(!line->isVisible());
        // (16, 17) is the middle of the 33 x 34 icon.
        QTest::mousePress(icon, button, {}, QPoint(16, 17));
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), QStringLiteral("The Quick Brown Fox jumps over the lazy dog !"));
        // Over the labels: what lies under its middle is the line itself.
        QCOMPARE(line->parentWidget()->childAt(line->geometry().center()), line);
        QTest::mouseRelease(icon, button, {}, QPoint(16, 17));
        QVERIFY(!line->isVisible());
    }

    void escapeDoesNotCloseEnterDoes()
    {
        TAboutBox box;
        bool stillOpenAfterEscape = false;
        // exec() blocks, so the keys are queued beforehand and sent once its event loop runs.
        // Return must come last: it ends exec(), and without it the test would hang.
        QTimer::singleShot(0, &box, [&box, &stillOpenAfterEscape] {
            QTest::keyClick(&box, Qt::Key_Escape);
            stillOpenAfterEscape = box.isVisible();
            QTest::keyClick(&box, Qt::Key_Return);
        });
        QCOMPARE(box.exec(), int(QDialog::Accepted));
        // Checked after exec() because the lambda only records the state between the two keys.
        QVERIFY(stillOpenAfterEscape);
    }

    void okButtonAccepts()
    {
        TAboutBox box;
        QTimer::singleShot(0, &box, [&box] { box.findChild<QPushButton*>("OKButton")->click(); });
        QCOMPARE(box.exec(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(AboutBoxTest)
#include "tst_about_box.moc"
