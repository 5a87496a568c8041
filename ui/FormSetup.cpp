#include "FormSetup.h"

#include "ui_Zantofrm3.h"

#include "AlignLayout.h"
#include "FormFonts.h"
#include "ReaderParts.h"
#include "SpeedButtonPictures.h"
#include "WindowHost.h"

#include <QKeySequence>
#include <QMenu>
#include <QToolButton>

#include <array>
#include <utility>

namespace zanto {

int32_t TagOf(const QObject* sender)
{
    return sender != nullptr ? sender->property("tag").toInt() : 0;
}

void TickSettingsMenus(Ui::TForm2& form, int32_t fieldCount, int32_t deep, int32_t speed)
{
    const std::array<std::pair<QMenu*, int32_t>, 3> menus{
        {{form.Felder1, fieldCount}, {form.Tiefe1, deep}, {form.Geschwindigkeit1, speed}}};
    for (const auto& [menu, value] : menus)
        for (QAction* item : menu->actions())
            SetTick(item, TagOf(item) == value);
}

FormLayout LayOutForm(Ui::TForm2& form)
{
    FormLayout layout;
    ControlPanelParts& panel = layout.Panel;
    panel.Panel1 = form.Panel1;
    panel.ClientLayout = new AlignLayout(form.ClientArea);
    panel.ClientLayout->AddWidget(form.Panel1, Align::Left);
    panel.ClientLayout->AddWidget(form.Panel2, Align::Client);
    panel.PanelLayout = new AlignLayout(form.Panel1);
    panel.Groups = {form.Panel7, form.Panel8, form.Panel4, form.Panel5, form.Panel3};
    for (QWidget* group : panel.Groups)
        panel.PanelLayout->AddWidget(group, Align::None);
    layout.PlayArea = new AlignLayout(form.Panel2);
    layout.PlayArea->AddWidget(form.PaintBox1, Align::Client);
    layout.PlayArea->AddWidget(form.ScorePanel, Align::None);
    return layout;
}

void FinishForm(Ui::TForm2& form, QWidget& window)
{
    for (QAction* item : window.findChildren<QAction*>())
        SetTick(item, item->isChecked());
    // Orca speaks a menu item's shortcut from the third field of its key binding, and Qt gives
    // the shortcut alone, as the first: the item's name carries it instead. Put after a tab,
    // it is what a menu shows in the shortcut's place, so the menus look as they did.
    for (const QMenu* menu : window.findChildren<QMenu*>())
        for (QAction* item : menu->actions())
            if (!item->shortcut().isEmpty() && !item->text().contains(u'\t'))
                item->setText(item->text() + u'\t' + item->shortcut().toString(QKeySequence::NativeText));
    ApplyFormFonts(&window);
    // Labels size themselves to their text; the value labels do so whenever they are written.
    for (QLabel* caption : {form.Label1, form.Label2, form.Label3})
        caption->adjustSize();
    for (QToolButton* button : {form.SpeedButton1, form.SpeedButton2, form.SpeedButton3, form.SpeedButton4,
                                form.SpeedButton5, form.SpeedButton6, form.SpeedButton7}) {
        button->setIcon(SpeedButtonIcon(TagOf(button)));
        // The buttons show only pictures; screen readers and tooltips need words.
        const SpeedButtonWords words = SpeedButtonText(TagOf(button));
        button->setAccessibleName(words.Name);
        button->setToolTip(words.ToolTip);
    }
    // The pit holds the keyboard for the window, so that a screen reader is on it during play
    // and reads its name and description (kept up to date by the window's host).
    form.PaintBox1->setFocusPolicy(Qt::StrongFocus);
    window.setFocusProxy(form.PaintBox1);
    form.PaintBox1->setToolTip(QStringLiteral("Grube: Klick schiebt den Klotz, Doppelklick lässt ihn fallen, "
                                              "rechte und mittlere Maustaste drehen ihn"));
    // Qt shows a screen reader each panel as a nameless frame, the parts in the order they were
    // made and each caption apart from its value; a value out of view (LbSpeed always is) is
    // not read at all.
    ReadInScreenOrder(&window);
    ReadInScreenOrder(form.ClientArea);
    const std::array<std::pair<QFrame*, QString>, 6> groups{{
        {form.Panel1, QStringLiteral("Steuerung")},
        {form.Panel3, QStringLiteral("Bewegen")},
        {form.Panel5, QStringLiteral("Drehen und Fallen lassen")},
        {form.Panel2, QStringLiteral("Spielfläche")},
        {form.ScorePanel, QStringLiteral("Bestenliste")},
        {form.Panel6, QStringLiteral("Befehle zur Liste")},
    }};
    for (const auto& [panel, name] : groups)
        ExposeAsGroup(panel, name);
    // One item each, "Punkte 0": Orca reads a label's name in flat review and its relations
    // only when speaking it, so a caption tied to its value by a relation is read twice, or
    // its value alone.
    ExposeAsCaption(form.Panel4, form.Label1, form.LbScore);
    ExposeAsCaption(form.Panel8, form.Label2, form.LbTime);
    ExposeAsCaption(form.Panel7, form.Label3, form.LbLevel);
    ExposeAsText(form.LbSpeed);
    form.ScoreGrid->setAccessibleName(QStringLiteral("Liste der Besten"));
    form.ScoreGrid->setToolTip(QStringLiteral("Liste der Besten: Platz, Punkte, Name, Zeit und Level"));
}

} // namespace zanto
