// 3d-Zanto: the entry routine.

#include "AppIcon.h"
#include "AutoAbout.h"
#include "CommandLine.h"
#include "DisplayCheck.h"
#include "QuitSignals.h"
#include "SettingsLocation.h"
#include "ZantoApplication.h"
#include "Zantofrm3.h"

#include <csignal>


int main(int argc, char** argv)
{
    // A message to a stderr whose reader has gone must not end the run before its save.
    std::signal(SIGPIPE, SIG_IGN);

    // Answered before the toolkit starts: no display is needed, no window opens and no
    // settings file is touched.
    if (const zanto::CommandLineRequest request = zanto::ReadCommandLine(argc, argv);
        request != zanto::CommandLineRequest::Play)
        return zanto::AnswerCommandLine(request, argc > 0 ? argv[0] : "", stdout);

    // Any other argument is ignored: the toolkit sees only the program's own name, so none
    // of its options can slip in either.
    int toolkitArgc = argc > 0 ? 1 : 0;
    // Without a window system to start, one German line and status 1 (DisplayCheck.h).
    zanto::DisplayCheck displayCheck;
    zanto::ZantoApplication application(toolkitArgc, argv);
    displayCheck.Passed();
    application.LoadGermanQtTexts();
    // The per-user folder keeps this name whatever the program file is called.
    QCoreApplication::setApplicationName(QStringLiteral("zanto3d"));
    // The icon of every window of the program, the about box's picture among them.
    QGuiApplication::setWindowIcon(zanto::AppIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral("invalid.zanto3d.Zanto3D"));

    // The settings file lies beside the program; only where that folder cannot be written, or
    // is the installation's program folder, does it go to the user's configuration folder
    // under the same name.
    const QString settingsFile = zanto::ChooseSettingsFile(
        QCoreApplication::applicationFilePath(), zanto::UserConfigFolder(), zanto::InstalledProgramFolder());

    // The first window made is the main one; closing it ends the program.
    zanto::TForm2 form2(settingsFile);

    // Created right after the main window, hidden until "&Info" shows it.
    zanto::TAboutBox aboutBox(&form2);
    form2.SetAboutBox(&aboutBox);

    // A signal to end, or the end of the desktop session, closes the window the normal way,
    // so the settings are still written and a running game ends without an entry. A session
    // checkpoint only writes them. A forced end (a second signal, a close that hangs) loses
    // nothing shown: every result is on the disk from the moment it is entered.
    zanto::QuitSignals quitSignals([&form2] { zanto::CloseFromOutside(&form2); });
    application.SetMainWindow(&form2, [&form2] { form2.WriteSettingsFile(); });

    form2.show();
    return application.exec();
    // Leaving main destroys the window: FormHide has run at the close, FormDestroy follows.
}
