#include "CommandLine.h"

#include "VersionInfo.h"
#include "VersionInfoBlock.h"

#include <QString>

#include <cerrno>
#include <cstring>

namespace zanto {

namespace {

// One value of the embedded version information as UTF-8; empty when the table lacks it.
std::string EmbeddedValue(std::string_view name)
{
    std::string subBlock(versioninfo::kStringTable);
    subBlock += name;
    std::string_view text;
    if (!VerQueryValue(versioninfo::EmbeddedBlock(), subBlock, text))
        return {};
    // The value is Windows-1252, so it goes through UTF-16 to reach UTF-8.
    return QString::fromStdU16String(FromWindows1252(text)).toStdString();
}

// "/usr/bin/zanto3d" gives "zanto3d"; an empty path or one ending in a slash gives the fixed name.
// The result may point into path, so it must not outlive the caller's text.
std::string_view BaseName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    if (slash != std::string_view::npos)
        path.remove_prefix(slash + 1);
    return path.empty() ? std::string_view("zanto3d") : path;
}

} // namespace

CommandLineRequest ReadCommandLine(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        // A string_view must not be built from a null pointer.
        const std::string_view argument(argv[i] != nullptr ? argv[i] : "");
        if (argument == "--")
            break;
        if (argument == "--help")
            return CommandLineRequest::Help;
        if (argument == "--version")
            return CommandLineRequest::Version;
    }
    return CommandLineRequest::Play;
}

std::string HelpText(std::string_view programName)
{
    std::string text = "Aufruf: ";
    text += BaseName(programName);
    text += " [--help | --version]\n";
    text += EmbeddedValue("ProductName") + ": " + EmbeddedValue("Comments") + "\n";
    text += "\n"
            "  --help     diese Hilfe anzeigen und beenden\n"
            "  --version  die Version anzeigen und beenden\n"
            "\n"
            "Ohne diese Optionen öffnet sich das Spiel; andere Argumente werden nicht beachtet.\n"
            "\n"
            "Tasten: F2 neues Spiel, F3 Pause, Pfeiltasten schieben den Klotz,\n"
            "Bild auf und Bild ab drehen ihn, die Eingabetaste lässt ihn fallen,\n"
            "Strg+Q beendet.\n";
    return text;
}

std::string VersionText()
{
    std::string text = EmbeddedValue("ProductName") + " " + EmbeddedValue("FileVersion") + "\n";
    text += EmbeddedValue("LegalCopyright") + "\n";
    text += "Lizenz: MIT\n";
    return text;
}

int AnswerCommandLine(CommandLineRequest request, std::string_view programName, std::FILE* out)
{
    // Any request but Version gets the help text, even Play.
    const std::string text = request == CommandLineRequest::Version ? VersionText() : HelpText(programName);
    // Cleared so that a failure that sets no errno is reported as "unbekannt", not with a stale
    // error.
    errno = 0;
    // fwrite may only fill the buffer; a full disk can first show at the flush.
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0;
    if (written)
        return 0;
    // Saved before the calls below can change errno.
    const int error = errno;
    std::fprintf(stderr, "%s: Schreibfehler: %s\n", std::string(BaseName(programName)).c_str(),
                 error != 0 ? std::strerror(error) : "unbekannt");
    return 1;
}

} // namespace zanto
