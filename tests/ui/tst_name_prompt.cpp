/*
 * Checks a name prompt dialog: which characters it lets in, what each way of closing it returns,
 * and how it looks when built. Most tests go through Ask, which opens the dialog with a pre-filled
 * text, acts on it from inside its modal loop and returns AskName's answer for comparison. Slots
 * ending in _data supply the rows for the slot of the same name.
 */
#include "NamePromptDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using zanto::NamePromptDialog;

class NamePromptTest : public QObject {
    Q_OBJECT

private:
    // Runs AskName and drives the dialog once it is up.
    static QString Ask(const QString& prefilled, const std::function<void(NamePromptDialog&)>& drive)
    {
        NamePromptDialog dialog;
        // Queued before AskName because that call blocks until the dialog is closed; the zero
        // timer fires once the modal loop runs. So drive has to end by closing the dialog, or Ask
        // does not return. Capturing by reference works because Ask's frame outlives the loop.
        QTimer::singleShot(0, &dialog, [&] {
            QVERIFY(QApplication::activeModalWidget() == &dialog);
            drive(dialog);
        });
        return dialog.AskName(prefilled);
    }

private Q_SLOTS:
    void holdsOnlyWhatTheSettingsFileCanHold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        QTest::newRow("plain") << QStringLiteral("Erika Muster") << true;
        QTest::newRow("umlauts and sharp s") << QStringLiteral("Jürgen Größe Ö") << true;
        QTest::newRow("equals sign and blanks") << QStringLiteral(" a=b ") << true;
        // These characters lie above U+00FF in Unicode and still fit, so the limit is not a plain
        // code point bound: š (U+0161) passes while ř (U+0159) in "Dvořák" below does not.
        QTest::newRow("euro and ligature of the 0x80 row") << QStringLiteral("€ Œ š Ÿ —") << true;
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("line feed") << QStringLiteral("a\nb") << false;
        QTest::newRow("carriage return") << QStringLiteral("a\rb") << false;
        // A string of length one, unlike the empty row above, which fits.
        QTest::newRow("NUL") << QString(QChar(u'\0')) << false;
        QTest::newRow("Latin Extended-A") << QStringLiteral("Dvořák") << false;
        // Below U+0100 and still refused, the counterpart of the euro row.
        QTest::newRow("C1 control") << QString(QChar(0x85)) << false;
        QTest::newRow("emoji") << QStringLiteral("\U0001F600") << false;
        QTest::newRow("Cyrillic") << QStringLiteral("Иван") << false;
    }

    void holdsOnlyWhatTheSettingsFileCanHold()
    {
        QFETCH(QString, text);
        QFETCH(bool, fits);
        QCOMPARE(zanto::FitsSettingsValue(text), fits);
        zanto::SettingsValueValidator validator;
        int pos = 0;
        // Only Acceptable counts as fitting; Intermediate and Invalid are not told apart. validate
        // takes both arguments by non-const reference, hence the local pos.
        QCOMPARE(validator.validate(text, pos) == QValidator::Acceptable, fits);
    }

    void typedCharactersTheFileCannotHoldAreRefused()
    {
        const QString name = Ask(QString(), [](NamePromptDialog& dialog) {
            QLineEdit* edit = dialog.Edit();
            QTest::keyClicks(edit, QStringLiteral("Ab"));
            // Non-ASCII text goes one character at a time.
            for (QChar c : QStringLiteral("ö\u0159\u20ac")) {
                // The key code does not matter here, since the line edit inserts the text the
                // event carries.
                QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
            edit->insert(QStringLiteral("x\ny"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        // Trace: "Ab" and ö go in, ř is dropped, € goes in. The inserted "x\ny" is refused whole
        // because of its line feed, so neither x nor y appears.
        QCOMPARE(name, QStringLiteral("Abö€"));
    }

    void answersFollowTheButtons_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Enter takes the typed text") << QStringLiteral("enter") << QStringLiteral("Neu");
        QTest::newRow("OK takes the typed text") << QStringLiteral("ok") << QStringLiteral("Neu");
        QTest::newRow("Escape keeps the pre-filled text") << QStringLiteral("escape") << QStringLiteral("Alt");
        QTest::newRow("Abbrechen keeps it") << QStringLiteral("cancel") << QStringLiteral("Alt");
        QTest::newRow("the close box keeps it") << QStringLiteral("close") << QStringLiteral("Alt");
    }

    // The prompt opens with "Alt" and "Neu" is typed over it in every row, so an answer of "Alt"
    // shows that the typed text was discarded.
    void answersFollowTheButtons()
    {
        QFETCH(QString, how);
        QFETCH(QString, expected);
        const QString name = Ask(QStringLiteral("Alt"), [&](NamePromptDialog& dialog) {
            QLineEdit* edit = dialog.Edit();
            // Pre-filled and wholly selected, so typing replaces it.
            QCOMPARE(edit->text(), QStringLiteral("Alt"));
            QCOMPARE(edit->selectedText(), QStringLiteral("Alt"));
            QCOMPARE(dialog.focusWidget(), edit);
            QTest::keyClicks(edit, QStringLiteral("Neu"));
            // The final else takes any other string, so a new row needs its own branch unless it
            // means the close box.
            if (how == QLatin1String("enter"))
                QTest::keyClick(edit, Qt::Key_Return);
            else if (how == QLatin1String("ok"))
                QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
            else if (how == QLatin1String("escape"))
                QTest::keyClick(edit, Qt::Key_Escape);
            else if (how == QLatin1String("cancel"))
                QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
            else
                dialog.close();
        });
        QCOMPARE(name, expected);
    }

    void confirmingAnEmptyFieldGivesAnEmptyName()
    {
        const QString name = Ask(QStringLiteral("Alt"), [](NamePromptDialog& dialog) {
            // One Delete empties the field because the pre-filled text starts out selected.
            // Confirming then must not fall back to "Alt".
            QTest::keyClick(dialog.Edit(), Qt::Key_Delete);
            QTest::keyClick(dialog.Edit(), Qt::Key_Return);
        });
        QCOMPARE(name, QString());
    }

    void holdsAtMost255Characters()
    {
        const QString name = Ask(QString(), [](NamePromptDialog& dialog) {
            // Of 300 key strokes the last 45 are dropped, and Enter still confirms the full field.
            QTest::keyClicks(dialog.Edit(), QString(300, QLatin1Char('x')));
            QTest::keyClick(dialog.Edit(), Qt::Key_Return);
        });
        QCOMPARE(name.size(), 255);
    }

    void looksAsThePromptShould()
    {
        // Neither shown nor run through AskName, so these properties must already hold after
        // construction.
        NamePromptDialog dialog;
        QCOMPARE(dialog.OkButton()->text(), QStringLiteral("OK"));
        QCOMPARE(dialog.CancelButton()->text(), QStringLiteral("Abbrechen"));
        QVERIFY(dialog.OkButton()->isDefault());
        QVERIFY(dialog.windowTitle().trimmed().isEmpty());
        QVERIFY(dialog.isModal());
    }
};

QTEST_MAIN(NamePromptTest)
#include "tst_name_prompt.moc"
