// The prompt every test answers with: a wrong answer here would make their checks of names
// and pre-filled texts pass or fail for the wrong reason.
#include "ScriptedPrompt.h"

#include <QTest>

#include <functional>

using zanto::test::ScriptedPrompt;

Q_DECLARE_METATYPE(std::function<void(ScriptedPrompt&)>)

class ScriptedPromptTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answersAsScripted_data()
    {
        using Setup = std::function<void(ScriptedPrompt&)>;
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QStringList>("prefilled"); // one per ask
        QTest::addColumn<QStringList>("answers");

        // Three asks outnumber the two names scripted below, so running out shows. A cancelled ask
        // returns its pre-filled text, so this list doubles as the expected answers.
        const QStringList asked{QStringLiteral("Anna"), QString(), QStringLiteral("Bert")};
        QTest::newRow("cancels by default") << Setup([](ScriptedPrompt&) {}) << asked << asked;
        QTest::newRow("one name every time")
            << Setup([](ScriptedPrompt& p) { p = ScriptedPrompt(QStringLiteral("Eve")); }) << asked
            << QStringList{QStringLiteral("Eve"), QStringLiteral("Eve"), QStringLiteral("Eve")};
        // Only the first and third asks tell this from cancelling, which would give "Anna" and
        // "Bert".
        QTest::newRow("a confirmed empty field")
            << Setup([](ScriptedPrompt& p) { p.Answer(QString()); }) << asked
            << QStringList{QString(), QString(), QString()};
        QTest::newRow("names in turn, then cancelled")
            << Setup([](ScriptedPrompt& p) { p = ScriptedPrompt(QStringList{QStringLiteral("k1"), QStringLiteral("k2")}); })
            << asked << QStringList{QStringLiteral("k1"), QStringLiteral("k2"), QStringLiteral("Bert")};
        QTest::newRow("names in turn after a fixed one")
            << Setup([](ScriptedPrompt& p) {
                   p.Answer(QStringLiteral("Eve"));
                   p.AnswerInTurn({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
               })
            << asked << QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
        QTest::newRow("cancelled after a fixed one")
            << Setup([](ScriptedPrompt& p) {
                   p.Answer(QStringLiteral("Eve"));
                   p.Cancel();
               })
            << asked << asked;
    }

    void answersAsScripted()
    {
        QFETCH(std::function<void(ScriptedPrompt&)>, setup);
        QFETCH(QStringList, prefilled);
        QFETCH(QStringList, answers);

        ScriptedPrompt prompt;
        // Passed by reference because some rows assign a whole new prompt.
        setup(prompt);
        QStringList given;
        for (const QString& text : prefilled)
            given.append(prompt.AskName(text));
        QCOMPARE(given, answers);
        QCOMPARE(prompt.Prefills(), prefilled);
        QCOMPARE(prompt.Asked(), static_cast<int>(prefilled.size()));
    }

    // The step runs while the prompt is open: after the ask is noted, before the answer.
    void runsItsStepWhileOpen()
    {
        QList<qsizetype> askedWhenRun;
        const ScriptedPrompt* seen = nullptr;
        ScriptedPrompt prompt(QStringLiteral("Eve"), [&] { askedWhenRun.append(seen->Prefills().size()); });
        // Must be set before the first ask, since the step dereferences it.
        seen = &prompt;
        QCOMPARE(prompt.AskName(QStringLiteral("Anna")), QStringLiteral("Eve"));
        QCOMPARE(prompt.AskName(QString()), QStringLiteral("Eve"));
        // Noting the ask after the step would give 0 and 1. The outer parentheses keep the macro
        // from splitting at the comma.
        QCOMPARE(askedWhenRun, (QList<qsizetype>{1, 2}));
    }
};

QTEST_GUILESS_MAIN(ScriptedPromptTest)
#include "tst_scripted_prompt.moc"
