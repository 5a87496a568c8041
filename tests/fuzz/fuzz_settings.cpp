// Arbitrary bytes as the settings file, in memory: parsed, read as start-up and the list read
// it, edited as a run does (settings chosen on every input; entries and a cleared list on
// the inputs whose last byte asks for them), serialised and parsed again. The text must come
// back unchanged, and the records this run keeps, written and read back, applied to the list
// as loaded must give the same file, as a fold after another copy's relies on.
#include "FuzzSupport.h"
#include "HighScores.h"
#include "Records.h"
#include "ScriptedPrompt.h"
#include "Settings.h"
#include "SettingsFile.h"
#include "SettingsText.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace zanto;
using zanto::test::ScriptedPrompt;
using zanto::fuzz::Require;

namespace {

// Serialises and parses back; the list read must be the list written, byte for byte again.
void RoundTrip(const Settings& settings)
{
    const QByteArray bytes = SettingsBytes(settings);
    Settings again;
    ParseSettings(again, bytes);
    Require(again.Lines() == settings.Lines(), "parsed text differs from what was serialised");
    Require(SettingsBytes(again) == bytes, "second serialisation differs");
}

// The rule for a key, searched the plain way: the first line whose text before its first
// equals sign is the name, compared without regard to case. All the names in one pass over
// the lines, each line's name found once; names of other lengths never compare equal.
QStringList ReferenceReads(const Settings& settings, const QStringList& names)
{
    QStringList values(names.size());
    std::vector<char> found(static_cast<std::size_t>(names.size()), 0);
    qsizetype left = names.size();
    for (const QString& line : settings.Lines()) {
        if (left == 0)
            break;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QStringView lineName = QStringView(line).left(equals);
        for (qsizetype n = 0; n < names.size(); ++n) {
            const auto k = static_cast<std::size_t>(n);
            if (found[k] == 0 && names[n].size() == equals && lineName.compare(names[n], Qt::CaseInsensitive) == 0) {
                found[k] = 1;
                values[n] = line.mid(equals + 1);
                --left;
            }
        }
    }
    return values;
}

// The names of the first lines, a few the game uses and a name made of the input, each read as
// the plain search reads it.
void CheckLookups(const Settings& settings, const QString& probe)
{
    QStringList names{probe, probe.toUpper(), QStringLiteral("slname1"), QStringLiteral("SPEED")};
    for (qsizetype i = 0; i < settings.Lines().size() && i < 8; ++i)
        names.append(settings.Lines()[i].section(u'=', 0, 0).toLower());
    const QStringList expected = ReferenceReads(settings, names);
    for (qsizetype n = 0; n < names.size(); ++n)
        Require(settings.ReadString(names[n]) == expected[n], "lookup differs from the plain search");
}

// FNV-1a.
uint32_t InputHash(const uint8_t* data, size_t size)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Settings loaded;
    ParseSettings(loaded, bytes);
    const QString probe = DecodeWindows1252(bytes.left(12));
    CheckLookups(loaded, probe);

    // What start-up and the list read.
    const GameSettings start{loaded.ReadInteger(QStringLiteral("P1Align"), 3),
                             loaded.ReadInteger(QStringLiteral("FieldCount"), 5),
                             loaded.ReadInteger(QStringLiteral("Deep"), 10),
                             loaded.ReadInteger(QStringLiteral("Speed"), 1000)};
    // A run: results and names taken from the input itself, so the fuzzer steers them too.
    // Entering a result reads and writes a hundred and sixty keys, far more than the rest
    // together; it runs for one input in eight, chosen by a hash of the whole input so that
    // the corpus cannot drift towards it and a finding still reproduces from its input alone.
    // The records are the ones the settings store keeps for the same steps.
    std::vector<Change> kept;
    Settings live = loaded;
    const uint8_t plan = size > 0 ? data[size - 1] : 0;
    const bool play = InputHash(data, size) % 8 == 0;
    const int games = play ? 1 + (plan & 1) : 0;
    uint32_t best = 0;
    for (int32_t rank = 1; play && rank <= HighScoreRanks; ++rank) {
        best ^= static_cast<uint32_t>(loaded.ReadInteger(ScoreKey(rank), 0));
        best ^= static_cast<uint32_t>(loaded.ReadInteger(LevelKey(rank), 0));
        Require(!loaded.ReadString(NameKey(rank)).contains(QChar(u'\n')), "name holds a break");
        (void)loaded.ReadString(TimeKey(rank));
    }
    int32_t newRank = -1;
    for (int game = 0; game < games; ++game) {
        GameResult result;
        result.Score = static_cast<int32_t>(best ^ static_cast<uint32_t>(size) ^ (static_cast<uint32_t>(game) << 7));
        result.Level = game + 1;
        result.Time = QStringLiteral("00:01:0") + QString::number(game);
        ScriptedPrompt prompt(DecodeWindows1252(bytes.mid(game * 100, 300)));
        Change entered;
        entered.Score = result.Score;
        int keeps = 0;
        const bool made = EnterHighScore(live, result, prompt, newRank, [&](const TableEntry& entry) {
            entered.Entry = StoredEntry(entry);
            ++keeps;
        });
        Require(keeps == (made ? 1 : 0), "an entry is not kept exactly once");
        if (made)
            kept.push_back(entered);
        Require(newRank == -1 || (newRank >= 1 && newRank <= HighScoreRanks), "rank out of range");
        if (game == 0 && (plan & 0x10) != 0) {
            Change cleared;
            cleared.What = Change::Kind::Cleared;
            for (const TableEntry& entry : ReadTable(live)) {
                if (!entry.Empty())
                    cleared.Seen.push_back(StoredEntry(entry));
            }
            kept.push_back(cleared);
            ClearHighScores(live, newRank);
            Require(newRank == -1, "clearing left a rank");
            for (int32_t rank = 1; rank <= HighScoreRanks; ++rank)
                Require(live.ReadString(ScoreKey(rank)).isEmpty(), "clearing left a score");
        }
    }
    GameSettings end = start;
    if ((plan & 0x20) != 0)
        end.FieldCount = 9;
    if ((plan & 0x40) != 0)
        end.P1Align = 1 + plan % 4;
    StoreGameSettings(live, end);
    Change chosen;
    chosen.What = Change::Kind::Chosen;
    chosen.Settings = {end.P1Align, end.FieldCount, end.Deep, end.Speed};
    kept.push_back(chosen);
    RoundTrip(live);
    CheckLookups(live, probe);

    // Nothing else folded the file: this run's records on the file as loaded are its own list.
    Settings replayed = loaded;
    for (const Change& change : kept) {
        const std::optional<Change> record = ParseRecord(RecordBytes(change));
        Require(record.has_value(), "a record does not read back");
        ApplyChange(replayed, *record);
    }
    Require(SettingsBytes(replayed) == SettingsBytes(live), "the run's records make another file than its list");
    return 0;
}
