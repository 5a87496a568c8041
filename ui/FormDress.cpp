#include "FormDress.h"

#include "ui_Zantofrm3.h"

#include "ReaderParts.h"
#include "SpeedButtonPictures.h"

#include <QToolButton>

#include <array>
#include <utility>

namespace zanto {

int32_t TagOf(const QObject* sender)
{
    return sender != nullptr ? sender->property("tag").toInt() : 0;
}

void DressForm(Ui::TForm2& form)
{
    for (QToolButton* button : {form.SpeedButton1, form.SpeedButton2, form.SpeedButton3, form.SpeedButton4,
                                form.SpeedButton5, form.SpeedButton6, form.SpeedButton7}) {
        button->setIcon(SpeedButtonIcon(TagOf(button)));
        // The buttons show only pictures; screen readers and tooltips need words.
        const SpeedButtonWords words = SpeedButtonText(TagOf(button));
        button->setAccessibleName(words.Name);
        button->setToolTip(words.ToolTip);
    }
    form.PaintBox1->setAccessibleName(QStringLiteral("Grube"));
    form.PaintBox1->setAccessibleDescription(
        QStringLiteral("Die Grube von oben gesehen, mit dem fallenden Klotz und den liegenden Schichten"));
    form.PaintBox1->setToolTip(QStringLiteral("Grube: Klick schiebt den Klotz, Doppelklick lässt ihn fallen, "
                                              "rechte und mittlere Maustaste drehen ihn"));
    // Qt shows a screen reader each panel as a nameless frame and the values apart from their
    // captions; a value out of view (LbSpeed always is) is not read at all.
    const std::array<std::pair<QFrame*, QString>, 9> groups{{
        {form.Panel1, QStringLiteral("Steuerung")},
        {form.Panel3, QStringLiteral("Bewegen")},
        {form.Panel5, QStringLiteral("Drehen und Fallen lassen")},
        {form.Panel4, QStringLiteral("Punkte")},
        {form.Panel8, QStringLiteral("Zeit")},
        {form.Panel7, QStringLiteral("Level")},
        {form.Panel2, QStringLiteral("Spielfläche")},
        {form.ScorePanel, QStringLiteral("Bestenliste")},
        {form.Panel6, QStringLiteral("Befehle zur Liste")},
    }};
    for (const auto& [panel, name] : groups)
        ExposeAsGroup(panel, name);
    ExposeAsCaption(form.Label1, form.LbScore);
    ExposeAsCaption(form.Label2, form.LbTime);
    ExposeAsCaption(form.Label3, form.LbLevel);
    ExposeAsText(form.LbSpeed);
    form.ScoreGrid->setAccessibleName(QStringLiteral("Liste der Besten"));
    form.ScoreGrid->setToolTip(QStringLiteral("Liste der Besten: Platz, Punkte, Name, Zeit und Level"));
}

} // namespace zanto
