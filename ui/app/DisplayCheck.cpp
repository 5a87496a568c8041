#include "DisplayCheck.h"

#include <QByteArray>
#include <QMutex>
#include <QMutexLocker>
#include <QString>

#include <cstdio>
#include <unistd.h>
#include <vector>

namespace zanto {

namespace {

// The line printed where no window system could be started.
constexpr const char* kNoDisplayMessage =
    "zanto3d: Das Spiel braucht eine grafische Sitzung (X11 oder Wayland), und keine ist erreichbar.";

struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

// A message handler is a plain function: its state lies here, for the one check at a time.
QMutex heldMutex;
std::vector<HeldMessage> held;
QtMessageHandler previousHandler = nullptr;

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        // Qt aborts once the handler returns, so the run ends here. Nothing has been read or
        // written yet that a save would need.
        std::fputs(kNoDisplayMessage, stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
        _exit(1);
    }
    // Debug messages are shown only where someone asked for them (QT_DEBUG_PLUGINS, logging
    // rules); they go out at once. So do warnings where QT_FATAL_WARNINGS makes each one an
    // end of its own, which would otherwise come without its text. Info is held like a
    // warning: Qt tells of the plugin it could not start as info.
    if (type == QtDebugMsg || qEnvironmentVariableIsSet("QT_FATAL_WARNINGS")) {
        previousHandler(type, context, message);
        return;
    }
    const QMutexLocker lock(&heldMutex);
    held.push_back({type, QByteArray(context.category != nullptr ? context.category : "default"), message});
}

} // namespace

DisplayCheck::DisplayCheck()
    : watching_(true)
{
    previousHandler = qInstallMessageHandler(Handle);
}

DisplayCheck::~DisplayCheck()
{
    Passed();
}

void DisplayCheck::Passed()
{
    if (!watching_)
        return;
    watching_ = false;
    qInstallMessageHandler(previousHandler);
    std::vector<HeldMessage> messages;
    {
        const QMutexLocker lock(&heldMutex);
        messages.swap(held);
    }
    for (const HeldMessage& message : messages) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        previousHandler(message.type, context, message.text);
    }
}

} // namespace zanto
