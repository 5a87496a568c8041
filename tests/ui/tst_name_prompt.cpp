/*
 * Opens the real modal name prompt, drives it with synthetic keys and clicks from inside its own
 * event loop, and checks the name it hands back. Most tests go through Ask, which blocks until the
 * dialog is closed, so the steps have to be passed in as a callback that ends by answering the
 * prompt. The clock is passed in too, which lets the test of stray Enter keys place each key at an
 * exact millisecond. The remaining tests check which characters a name may hold, its length limit
 * and the look of the dialog.
 */
#include "NamePromptDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <utility>

using zanto::NamePromptDialog;

class NamePromptTest : public QObject {
    Q_OBJECT

private:
    // Runs AskName and drives the dialog once it is up.
    static QString Ask(const QString& prefilled, const std::function<void(NamePromptDialog&)>& drive,
                       NamePromptDialog::SteadyNow now = [] { return std::chrono::steady_clock::now(); })
    {
        // The dialog reads the time through this function. Tests that do not depend on the waiting
        // time leave the default, the real steady clock.
        NamePromptDialog dialog(nullptr, std::move(now));
        // AskName does not return while the prompt is up, so the steps are queued beforehand and
        // run once its event loop turns. Capturing by reference works because dialog and drive
        // outlive that call.
        QTimer::singleShot(0, &dialog, [&] {
            QVERIFY(QApplication::activeModalWidget() == &dialog);
            drive(dialog);
        });
        return dialog.AskName(prefilled);
    }

private Q_SLOTS:
    // The accepted and refused characters match Windows-1252, one byte for each character, less
    // the line breaks and NUL.
    void holdsOnlyWhatTheSettingsFileCanHold_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        QTest::newRow("plain") << QStringLiteral("Erika Muster") << true;
        QTest::newRow("umlauts and sharp s") << QStringLiteral("Jürgen Größe Ö") << true;
        QTest::newRow("equals sign and blanks") << QStringLiteral(" a=b ") << true;
        // These lie above U+00FF in Unicode but have a byte of their own between 0x80 and 0x9F in
        // Windows-1252.
        QTest::newRow("euro and ligature of the 0x80 row") << QStringLiteral("€ Œ š Ÿ —") << true;
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("line feed") << QStringLiteral("a\nb") << false;
        QTest::newRow("carriage return") << QStringLiteral("a\rb") << false;
        QTest::newRow("NUL") << QString(QChar(u'\0')) << false;
        // The ř is what fails here, as á is plain Latin-1. Œ and š come from the same Unicode
        // block and pass, so a check by block would be wrong.
        QTest::newRow("Latin Extended-A") << QStringLiteral("Dvořák") << false;
        // In Windows-1252 the byte 0x85 is the ellipsis, so the control character U+0085 has no
        // byte there.
        QTest::newRow("C1 control") << QString(QChar(0x85)) << false;
        // One emoji is two QChars, a surrogate pair, and neither half fits.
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
        // Only Acceptable counts as a yes, so this does not tell Invalid from Intermediate. That
        // refused text really stays out of the field is tested with typed keys below.
        QCOMPARE(validator.validate(text, pos) == QValidator::Acceptable, fits);
    }

    // Of everything entered, A, b, ö and € remain: ř is refused on its own, and the inserted text
    // as a whole.
    void typedCharactersTheFileCannotHoldAreRefused()
    {
        const QString name = Ask(QString(), [](NamePromptDialog& dialog) {
            QLineEdit* edit = dialog.Edit();
            QTest::keyClicks(edit, QStringLiteral("Ab"));
            // Non-ASCII text goes one character at a time.
            for (QChar c : QStringLiteral("ö\u0159\u20ac")) {
                // The line edit takes the character from the event's text, so the key code may
                // stay unknown.
                QTest::sendKeyEvent(QTest::Press, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
                QTest::sendKeyEvent(QTest::Release, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
            }
            // The insertion is a single edit: the line feed in it makes x and y vanish as well.
            edit->insert(QStringLiteral("x\ny"));
            // Return counts here without any wait, because text has been typed since the prompt
            // came up.
            QTest::keyClick(edit, Qt::Key_Return);
        });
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

    // Every way out is tried after "Neu" has replaced "Alt". A refusal must therefore bring back
    // the text passed to AskName, neither the field's present content nor an empty name.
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

    // Each case is a list of steps from the moment the prompt is up: "wait N" runs the clock on
    // N ms, "enter" presses and lets go Return, "keypad enter" the keypad's Enter, "repeat" is
    // an auto-repeated press and release of Return, "release" a Return let go whose press came
    // before the prompt, "type" types text, "tab" moves the focus on, "ok" clicks OK, "escape"
    // presses Escape; keys go to whatever has the focus. A prompt still open afterwards is
    // closed with Abbrechen.
    void strayKeysNeverAnswer_data()
    {
        QTest::addColumn<QStringList>("steps");
        // The name alone could not show what happened: accepting the untouched field and rejecting
        // it both give "Alt".
        QTest::addColumn<QString>("answer"); // "none" while still open, "accepted" or "rejected"
        QTest::addColumn<QString>("name");
        const QString none = QStringLiteral("none");
        const QString accepted = QStringLiteral("accepted");
        const QString rejected = QStringLiteral("rejected");
        const QString kept = QStringLiteral("Alt");
        QTest::newRow("Enter queued up to the show") << QStringList{"enter"} << none << kept;
        QTest::newRow("keypad Enter queued up to the show") << QStringList{"keypad enter"} << none << kept;
        QTest::newRow("Enter pressed again soon after") << QStringList{"wait 250", "enter"} << none << kept;
        // Together with the row for 400 ms this fixes the limit: 399 is too early, 400 is enough.
        QTest::newRow("Enter just before the settle time") << QStringList{"wait 399", "enter"} << none << kept;
        // Even 600 ms after the show, a repeat does not count, since the key went down before the
        // prompt was up.
        QTest::newRow("Enter held from before, repeating") << QStringList{"repeat", "wait 600", "repeat"} << none << kept;
        QTest::newRow("release of an Enter pressed before") << QStringList{"release"} << none << kept;
        // The clock stands at 0, then 100, then 400 for the three Enters. The last one is accepted
        // although only 300 ms have passed since the one before it, so a stray key does not start
        // the wait anew.
        QTest::newRow("several stray Enters, then one after the settle time")
            << QStringList{"enter", "repeat", "release", "wait 100", "enter", "wait 300", "enter"} << accepted << kept;
        QTest::newRow("Enter after the settle time") << QStringList{"wait 400", "enter"} << accepted << kept;
        QTest::newRow("keypad Enter after the settle time") << QStringList{"wait 400", "keypad enter"} << accepted << kept;
        // A focused button takes Enter itself.
        QTest::newRow("Enter on the focused OK, too soon") << QStringList{"tab", "enter"} << none << kept;
        QTest::newRow("Enter on the focused OK, in time") << QStringList{"tab", "wait 400", "enter"} << accepted << kept;
        // The wait concerns Enter only; a mouse click answers at any time.
        QTest::newRow("OK clicked at once") << QStringList{"ok"} << accepted << kept;
        // Typing shows that the user has seen the prompt, so Enter counts from then on without the
        // wait.
        QTest::newRow("typed, then Enter at once") << QStringList{"type", "enter"} << accepted << QStringLiteral("Neu");
        QTest::newRow("Escape at once") << QStringList{"escape"} << rejected << kept;
    }

    void strayKeysNeverAnswer()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, answer);
        QFETCH(QString, name);
        // This clock stands still until a "wait" step moves it, so 399 ms are exactly 399 however
        // slowly the test runs. The dialog gets it by reference and sees each change.
        auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        QString answered;
        const QString asked = Ask(
            QStringLiteral("Alt"),
            [&](NamePromptDialog& dialog) {
                QLineEdit* edit = dialog.Edit();
                // QTest::keyClick sends a fresh press and release. A repeat or a lone release
                // needs an event built by hand, with the auto-repeat flag set as wanted.
                const auto send = [&dialog](QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers, bool repeat) {
                    QKeyEvent event(type, key, modifiers, QString(), repeat);
                    QApplication::sendEvent(dialog.focusWidget(), &event);
                };
                for (const QString& step : steps) {
                    // An answered prompt is hidden, and the steps left over must not be sent to
                    // it.
                    if (!dialog.isVisible())
                        break;
                    QWidget* focused = dialog.focusWidget();
                    if (step.startsWith(QLatin1String("wait "))) {
                        // Cuts off the five characters of "wait ", so "wait 250" adds 250 ms.
                        now += std::chrono::milliseconds(step.mid(5).toInt());
                    } else if (step == QLatin1String("enter")) {
                        QTest::keyClick(focused, Qt::Key_Return);
                    } else if (step == QLatin1String("keypad enter")) {
                        QTest::keyClick(focused, Qt::Key_Enter, Qt::KeypadModifier);
                    } else if (step == QLatin1String("repeat")) {
                        // A held key arrives as pairs of release and press, both flagged as
                        // repeats.
                        send(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, true);
                        send(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, true);
                    } else if (step == QLatin1String("release")) {
                        send(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, false);
                    } else if (step == QLatin1String("type")) {
                        // The pre-filled text is still selected, so "Neu" replaces "Alt" instead
                        // of following it.
                        QTest::keyClicks(focused, QStringLiteral("Neu"));
                    } else if (step == QLatin1String("tab")) {
                        QTest::keyClick(focused, Qt::Key_Tab);
                        // Without this check a Tab that moved nothing would turn the rows about
                        // the focused OK into repeats of those about the field.
                        QVERIFY(dialog.focusWidget() != focused);
                    } else if (step == QLatin1String("ok")) {
                        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
                    } else if (step == QLatin1String("escape")) {
                        QTest::keyClick(focused, Qt::Key_Escape);
                    } else {
                        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
                    }
                }
                // The state has to be noted before Abbrechen is clicked, since that hides the
                // dialog and would make an open prompt look rejected. The click is needed all the
                // same, or AskName would not return.
                if (dialog.isVisible()) {
                    answered = QStringLiteral("none");
                    QCOMPARE(edit->text(), QStringLiteral("Alt")); // nothing typed by the stray keys either
                    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
                } else {
                    answered = dialog.result() == QDialog::Accepted ? QStringLiteral("accepted") : QStringLiteral("rejected");
                }
            },
            [&now] { return now; });
        QCOMPARE(answered, answer);
        QCOMPARE(asked, name);
    }

    void confirmingAnEmptyFieldGivesAnEmptyName()
    {
        const QString name = Ask(QStringLiteral("Alt"), [](NamePromptDialog& dialog) {
            // The whole text is selected at the start, so one Delete empties the field. That is an
            // edit, so Return counts at once, and the empty name is returned rather than "Alt".
            QTest::keyClick(dialog.Edit(), Qt::Key_Delete);
            QTest::keyClick(dialog.Edit(), Qt::Key_Return);
        });
        QCOMPARE(name, QString());
    }

    // Of 300 typed letters the first 255 stay and the rest are dropped; the name as such is not
    // refused.
    void holdsAtMost255Characters()
    {
        const QString name = Ask(QString(), [](NamePromptDialog& dialog) {
            QTest::keyClicks(dialog.Edit(), QString(300, QLatin1Char('x')));
            QTest::keyClick(dialog.Edit(), Qt::Key_Return);
        });
        QCOMPARE(name.size(), 255);
    }

    // The dialog is only built, never shown, so title, default button and modality must be set by
    // its constructor and not first by AskName.
    void looksAsThePromptShould()
    {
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
