#include "SaveMessages.h"

#include <QByteArray>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <pthread.h>
#include <unistd.h>

namespace zanto {

QString Quoted(const QString& path)
{
    return QStringLiteral("\u201E") + path + QStringLiteral("\u201C");
}

bool WriteAll(int fd, const char* data, long long size)
{
    auto left = static_cast<size_t>(size);
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

void ReportSettingsProblem(const QString& sentence, int error)
{
    QString text = QStringLiteral("3d-Zanto: ") + sentence;
    if (error != 0)
        text += QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(error)) + u')';
    const QByteArray line = text.toLocal8Bit() + '\n';

    // A reader of stderr that went away must not end the program with SIGPIPE: the signal is
    // held back for this write and, if the write raised it, taken back.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t before;
    sigset_t pending;
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
    sigpending(&pending);
    const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
    // A line that does not get through is lost: there is nowhere else to say so.
    WriteAll(STDERR_FILENO, line.constData(), line.size());
    if (!alreadyPending) {
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE) == 1) {
            const timespec now = {};
            ::sigtimedwait(&pipeSignal, nullptr, &now);
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void ReportNotSaved(const QString& path, const QString& why, int error)
{
    ReportSettingsProblem(QStringLiteral("Einstellungen nicht gespeichert: %1 %2").arg(Quoted(path), why), error);
}

} // namespace zanto
