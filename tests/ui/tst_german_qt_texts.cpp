/*
 * Runs the program's dialogs and main form under an English locale and checks that the texts
 * supplied by Qt are German while the program's own captions do not change. The environment is set
 * before the application object exists; then the menu captions are recorded once, and only after
 * that are the German texts loaded. The tests that follow rely on this order, the last one
 * comparing a new form's menus with the recorded list.
 */
#include "NamePromptDialog.h"
#include "ZantoApplication.h"
#include "Zantofrm3.h"

#include <QAccessible>
#include <QAction>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using zanto::ZantoApplication;

namespace {

// Cuts each text at its first tab, where a menu item may carry its shortcut: "&Kopieren\tStrg+C"
// gives "&Kopieren". Mnemonic ampersands stay, so expected texts must include them.
QStringList ActionTexts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (const QAction* action : actions)
        if (!action->isSeparator())
            texts << action->text().section(u'\t', 0, 0);
    return texts;
}

QStringList MenuTexts(const QWidget& window)
{
    QStringList texts;
    for (const QMenu* menu : window.findChildren<QMenu*>())
        texts << menu->title() << ActionTexts(menu->actions());
    // Sorted, so that comparing two forms does not depend on the order in which their menus are
    // found.
    texts.sort();
    return texts;
}

} // namespace

// The program runs under an English locale here (see main): Qt's texts must be German anyway.
class GermanQtTextsTest : public QObject {
    Q_OBJECT

    QStringList menuBefore_;

private Q_SLOTS:
    void initTestCase()
    {
        // Declared before the form, so the directory is removed only after the form is destroyed.
        QTemporaryDir dir;
        zanto::TForm2 form(dir.filePath(QStringLiteral("zanto3d.ini")));
        menuBefore_ = MenuTexts(form);
        QVERIFY(!menuBefore_.isEmpty());
        // The unchecked cast holds because main builds a ZantoApplication. If loading fails here,
        // Qt Test runs none of the tests.
        QVERIFY(static_cast<ZantoApplication*>(qApp)->LoadGermanQtTexts());
    }

    void nameFieldContextMenuIsGerman()
    {
        zanto::NamePromptDialog dialog;
        dialog.Edit()->setText(QStringLiteral("Anna"));
        // The caller owns this menu; declared after the dialog, it is deleted first.
        const std::unique_ptr<QMenu> menu(dialog.Edit()->createStandardContextMenu());
        const QStringList texts = ActionTexts(menu->actions());
        const QString shown = texts.join(QStringLiteral(" | "));
        for (const char* english : {"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"})
            QVERIFY2(!texts.contains(QLatin1String(english)), qPrintable(shown));
        for (const QString& german : {QStringLiteral("&Rückgängig"), QStringLiteral("&Ausschneiden"),
                                      QStringLiteral("&Kopieren"), QStringLiteral("Alles auswählen")})
            QVERIFY2(texts.contains(german), qPrintable(shown));
    }

    void standardButtonsAreGerman()
    {
        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Close);
        // The ampersand is dropped, so a mnemonic's presence or position does not matter.
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Abbrechen"));
        QCOMPARE(box.button(QDialogButtonBox::Close)->text().remove(u'&'), QStringLiteral("Schließen"));
    }

    // A menu item's name carries its shortcut as the menu shows it, in German words.
    void shortcutsInMenuNamesAreGerman()
    {
        QTemporaryDir dir;
        zanto::TForm2 form(dir.filePath(QStringLiteral("zanto3d.ini")));
        auto* quit = form.findChild<QAction*>(QStringLiteral("Beenden1"));
        QVERIFY(quit != nullptr);
        // NativeText uses the translated key names; PortableText would give "Ctrl+Q" in any
        // language.
        QCOMPARE(quit->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Strg+Q"));
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(form.findChild<QMenu*>(QStringLiteral("Spiel1")));
        QVERIFY(menu != nullptr);
        QStringList names;
        for (int i = 0; i < menu->childCount(); ++i)
            names << menu->child(i)->text(QAccessible::Name);
        QVERIFY2(names.contains(QStringLiteral("Beenden\tStrg+Q")), qPrintable(names.join(QStringLiteral(" | "))));
    }

    void theProgramsOwnCaptionsStayAsTheyAre()
    {
        zanto::NamePromptDialog dialog;
        QCOMPARE(dialog.OkButton()->text(), QStringLiteral("OK"));
        QCOMPARE(dialog.CancelButton()->text(), QStringLiteral("Abbrechen"));
        QTemporaryDir dir;
        zanto::TForm2 form(dir.filePath(QStringLiteral("zanto3d.ini")));
        QCOMPARE(MenuTexts(form), menuBefore_);
        QVERIFY(menuBefore_.contains(QStringLiteral("&Liste der Besten")));
    }
};

int main(int argc, char** argv)
{
    // An English desktop: the translation must not depend on the locale.
    qputenv("LC_ALL", "C");
    qputenv("LANG", "en_US.UTF-8");
    qputenv("LANGUAGE", "en");
    ZantoApplication application(argc, argv);
    GermanQtTextsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_german_qt_texts.moc"
