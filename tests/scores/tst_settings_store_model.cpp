// Several copies of the game on one settings file, in seeded random interleavings of
// entries, clearings, settings chosen and closes (also while the name prompt is open), each
// checked against a model of what the table must hold: the best twenty of every result kept,
// less those a copy showed in its list when it cleared it, ranked by score with the later
// result above an equal one, each once. A result is kept the moment it is entered: every start
// shows it from then on, and a close of any copy puts it into the file. Every other line stays
// as it was, and each setting is as the copy that last chose it left it.
#include "FileBytes.h"
#include "HighScores.h"
#include "SaveTestKit.h"
#include "SettingsStore.h"
#include "ScriptedPrompt.h"
#include "Settings.h"
#include "SettingsText.h"
#include "TableRows.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#ifndef ZANTO_MODEL_ROUNDS
#define ZANTO_MODEL_ROUNDS 200
#endif

using zanto::GameSettings;
using zanto::SaveResult;
using zanto::SettingsStore;
using zanto::Settings;
using zanto::test::TableRows;

namespace {

const QString Time = QStringLiteral("00:01:00");
const std::array<QString, 4> SettingKeys{QStringLiteral("P1Align"), QStringLiteral("FieldCount"),
                                         QStringLiteral("Deep"), QStringLiteral("Speed")};
const QStringList OtherLines{QStringLiteral("; Kopf"), QStringLiteral("Fremd=x")};

struct Ranked {
    QString Name;
    int32_t Score = 0;
    int64_t Order = 0; // when it was kept; the later stands above an equal score
};

// What the file and the records beside it must hold together.
struct Model {
    std::vector<Ranked> Table;
    std::array<int32_t, 4> Values{3, 5, 10, 1000};
    int64_t Clock = 0;

    // The table never holds more than twenty: an entry pushed out is gone.
    void Enter(const QString& name, int32_t score)
    {
        Table.push_back({name, score, ++Clock});
        std::stable_sort(Table.begin(), Table.end(), [](const Ranked& a, const Ranked& b) {
            return a.Score != b.Score ? a.Score > b.Score : a.Order > b.Order;
        });
        if (Table.size() > zanto::HighScoreRanks)
            Table.resize(zanto::HighScoreRanks);
    }
    void Remove(const QStringList& seen)
    {
        std::erase_if(Table, [&](const Ranked& entry) { return seen.contains(entry.Name); });
    }
};

// One copy of the game: the settings it has chosen, and those it had at its start or last close.
struct Copy {
    std::unique_ptr<SettingsStore> Store;
    std::array<int32_t, 4> Chosen{};
    std::array<int32_t, 4> Saved{};
    std::optional<QString> LastEntry;
};

QStringList TableNames(const Settings& list)
{
    QStringList names;
    for (int32_t rank = 1; rank <= zanto::HighScoreRanks; ++rank) {
        const QString name = list.ReadString(zanto::NameKey(rank));
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

// The model's table as TableRows gives the file's.
QStringList Describe(const std::vector<Ranked>& table)
{
    QStringList rows;
    for (const Ranked& entry : table)
        rows.append(entry.Name + u':' + QString::number(entry.Score));
    return rows;
}

bool Sorted(const Settings& list)
{
    for (int32_t rank = 2; rank <= zanto::HighScoreRanks; ++rank) {
        if (list.ReadString(zanto::ScoreKey(rank)).isEmpty())
            continue;
        if (list.ReadInteger(zanto::ScoreKey(rank), 0) > list.ReadInteger(zanto::ScoreKey(rank - 1), 0))
            return false;
    }
    return true;
}

QStringList LinesBesideTable(const Settings& list)
{
    QStringList lines;
    for (const QString& line : list.Lines()) {
        const QString name = line.section(u'=', 0, 0);
        if (line.startsWith(QLatin1String("sl")) || std::find(SettingKeys.begin(), SettingKeys.end(), name) != SettingKeys.end())
            continue;
        lines.append(line);
    }
    return lines;
}

class Interleaving {
public:
    Interleaving(const QString& folder, quint32 seed)
        : folder_(folder), fileName_(QDir(folder).filePath("zanto3d.ini")), random_(seed)
    {
    }

    // Empty when every step held; otherwise what went wrong and the steps that led there.
    QString Run()
    {
        QByteArray start = "; Kopf\r\nP1Align=3\r\nFieldCount=5\r\nDeep=10\r\nSpeed=1000\r\nFremd=x\r\n";
        const int old = Below(8);
        for (int rank = 1; rank <= old; ++rank) {
            const int32_t score = 100 - 10 * rank + Below(11);
            const QString name = QStringLiteral("alt%1").arg(rank);
            start += QStringLiteral("slScore%1=%2\r\nslName%1=%3\r\nslTime%1=%4\r\nslLevel%1=2\r\n")
                         .arg(rank).arg(score).arg(name, Time).toLatin1();
            model_.Table.push_back({name, score, -rank});
        }
        std::stable_sort(model_.Table.begin(), model_.Table.end(), [](const Ranked& a, const Ranked& b) {
            return a.Score != b.Score ? a.Score > b.Score : a.Order > b.Order;
        });
        if (!zanto::test::WriteBytes(fileName_, start))
            return QStringLiteral("cannot write the file");

        copies_.resize(static_cast<std::size_t>(2 + Below(15)));
        const int steps = 10 + Below(50);
        for (int step = 0; step < steps && failure_.isEmpty(); ++step) {
            const int which = Below(static_cast<int>(copies_.size()));
            switch (Below(10)) {
            case 0: case 1: case 2: case 3: Enter(which); break;
            case 4: Clear(which); break;
            case 5: Choose(which); break;
            default: Save(which); break;
            }
        }
        // Every copy closes at the end, in some order.
        std::vector<int> order(copies_.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int>(i);
        for (std::size_t i = order.size(); i > 1; --i)
            std::swap(order[i - 1], order[static_cast<std::size_t>(Below(static_cast<int>(i)))]);
        for (int which : order) {
            if (!failure_.isEmpty())
                break;
            if (copies_[static_cast<std::size_t>(which)].Store)
                Save(which);
        }
        if (!failure_.isEmpty())
            return failure_ + QStringLiteral("\nsteps: ") + log_.join(QStringLiteral(", "));
        return {};
    }

private:
    int Below(int n) { return static_cast<int>(random_.bounded(static_cast<quint32>(n))); }

    void Fail(const QString& what)
    {
        if (failure_.isEmpty())
            failure_ = what;
    }

    // A copy starts when it is first used, from the file and the records as they are then.
    Copy& Started(int which)
    {
        Copy& copy = copies_[static_cast<std::size_t>(which)];
        if (!copy.Store) {
            copy.Store = std::make_unique<SettingsStore>(fileName_);
            if (copy.Store->Load() != zanto::LoadResult::Loaded)
                Fail(QStringLiteral("copy %1 could not load").arg(which));
            if (TableRows(copy.Store->List()) != Describe(model_.Table))
                Fail(QStringLiteral("copy %1 starts with %2, not %3")
                         .arg(which)
                         .arg(TableRows(copy.Store->List()).join(u' '), Describe(model_.Table).join(u' ')));
            for (std::size_t i = 0; i < SettingKeys.size(); ++i)
                copy.Chosen[i] = copy.Store->List().ReadInteger(SettingKeys[i], 0);
            copy.Saved = copy.Chosen;
            copy.Store->Started({copy.Chosen[0], copy.Chosen[1], copy.Chosen[2], copy.Chosen[3]});
            log_.append(QStringLiteral("start %1").arg(which));
        }
        return copy;
    }

    void Enter(int which)
    {
        Copy& copy = Started(which);
        const int32_t score = Below(120);
        const QString name = QStringLiteral("k%1n%2").arg(which).arg(++names_);
        zanto::test::ScriptedPrompt prompt{name};
        // A close while the prompt is open, after another copy's now and then. Nothing is kept
        // before the prompt has answered.
        const bool closeWhileOpen = Below(4) == 0;
        const int other = Below(static_cast<int>(copies_.size()));
        qsizetype recordsBefore = 0;
        prompt.WhileOpen([this, which, other, closeWhileOpen, &recordsBefore] {
            if (closeWhileOpen) {
                log_.append(QStringLiteral("prompt open:"));
                if (other != which)
                    Save(other);
                Save(which);
            }
            recordsBefore = zanto::test::RecordNames(fileName_).size();
        });
        log_.append(QStringLiteral("enter %1 %2 %3").arg(which).arg(name).arg(score));
        if (copy.Store->Enter({score, 2, Time}, prompt)) {
            model_.Enter(name, score);
            copy.LastEntry = name;
            const int32_t rank = copy.Store->NewRank();
            if (rank < 1 || copy.Store->List().ReadString(zanto::NameKey(rank)) != name)
                Fail(QStringLiteral("copy %1: the new rank %2 is not the entry's").arg(which).arg(rank));
            if (zanto::test::RecordNames(fileName_).size() != recordsBefore + 1)
                Fail(QStringLiteral("copy %1: the entry is no record of its own").arg(which));
        }
        if (!Sorted(copy.Store->List()))
            Fail(QStringLiteral("copy %1: the list is out of order: %2").arg(which).arg(TableRows(copy.Store->List()).join(u' ')));
        CheckStart(QStringLiteral("copy %1 entered").arg(which));
    }

    void Clear(int which)
    {
        Copy& copy = Started(which);
        log_.append(QStringLiteral("clear %1").arg(which));
        model_.Remove(TableNames(copy.Store->List()));
        copy.Store->Clear();
        copy.LastEntry.reset();
        if (copy.Store->NewRank() != -1 || !TableNames(copy.Store->List()).isEmpty())
            Fail(QStringLiteral("copy %1: the clearing left entries").arg(which));
        CheckStart(QStringLiteral("copy %1 cleared").arg(which));
    }

    void Choose(int which)
    {
        Copy& copy = Started(which);
        const std::size_t key = static_cast<std::size_t>(Below(4));
        const std::array<int32_t, 4> values{1 + Below(4), 3 + 2 * Below(5), 8 + Below(13), 100 * (1 + Below(10))};
        copy.Chosen[key] = values[key];
        log_.append(QStringLiteral("choose %1 %2=%3").arg(which).arg(SettingKeys[key]).arg(values[key]));
    }

    void Save(int which)
    {
        Copy& copy = Started(which);
        log_.append(QStringLiteral("close %1").arg(which));
        const SaveResult result = copy.Store->Save({copy.Chosen[0], copy.Chosen[1], copy.Chosen[2], copy.Chosen[3]});
        if (result != SaveResult::Folded)
            return Fail(QStringLiteral("copy %1: the close did not fold (%2)").arg(which).arg(static_cast<int>(result)));
        for (std::size_t i = 0; i < SettingKeys.size(); ++i) {
            if (copy.Chosen[i] != copy.Saved[i])
                model_.Values[i] = copy.Chosen[i];
        }
        copy.Saved = copy.Chosen;
        Check(which);
    }

    // What a start shows now: the file with every record beside it.
    void CheckStart(const QString& after)
    {
        const QStringList shown = TableRows(fileName_);
        if (shown != Describe(model_.Table))
            Fail(QStringLiteral("after %1, a start shows %2, not %3")
                     .arg(after, shown.join(u' '), Describe(model_.Table).join(u' ')));
    }

    void Check(int which)
    {
        const Copy& copy = copies_[static_cast<std::size_t>(which)];
        // The fold took in every record: the file alone holds the table.
        const QStringList left = zanto::test::Entries(folder_);
        if (left != zanto::test::FoldedFolder())
            return Fail(QStringLiteral("after copy %1 closed, the folder holds %2").arg(which).arg(left.join(u' ')));
        const QByteArray bytes = zanto::test::ReadBytes(fileName_);
        Settings file;
        zanto::ParseSettings(file, bytes);
        const QStringList table = TableRows(file);
        if (table != Describe(model_.Table))
            return Fail(QStringLiteral("after copy %1 closed, the table is %2, not %3")
                            .arg(which).arg(table.join(u' '), Describe(model_.Table).join(u' ')));
        for (std::size_t i = 0; i < SettingKeys.size(); ++i) {
            if (file.ReadInteger(SettingKeys[i], -1) != model_.Values[i])
                return Fail(QStringLiteral("after copy %1 closed, %2 is %3, not %4")
                                .arg(which).arg(SettingKeys[i], file.ReadString(SettingKeys[i])).arg(model_.Values[i]));
        }
        if (LinesBesideTable(file) != OtherLines)
            return Fail(QStringLiteral("the other lines became %1").arg(LinesBesideTable(file).join(u'|')));
        // The copy shows what it folded, and its last entry's row where that entry now stands.
        if (zanto::SettingsBytes(copy.Store->List()) != bytes)
            return Fail(QStringLiteral("copy %1 shows another list than it folded").arg(which));
        const int32_t rank = copy.Store->NewRank();
        const qsizetype at = copy.LastEntry ? TableNames(file).indexOf(*copy.LastEntry) : -1;
        if (rank != (at < 0 ? -1 : static_cast<int32_t>(at) + 1))
            return Fail(QStringLiteral("copy %1: the new rank is %2 after its close").arg(which).arg(rank));
    }

    QString folder_;
    QString fileName_;
    QRandomGenerator random_;
    std::vector<Copy> copies_;
    Model model_;
    int names_ = 0;
    QStringList log_;
    QString failure_;
};

} // namespace

class SettingsStoreModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyInterleavingKeepsWhatTheRuleKeeps()
    {
        // On a memory file system where there is one: every record and fold is synced.
        const QString parent = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        const int rounds = qEnvironmentVariableIsSet("ZANTO_MODEL_ROUNDS") ? qEnvironmentVariableIntValue("ZANTO_MODEL_ROUNDS")
                                                                           : ZANTO_MODEL_ROUNDS;
        const quint32 first = qEnvironmentVariableIsSet("ZANTO_MODEL_SEED")
            ? static_cast<quint32>(qEnvironmentVariableIntValue("ZANTO_MODEL_SEED"))
            : 1;
        for (int round = 0; round < rounds; ++round) {
            QTemporaryDir folder(parent + QStringLiteral("/zanto-model-XXXXXX"));
            QVERIFY(folder.isValid());
            const quint32 seed = first + static_cast<quint32>(round);
            const QString failure = Interleaving(folder.path(), seed).Run();
            if (!failure.isEmpty())
                QFAIL(qPrintable(QStringLiteral("seed %1: %2").arg(seed).arg(failure)));
            // Nothing is left beside the file but its lock.
            QCOMPARE(zanto::test::Entries(folder.path()), zanto::test::FoldedFolder());
        }
    }
};

QTEST_GUILESS_MAIN(SettingsStoreModelTest)
#include "tst_settings_store_model.moc"
