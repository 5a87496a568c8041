// Paints the application icon for the icon theme: one PNG per size, each painted from the
// icon's design at that size, and the design itself as SVG.
// make_icons OUTPUT_DIR APP_ID SIZE...
#include "AppIcon.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: make_icons OUTPUT_DIR APP_ID SIZE...\n");
        return 2;
    }
    const QDir out(args.at(1));
    const QString appId = args.at(2);
    for (qsizetype i = 3; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        if (!ok || size <= 0) {
            std::fprintf(stderr, "make_icons: bad size %s\n", qPrintable(args.at(i)));
            return 2;
        }
        const QString folder = QStringLiteral("%1x%1").arg(size);
        out.mkpath(folder);
        if (!zanto::PaintAppIcon(size).save(out.filePath(folder + QLatin1Char('/') + appId + QStringLiteral(".png")))) {
            std::fprintf(stderr, "make_icons: cannot write the %d pixel icon\n", size);
            return 1;
        }
    }
    out.mkpath(QStringLiteral("scalable"));
    QFile svg(out.filePath(QStringLiteral("scalable/") + appId + QStringLiteral(".svg")));
    if (!svg.open(QIODevice::WriteOnly | QIODevice::Truncate) || svg.write(zanto::AppIconSvg()) < 0) {
        std::fprintf(stderr, "make_icons: cannot write the SVG icon\n");
        return 1;
    }
    return 0;
}
