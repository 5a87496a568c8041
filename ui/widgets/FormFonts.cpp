/*
 * Replaces fonts a form names with installed ones and sizes them in pixels. ApplyFormFonts walks a
 * widget tree and asks FormFontFamily for the face of each widget carrying the size property. The
 * answers stay in a static table without a lock, so a name once resolved keeps its face even if
 * fonts are added later.
 */
#include "FormFonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>
#include <QWidget>

namespace zanto {

namespace {

// "Sans" overrules "Serif", so a name such as "Sans Serif" counts as sans-serif.
bool IsSerif(const QString& family)
{
    return family.contains(QStringLiteral("Serif"), Qt::CaseInsensitive)
        && !family.contains(QStringLiteral("Sans"), Qt::CaseInsensitive);
}

} // namespace

QString FormFontFamily(const QString& named)
{
    static QHash<QString, QString> chosen;
    const auto known = chosen.constFind(named);
    if (known != chosen.constEnd())
        return *known;

    QString family = named;
    if (!QFontDatabase::hasFamily(named)) {
        const QStringList standIns = IsSerif(named)
            ? QStringList{QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")}
            : QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
        family.clear();
        for (const QString& standIn : standIns) {
            if (QFontDatabase::hasFamily(standIn)) {
                family = standIn;
                break;
            }
        }
        if (family.isEmpty()) {
            QFont generic;
            generic.setStyleHint(IsSerif(named) ? QFont::Serif : QFont::SansSerif);
            family = generic.defaultFamily();
        }
    }
    chosen.insert(named, family);
    return family;
}

void ApplyFormFonts(QWidget* root)
{
    // findChildren leaves out the root itself, so it is added by hand.
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        const QVariant pixels = widget->property("fontPixelSize");
        if (!pixels.isValid())
            continue;
        QFont font = widget->font();
        const QStringList families = font.families();
        const QString named = families.isEmpty() ? font.family() : families.first();
        font.setFamily(FormFontFamily(named));
        font.setStyleHint(IsSerif(named) ? QFont::Serif : QFont::SansSerif);
        font.setPixelSize(pixels.toInt());
        widget->setFont(font);
    }
}

} // namespace zanto
