// 3d-Zanto: the entry routine.

#include "AppIcon.h"
#include "AutoAbout.h"
#include "QuitSignals.h"
#include "SettingsLocation.h"
#include "ZantoApplication.h"
#include "Zantofrm3.h"

#include <QSessionManager>

int main(int argc, char** argv)
{
    // The program takes no arguments: the toolkit sees only the program's own name, so none
    // of its options can slip in either.
    int toolkitArgc = argc > 0 ? 1 : 0;
    zanto::ZantoApplication application(toolkitArgc, argv);
    // The per-user folder keeps this name whatever the program file is called.
    QCoreApplication::setApplicationName(QStringLiteral("zanto3d"));
    // The icon of every window of the program, the about box's picture among them.
    QGuiApplication::setWindowIcon(zanto::AppIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("de.zanto3d.Zanto3D"));

    // The settings file lies beside the program; only where that folder cannot be written (an
    // installed copy) does it go to the user's configuration folder under the same name.
    const QString settingsFile =
        zanto::ChooseSettingsFile(QCoreApplication::applicationFilePath(), zanto::UserConfigFolder());

    // The first window made is the main one; closing it ends the program.
    zanto::TForm2 form2(settingsFile);

    // Created right after the main window, hidden until "&Info" shows it.
    zanto::TAboutBox aboutBox(&form2);
    form2.SetAboutBox(&aboutBox);

    // A signal to end, or the end of the desktop session, closes the window the normal way,
    // so the settings are still written and a running game ends without an entry.
    zanto::QuitSignals quitSignals([&form2] { zanto::CloseFromOutside(&form2); });
    QObject::connect(&application, &QGuiApplication::commitDataRequest, &form2,
                     [&form2](QSessionManager&) { zanto::CloseFromOutside(&form2); });

    form2.show();
    return application.exec();
    // Leaving main destroys the window: FormHide has run at the close, FormDestroy follows.
}
