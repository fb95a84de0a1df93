// The journal on both engines, a SQLite file and a PostgreSQL server of the
// program's own: rows round-trip, interrupted transfers are found, writers
// at once or killed lose nothing and leave no half rows; and its listing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "event_wait.h"
#include "journal.h"
#include "journal_listing.h"
#include "postgres_server.h"
#include "small_disk.h"

namespace taplink {
namespace {

const char* kSha = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
// A row's end once found interrupted: outcome, message, bytes and hash.
const char* kInterrupted =
    "interrupted|The program ended during the transfer (found at the next start).|0|";

QDateTime At(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}
TransferStart Start(const QString& doc, const char* at = "2024-03-01T08:00:00.000Z",
                    const char* port = "/dev/ttyS0", const char* machine = "") {
    return {At(at), port, "R80", "send", "/home/op/" + doc + ".txt", doc, machine, "/tmp/t.trace"};
}
TransferEnd End(Outcome outcome, const QDateTime& at = {}) {
    return {at, outcome, "Sent.\nline two", 12, kSha};
}
// Every field on one line, to compare what was read with what was written.
QString Fields(const TransferStart& s) {
    return (QStringList() << s.start.toUTC().toString(Qt::ISODateWithMs) << s.port << s.model
                          << s.direction << s.documentPath << s.documentName << s.machine
                          << s.tracePath)
        .join('|');
}
QString Fields(const TransferEnd& e) {
    return (QStringList() << e.end.toUTC().toString(Qt::ISODateWithMs)
                          << OutcomeText(e.outcome).c_str() << e.message << QString::number(e.bytes)
                          << e.sha256)
        .join('|');
}

// Runs body in a child process: exit code 0 when it returns true. A child
// left behind by a failed assertion dies with the test program.
pid_t Child(const std::function<bool()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && body() ? 0 : 1);
    return pid;
}
int Wait(pid_t pid) {
    int status = -1;
    ::waitpid(pid, &status, 0);
    return status;
}

bool WriteTransfers(const QString& where, const QString& prefix, int count) {
    QString why;
    const auto j = Journal::Open(where, &why);
    for (int i = 0; j && why.isEmpty() && i < count; ++i) {
        const qint64 id = j->Begin(Start(prefix + QString::number(i)));
        if (!id || !j->Complete(id, End(Outcome::Done))) why = j->LastError();
    }
    if (!why.isEmpty()) fprintf(stderr, "%s\n", qPrintable(why));
    return why.isEmpty();
}

// The parameter: PostgreSQL, or else SQLite.
class JournalTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        where_ = dir_.filePath("journal.sqlite");
        if (!GetParam()) return;
        TAPLINK_SHARED_POSTGRES(server_);
        where_ = QString::fromStdString(server_->CreateDatabase());
    }
    std::unique_ptr<Journal> Open() {
        QString why;
        auto j = Journal::Open(where_, &why);
        EXPECT_TRUE(j) << why.toStdString();
        return j;
    }
    testing::PostgresServer* server_ = nullptr;
    QTemporaryDir dir_;
    QString where_;
};

TEST_P(JournalTest, EveryOutcomeAndMachineStateRoundTrips) {
    // O6 started before O7 though its own text sorts after O7's.
    // clang-format off
    struct Transfer { const char *doc, *at, *port, *machine; Outcome outcome; const char* text; };
    const Transfer transfers[] = {
        {"O0", "2024-03-01T08:00:00.000Z", "/dev/ttyS0", "", Outcome::Done, "done"},
        {"O1", "2024-03-01T09:30:00.125Z", "/dev/ttyS0", "", Outcome::Refused, "refused"},
        {"O2", "2024-03-02T10:00:00.000Z", "COM3", "Mill 1", Outcome::NotReady, "not ready"},
        {"O3", "2024-03-03T11:00:00.000Z", "COM3", "Mill 1", Outcome::NoResponse, "no response"},
        {"O4", "2024-03-04T12:00:00.000Z", "COM3", "Mill 2", Outcome::PortFailure, "port failure"},
        {"O5", "2024-03-05T13:00:00.000Z", "tcp://h:1", "Mill 2", Outcome::WrongData, "wrong data"},
        {"O6", "2024-03-07T09:00:00.000+09:00", "/dev/ttyS0", "", Outcome::VerifiedIdentical, "verified identical"},
        {"O7", "2024-03-07T08:00:00.000Z", "/dev/ttyS0", "", Outcome::VerifiedDifferent, "verified different"},
        {"O8", "2024-03-08T16:00:00.000Z", "/dev/ttyS0", "", Outcome::Interrupted, "interrupted"},
        {"O9", "2024-03-09T17:00:00.000Z", "/dev/ttyS0", "", Outcome::Started, "started"},
        {"O10", "2024-03-10T08:00:00.000Z", "COM3", "Mill 1", Outcome::NotFiled, "not filed"},
        {"O11", "2024-03-11T08:00:00.000Z", "/dev/ttyS0", "", Outcome::EndedUnrecorded, "ended, result not recorded"},
    };
    // clang-format on
    auto j = Open();
    ASSERT_TRUE(j);
    std::map<QString, qint64> ids;
    for (const Transfer& t : transfers) {
        SCOPED_TRACE(t.doc);
        EXPECT_EQ(OutcomeText(t.outcome), t.text);  // and back, through the rows read below
        ASSERT_GT(ids[t.doc] = j->Begin(Start(t.doc, t.at, t.port, t.machine)), 0);
        if (t.outcome == Outcome::Started) continue;
        EXPECT_TRUE(j->Complete(ids[t.doc], End(t.outcome, At(t.at).addMSecs(1500))));
        EXPECT_FALSE(j->Complete(ids[t.doc], End(t.outcome)));  // once only
    }
    EXPECT_FALSE(OutcomeFromText("finished"));
    EXPECT_FALSE(j->Complete(ids["O9"], End(Outcome::Started)));

    const auto rows = j->Rows({});
    ASSERT_EQ(rows.size(), std::size(transfers));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Transfer& t = transfers[std::size(transfers) - 1 - i];
        const JournalRow& r = rows[i];
        SCOPED_TRACE(t.doc);
        EXPECT_EQ(r.id, ids[t.doc]);
        EXPECT_EQ(Fields(r.start), Fields(Start(t.doc, t.at, t.port, t.machine)));
        EXPECT_EQ(r.start.start.timeSpec(), Qt::UTC);
        EXPECT_EQ(r.host + " " + QString::number(r.pid),
                  ThisProcess().host + " " + QString::number(::getpid()));
        EXPECT_EQ(
            r.end ? Fields(*r.end) : "",
            t.outcome == Outcome::Started ? "" : Fields(End(t.outcome, At(t.at).addMSecs(1500))));
    }

    // clang-format off
    struct FilterCase { const char* name; JournalFilter filter; const char* docs; };
    const FilterCase filters[] = {
        {"since one's start", {.since = At("2024-03-05T13:00:00.000Z")}, "O11 O10 O9 O8 O7 O6 O5"},
        {"since a millisecond after", {.since = At("2024-03-01T09:30:00.126Z")}, "O11 O10 O9 O8 O7 O6 O5 O4 O3 O2"},
        {"since, in another zone", {.since = At("2024-03-07T16:00:00.000+09:00")}, "O11 O10 O9 O8 O7"},
        {"one port", {.port = "COM3"}, "O10 O4 O3 O2"},
        {"one machine", {.machine = "Mill 2"}, "O5 O4"},
        {"port and machine", {.port = "COM3", .machine = "Mill 2"}, "O4"},
        {"the newest two", {.limit = 2}, "O11 O10"},
        {"one outcome", {.machine = "Mill 1", .outcome = Outcome::NotFiled}, "O10"},
        {"nothing matches", {.port = "COM1"}, ""},
        {"until a start, without it", {.until = At("2024-03-03T11:00:00.000Z")}, "O2 O1 O0"},
        {"a name holding O1", {.document = "O1"}, "O11 O10 O1"},
        {"a name holding the wildcard", {.document = "O_"}, ""},
        {"older than O7, by its start", {.limit = 3, .before = ids["O7"]}, "O6 O5 O4"},
        {"older than O1", {.before = ids["O1"]}, "O0"},
        {"another direction", {.direction = "receive"}, ""},
        {"one row", {.id = ids["O4"]}, "O4"},
    };
    // clang-format on
    for (const FilterCase& c : filters) {
        SCOPED_TRACE(c.name);
        QStringList docs;
        for (const JournalRow& r : j->Rows(c.filter))
            docs << r.start.documentName;
        EXPECT_EQ(docs.join(' '), c.docs);
    }

    EXPECT_TRUE(j->SetMachineState("Mill 2", "running", At("2024-03-01T08:00:00.000Z"), "running"));
    EXPECT_TRUE(j->SetMachineState("Mill 1", "idle", At("2024-03-01T09:00:00.000Z"), "idle"));
    EXPECT_TRUE(j->SetMachineState("Mill 2", "alarm 1", At("2024-03-01T10:00:00.500Z"), "alarm"));
    EXPECT_TRUE(j->SetMachineState("Mill 2", "alarm", At("2024-03-01T10:00:00.500Z"), "alarm"));
    // The day's changes, with the state each machine was in when it began.
    QStringList changes;
    for (const StateChange& c : j->StateChanges(At("2024-03-01T09:30:00.000Z")))
        changes << c.machine + " " + c.kind + " " + c.at.toString(Qt::ISODateWithMs);
    EXPECT_EQ(changes.join(", "),
              "Mill 2 running 2024-03-01T08:00:00.000Z, Mill 1 idle "
              "2024-03-01T09:00:00.000Z, Mill 2 alarm 2024-03-01T10:00:00.500Z");
    QStringList machines;
    for (const MachineState& m : j->Machines()) {
        machines << m.name + " " + m.state + " " + m.since.toString(Qt::ISODateWithMs);
        EXPECT_GE(m.updatedAt, QDateTime::currentDateTimeUtc().addSecs(-60));
    }
    EXPECT_EQ(machines.join(", "),
              "Mill 1 idle 2024-03-01T09:00:00.000Z, Mill 2 alarm 2024-03-01T10:00:00.500Z");
    // Forgetting old rows keeps each machine's last change.
    EXPECT_GE(j->Prune(At("2024-03-02T00:00:00.000Z")), 0);
    changes.clear();
    for (const StateChange& c : j->StateChanges(At("2024-03-01T00:00:00.000Z")))
        changes << c.machine + " " + c.kind;
    EXPECT_EQ(changes.join(", "), "Mill 1 idle, Mill 2 alarm");
}

TEST_P(JournalTest, AStartedRowIsInterruptedOnlyOnceItsProcessHasGone) {
    // Children that wait to be killed: the first runs on, the second is
    // killed and reaped, the third killed and not yet reaped.
    pid_t kids[3];
    ProcessId ids[3];
    for (int k = 0; k < 3; ++k) {
        kids[k] = Child([] { return ::pause() == 0; });
        ids[k] = ProcessOnThisHost(kids[k]).value();
        if (k > 0) ::kill(kids[k], SIGKILL);
    }
    Wait(kids[1]);
    siginfo_t info;
    ::waitid(P_PID, static_cast<id_t>(kids[2]), &info, WEXITED | WNOWAIT);
    const ProcessId &running = ids[0], &ended = ids[1];
    // clang-format off
    struct Case { const char* name; ProcessId by; bool interrupted; };
    const Case cases[] = {
        {"this program", ThisProcess(), false},
        {"another program still running", running, false},
        {"a program that has ended", ended, true},
        {"a program that has ended, not yet reaped", ids[2], true},
        {"its pid now another program's", {running.host, running.pid, running.start + 1}, true},
        {"another host's program", {"elsewhere", ended.pid, ended.start}, false},
    };
    // clang-format on
    if (auto writer = Open()) {
        for (const Case& c : cases)
            ASSERT_GT(writer->Begin(Start(c.name), c.by), 0);
    }
    auto j = Open();
    ASSERT_TRUE(j);
    EXPECT_EQ(j->InterruptedAtOpen(), 3);
    std::map<QString, JournalRow> rows;
    for (JournalRow& r : j->Rows({}))
        rows[r.start.documentName] = r;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JournalRow& r = rows[c.name];
        ASSERT_EQ(r.end.has_value(), c.interrupted);
        EXPECT_EQ(j->Complete(r.id, End(Outcome::Done)), !c.interrupted);
        if (!c.interrupted) continue;
        EXPECT_EQ(Fields(*r.end).section('|', 1), kInterrupted);
        EXPECT_GE(r.end->end, QDateTime::currentDateTimeUtc().addSecs(-60));
    }
    ::kill(kids[0], SIGKILL);
    EXPECT_EQ(Wait(kids[0]) + Wait(kids[2]), 2 * SIGKILL);
}

// Stations of this host and of others holding machines, each running or
// not; this one asks for machines by name and by port.
TEST_P(JournalTest, AMachineIsServedByOneRunningStationAtATime) {
    const pid_t kids[2] = {Child([] { return ::pause() == 0; }), Child([] { return true; })};
    const ProcessId running = ProcessOnThisHost(kids[0]).value(), gone{running.host, kids[1], 1};
    EXPECT_EQ(Wait(kids[1]), 0);
    // clang-format off
    struct Other { const char* name; ProcessId by; const char* boot; qint64 beatMs; bool leaves; bool running; };
    const Other others[] = {
        {"live here", running, "", 60000, false, true},
        {"gone here", gone, "", 60000, false, false},
        {"elsewhere", {"elsewhere", kids[1], 1}, "another boot", 60000, false, true},
        // A host of the same name (a cloned PC): its pids say nothing here.
        {"this name, another boot", gone, "another boot", 60000, false, true},
        {"quiet", {"elsewhere", kids[1], 1}, "another boot", 1, false, false},
        {"stopped", running, "", 60000, true, false},
    };
    // clang-format on
    std::vector<std::unique_ptr<Journal>> stations;
    for (const Other& o : others) {
        SCOPED_TRACE(o.name);
        stations.push_back(Open());
        Journal& j = *stations.back();
        Holder h;
        ASSERT_EQ(j.Join(o.name, o.beatMs, o.by, *o.boot ? o.boot : ThisBoot(), &h), Claim::Granted)
            << j.LastError().toStdString();
        for (const char* suffix : {"", "-b"}) {
            ASSERT_EQ(
                j.ClaimMachine(o.name + QString(suffix), "port of " + QString(o.name) + suffix, &h),
                Claim::Granted)
                << j.LastError().toStdString();
        }
        if (o.leaves) {
            EXPECT_TRUE(j.Leave());
        }
    }
    auto me = Open();
    ASSERT_TRUE(me);
    Holder h;
    ASSERT_EQ(me->Join("me", 60000, &h), Claim::Granted);
    // Three beats unheard, by the journal's clock.
    EXPECT_TRUE(testing::WaitFor([&] {
        for (const StationRow& s : me->Stations())
            if (s.name == "quiet") return !s.running;
        return false;
    }));
    for (const Other& o : others) {
        SCOPED_TRACE(o.name);
        // By name, then a machine of another name on its other machine's port.
        for (const auto& [machine, port] :
             {std::pair{QString(o.name), QString("mine")},
              std::pair{"mine for " + QString(o.name), "port of " + QString(o.name) + "-b"}}) {
            Holder holder;
            EXPECT_EQ(me->ClaimMachine(machine, port, &holder),
                      o.running ? Claim::Held : Claim::Granted);
            EXPECT_EQ(holder.station.name, o.name);
            EXPECT_EQ(holder.machine, o.name + QString(machine == o.name ? "" : "-b"));
        }
    }
    // Its own, again; and one nobody has.
    EXPECT_EQ(me->ClaimMachine("gone here", "mine", &h), Claim::Granted);
    EXPECT_EQ(me->ClaimMachine("new", "port of new", &h), Claim::Granted);
    EXPECT_EQ(me->HeldMachines().join(", "),
              "gone here, mine for gone here, mine for quiet, mine for stopped, new, quiet, "
              "stopped");
    // States are written only for machines held.
    EXPECT_TRUE(me->SetMachineState("new", "idle", {}));
    EXPECT_FALSE(me->SetMachineState("live here", "idle", {}));
    EXPECT_NE(me->LastError().indexOf("the station me does not hold it"), -1);

    // A name taken by a station that runs is refused; one whose station has
    // gone is taken, and its first process hears so at its next beat.
    auto again = Open();
    EXPECT_EQ(again->Join("live here", 60000, &h), Claim::Held);
    EXPECT_EQ(h.station.process.pid, kids[0]);
    EXPECT_EQ(again->Join("gone here", 60000, &h), Claim::Granted);
    EXPECT_EQ(stations[1]->Beat(&h), Claim::Held);
    EXPECT_EQ(h.station.process.pid, ::getpid());
    EXPECT_EQ(me->Beat(&h), Claim::Granted);

    ::kill(kids[0], SIGKILL);
    EXPECT_EQ(Wait(kids[0]), SIGKILL);
}

// Two stations asking for the same machines at once: each is granted to one.
TEST_P(JournalTest, TwoStationsClaimingAtOnceGetEachMachineOnce) {
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    // Both on behalf of this program, so that neither is taken as gone when
    // the other has finished first.
    const ProcessId self = ThisProcess();
    std::vector<pid_t> stations;
    for (const char* name : {"a", "b"}) {
        stations.push_back(Child([&] {
            QString why;
            auto j = Journal::Open(where_, &why);
            Holder h;
            if (!j || j->Join(name, 60000, self, ThisBoot(), &h) != Claim::Granted) return false;
            std::ofstream granted(dir_.filePath(name).toStdString());
            if (::close(gate[1]) != 0 || ::read(gate[0], gate, 1) != 0) return false;
            for (int i = 0; i < 40; ++i) {
                const Claim c = j->ClaimMachine(QString::number(i), QString::number(i), &h);
                if (c == Claim::Failed) return false;
                if (c == Claim::Granted) granted << i << "\n";
            }
            return true;
        }));
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (const pid_t pid : stations)
        EXPECT_EQ(Wait(pid), 0);
    std::multiset<int> granted;
    for (const char* name : {"a", "b"}) {
        std::ifstream in(dir_.filePath(name).toStdString());
        for (int i; in >> i;)
            granted.insert(i);
    }
    EXPECT_EQ(granted.size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(granted.count(i), 1u) << i;
}

TEST_P(JournalTest, TwoProgramsWritingAtOnceLoseNoRow) {
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    // Both wait at the gate, then open the new journal and write together.
    std::vector<pid_t> writers;
    for (const char* prefix : {"a", "b"}) {
        writers.push_back(Child([&] {
            return ::close(gate[1]) == 0 && ::read(gate[0], gate, 1) == 0 &&
                   WriteTransfers(where_, prefix, 200);
        }));
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (const pid_t pid : writers)
        EXPECT_EQ(Wait(pid), 0);
    auto j = Open();
    ASSERT_TRUE(j);
    std::set<QString> names;
    for (const JournalRow& r : j->Rows({})) {
        EXPECT_TRUE(r.end && r.end->outcome == Outcome::Done) << r.id;
        names.insert(r.start.documentName);
    }
    EXPECT_EQ(names.size(), 400u);
}

TEST_P(JournalTest, AKilledWriterLeavesOnlyWholeRows) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    const int kills = 5;
    for (int k = 0; k < kills; ++k) {
        const pid_t writer = Child([&] { return WriteTransfers(where_, "k", 1'000'000); });
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution(50, 250)(random)));
        ::kill(writer, SIGKILL);
        ASSERT_EQ(Wait(writer), SIGKILL) << "the writer stopped before it was killed";
    }
    auto j = Open();
    ASSERT_TRUE(j);
    EXPECT_LE(j->InterruptedAtOpen(), 1);  // each writer marked its predecessor's
    const auto rows = j->Rows({});
    EXPECT_GT(rows.size(), static_cast<std::size_t>(kills));
    int interrupted = 0;
    for (const JournalRow& r : rows) {
        ASSERT_TRUE(r.end) << r.id;
        interrupted += r.end->outcome == Outcome::Interrupted;
        EXPECT_EQ(Fields(*r.end).section('|', 1), r.end->outcome == Outcome::Interrupted
                                                      ? kInterrupted
                                                      : "done|Sent.\nline two|12|" + QString(kSha))
            << r.id;
    }
    EXPECT_LE(interrupted, kills);
}

// Every document's bytes are kept, whatever they hold; a receive not filed is
// filed later; old rows go with their documents, but never a started row nor
// a document that is nowhere else.
TEST_P(JournalTest, KeepsDocumentsFilesLateAndForgetsOldRows) {
    auto j = Open();
    ASSERT_TRUE(j);
    const QByteArray binary("%\0\xff\r\n" + QByteArray(20000, 'G'), 20005);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // clang-format off
    struct Row { const char* doc; qint64 ageDays; Outcome outcome; QByteArray bytes; bool pruned; };
    const Row rows[] = {
        {"old done", 400, Outcome::Done, "%01\r\nM30\r\n", true},
        {"old, no document", 400, Outcome::NoResponse, {}, true},
        {"old, not filed", 400, Outcome::NotFiled, binary, false},
        {"old, still started", 400, Outcome::Started, {}, false},
        {"recent", 300, Outcome::Done, binary, false},
    };
    // clang-format on
    std::map<QString, qint64> ids;
    for (const Row& r : rows) {
        TransferStart s = Start(r.doc);
        s.start = now.addDays(-r.ageDays);
        ids[r.doc] = j->Begin(s);
        if (r.outcome != Outcome::Started) {
            ASSERT_TRUE(j->Complete(ids[r.doc], {s.start.addSecs(2),
                                                 r.outcome,
                                                 "m",
                                                 r.bytes.size(),
                                                 Sha256Hex(r.bytes),
                                                 {},
                                                 r.bytes}))
                << j->LastError().toStdString();
        }
    }
    EXPECT_EQ(j->Prune(now.addDays(-365)), 2);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.doc);
        const auto kept = j->Document(ids[r.doc]);
        EXPECT_EQ(kept.value_or("none"), r.pruned || r.bytes.isEmpty() ? "none" : r.bytes);
        const QString why = r.pruned ? QStringLiteral("there is no transfer %1").arg(ids[r.doc])
                            : r.bytes.isEmpty() ? QStringLiteral("it keeps no document")
                                                : QString();
        EXPECT_TRUE(why.isEmpty() ? j->LastError().isEmpty() : j->LastError().endsWith(why))
            << j->LastError().toStdString();
    }
    const qint64 notFiled = ids["old, not filed"];
    EXPECT_TRUE(j->Filed(notFiled, "/in/01_x.txt"));
    EXPECT_FALSE(j->Filed(notFiled, "/in/01_x.txt"));  // once only
    JournalRow filed;
    for (JournalRow& r : j->Rows({.outcome = Outcome::Done}))
        if (r.id == notFiled) filed = r;
    ASSERT_TRUE(filed.end);
    EXPECT_EQ(filed.start.documentPath + " " + filed.start.documentName + " " + filed.end->message,
              "/in/01_x.txt 01_x.txt m\nFiled later, as /in/01_x.txt.");
    // Filed, it is an old row like any other.
    EXPECT_EQ(j->Prune(now.addDays(-365)), 1);
}

// A server stopped and started again, a disk that fills and empties: the
// calls meanwhile fail at once and quietly, the loss and the return are each
// said once, and the end of the transfer under way is written once it can be.
TEST_P(JournalTest, AJournalThatCannotBeWrittenIsTriedAgainAndSaysSoOnce) {
    std::unique_ptr<testing::SmallDisk> disk;
    std::function<void()> lose, restore;
    if (GetParam()) {
        lose = [this] { server_->Stop(); };
        restore = [this] { server_->Start(); };
    } else {
        disk = std::make_unique<testing::SmallDisk>("2M");
        if (!disk->ok() && ::getuid() != 0) GTEST_SKIP() << disk->why;
        ASSERT_TRUE(disk->ok()) << disk->why;
        where_ = QString::fromStdString(disk->Path("journal.sqlite"));
        const std::string filler = disk->Path("filler");
        lose = [filler] {
            std::ofstream f(filler);
            const std::string block(4096, 'x');
            while (f.write(block.data(), block.size()) && f.flush()) {
            }
        };
        restore = [filler] { std::remove(filler.c_str()); };
    }
    auto j = Open();
    ASSERT_TRUE(j);
    QStringList notices;
    j->SetOnNotice([&](const QString& n) { notices << n; });
    const qint64 id = j->Begin(Start("O1"));
    ASSERT_GT(id, 0);
    const TransferEnd end{QDateTime::currentDateTimeUtc(), Outcome::Done, "Sent.", 40000, kSha, {},
                          QByteArray(40000, 'G')};
    lose();
    EXPECT_FALSE(j->Complete(id, end));
    const auto since = j->Unavailable();
    ASSERT_TRUE(since);
    static int warnings = 0;
    const auto previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString&) { ++warnings; });
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 1000; ++i)
        EXPECT_FALSE(j->SetMachineState("Mill 1", "idle", {}) || j->Available());
    EXPECT_LT(t.elapsed(), 500);
    EXPECT_TRUE(j->LastError().contains("it is unavailable since")) << j->LastError().toStdString();
    restore();
    t.restart();
    EXPECT_TRUE(testing::WaitFor([&] { return j->Available(); },
                                 std::chrono::milliseconds{kJournalLongestRetryMs + 3000}));
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, 0);
    EXPECT_TRUE(j->Complete(id, end)) << j->LastError().toStdString();
    EXPECT_EQ(j->Document(id).value_or(""), end.document);
    EXPECT_FALSE(j->Unavailable());
    ASSERT_EQ(notices.size(), 2) << notices.join('\n').toStdString();
    EXPECT_TRUE(notices[0].startsWith("The journal " + j->Describe() + " cannot be written: "))
        << notices[0].toStdString();
    EXPECT_TRUE(notices[1].startsWith("The journal " + j->Describe() + " can be written again"))
        << notices[1].toStdString();
}

// A program that could not record its transfers' ends leaves them on this
// host: the next program of its user to open the journal writes them, as
// late, over what another's found; an end whose bytes were lost still says
// that the transfer ended.
TEST_P(JournalTest, EndsKeptOnThisHostAreWrittenByTheNextProgramNeverInterrupted) {
    const QString mine = dir_.filePath("mine"), others = dir_.filePath("others");
    ::setenv("XDG_DATA_HOME", qPrintable(mine), 1);
    const TransferEnd end{
        At("2024-03-01T08:00:02.000Z"), Outcome::Done, "Sent.", 5, kSha, "/in/01.txt", "%01\r\n"};
    const pid_t child = Child([&] {
        QString why;
        const auto j = Journal::Open(where_, &why);
        if (!j) return false;
        const qint64 kept = j->Begin(Start("kept")), lost = j->Begin(Start("lost"));
        j->Begin(Start("nothing kept"));
        return j->KeepEnd(kept, end) && j->KeepEnd(lost, end);
    });
    ASSERT_EQ(Wait(child), 0);
    // Its bytes lost, the file that says it ended is left.
    const QStringList kept =
        QDir(mine + "/taplink/unrecorded")
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
            .replaceInStrings(QRegularExpression("^"), mine + "/taplink/unrecorded/");
    ASSERT_EQ(kept.size(), 1);
    const QStringList ends = QDir(kept[0]).entryList({"*.end"}, QDir::Files, QDir::Name);
    ASSERT_EQ(ends.size(), 2);
    ASSERT_TRUE(QFile::resize(kept[0] + "/" + ends[1], 0));

    // clang-format off
    struct Case { const char* who; const char* home; int written, interrupted; const char *kept, *lost, *nothing; };
    const Case cases[] = {
        {"another user's program", "others", 0, 3, "interrupted", "interrupted", "interrupted"},
        {"the same user's", "mine", 2, 0, "done", "ended, result not recorded", "interrupted"},
        {"and the next", "mine", 0, 0, "done", "ended, result not recorded", "interrupted"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        ::setenv("XDG_DATA_HOME", qPrintable(c.home == std::string("mine") ? mine : others), 1);
        auto j = Open();
        ASSERT_TRUE(j);
        EXPECT_EQ(j->KeptEndsWritten(), c.written);
        EXPECT_EQ(j->InterruptedAtOpen(), c.interrupted);
        // Newest first: begun in this order.
        const auto rows = j->Rows({});
        ASSERT_EQ(rows.size(), 3u);
        for (const auto& [row, outcome] : {std::pair{2, c.kept}, {1, c.lost}, {0, c.nothing}}) {
            const JournalRow& r = rows[static_cast<std::size_t>(row)];
            EXPECT_EQ(r.end ? OutcomeText(r.end->outcome) : "started", outcome) << row;
        }
    }
    ::unsetenv("XDG_DATA_HOME");
    auto j = Open();
    const JournalRow late = j->Rows({}).at(2);
    ASSERT_TRUE(late.end);
    EXPECT_EQ(Fields(*late.end),
              "2024-03-01T08:00:02.000Z|done|Sent.\n" + QString(kRecordedLateNote) + "|5|" + kSha);
    EXPECT_EQ(late.start.documentPath, "/in/01.txt");
    EXPECT_EQ(j->Document(late.id).value_or(""), "%01\r\n");
    EXPECT_TRUE(QDir(kept[0]).entryList({"*.end"}, QDir::Files).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, JournalTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "PostgreSQL" : "SQLite"; });

// A program that stays up and writes on, as the station does, folds the
// SQLite log back from its event loop: it stays small however much goes in.
TEST(JournalLog, StaysSmallWhileAProgramWritesOn) {
    QTemporaryDir dir;
    QString why;
    auto j = Journal::Open(dir.filePath("j.sqlite"), &why);
    ASSERT_TRUE(j) << why.toStdString();
    const QByteArray document(16 * 1024, 'G');
    qint64 largest = 0;
    // About 15 MB through the log.
    for (int i = 0; i < 600; ++i) {
        const qint64 id = j->Begin(Start("O1"));
        ASSERT_TRUE(
            j->Complete(id, {{}, Outcome::Done, "Sent.", document.size(), kSha, {}, document}));
        QCoreApplication::processEvents();
        largest = std::max(largest, QFileInfo(dir.filePath("j.sqlite-wal")).size());
    }
    EXPECT_LT(largest, 8 << 20);
}

TEST(JournalOpen, AJournalThatCannotBeOpenedSaysWhichAndWhyAtOnce) {
    QTemporaryDir dir;
    std::ofstream(dir.filePath("file").toStdString()) << "not a database";
    // clang-format off
    struct Case { const char *name, *where, *error; };
    const Case cases[] = {
        {"a folder that is not there", "%1/no/j", "SQLite %1/no/j: the folder %1/no does not exist"},
        {"a folder", "%1", "SQLite %1: it is a folder"},
        {"under a file", "%1/file/j", "SQLite %1/file/j: %1/file is not a folder"},
        {"not a database", "%1/file", "SQLite %1/file: file is not a database"},
        {"where no file can be made", "/sys/j", "SQLite /sys/j: it cannot be created: Permission denied"},
        {"no server at the socket", "postgresql://postgres@/j?host=%1",
         "PostgreSQL postgres@[%1]/j: connection to server on socket \"%1/.s.PGSQL.5432\" failed: No such file or directory"},
        {"no server at the port", "postgresql://op:secret@127.0.0.1:1/j",
         "PostgreSQL op@127.0.0.1:1/j: connection to server at \"127.0.0.1\", port 1 failed: Connection refused"},
        {"not a database's URL", "postgresql://op:secret@host",
         "postgresql://op:***@host: a PostgreSQL journal is written postgresql://USER@HOST[:PORT]/DB"},
        {"a setting not taken", "postgres://op@/j?sslmode=require", "postgres://op@/j?sslmode=require: sslmode is not taken here"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString why;
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(Journal::Open(QString(c.where).replace("%1", dir.path()), &why));
        EXPECT_LT(t.elapsed(), 2000);
        EXPECT_TRUE(
            why.startsWith("Cannot open the journal " + QString(c.error).replace("%1", dir.path())))
            << why.toStdString();
        EXPECT_FALSE(why.contains('\n') || why.contains("secret"));
    }
    QString why = "unchanged";
    EXPECT_FALSE(Journal::Open("none", &why));
    EXPECT_EQ(why, "");
    // The window and the command line, whatever their names, share one.
    ::setenv("XDG_DATA_HOME", qPrintable(dir.path()), 1);
    const auto j = Journal::Open("", &why);
    ASSERT_TRUE(j) << why.toStdString();
    EXPECT_EQ(j->Describe(), "SQLite " + dir.path() + "/taplink/journal.sqlite");
}

TEST(JournalListing, PrintsTheRowsAsAskedAndSaysWhatIsWrong) {
    ::setenv("TZ", "UTC", 1);  // the listing's times are local
    ::tzset();
    QTemporaryDir dir;
    const QString path = dir.filePath("j.sqlite");
    if (QString why; auto j = Journal::Open(path, &why)) {
        TransferStart s = Start("O1", "2024-03-01T08:00:00.000Z");
        s.model = "R40/R60";
        j->Complete(j->Begin(s), {At("2024-03-01T08:00:02.500Z"),
                                  Outcome::Done,
                                  "Program sent.\nsecond line",
                                  1234,
                                  kSha,
                                  {},
                                  QByteArray("%01\r\n\0\xff", 7)});
        s = Start("O22", "2024-03-01T09:00:00.000Z", "COM3", "Mill 1");
        s.direction = "receive";
        j->Complete(j->Begin(s),
                    {At("2024-03-01T09:01:15.000Z"), Outcome::NoResponse, "No.", 0, ""});
        j->Begin(Start("O3", "2024-03-02T10:00:00.000Z"));
        j->SetMachineState("Mill 1", "alarm", At("2024-03-01T07:00:00.000Z"));
    }
    {
        std::ostringstream out, err;
        ASSERT_EQ(RunJournalListing({"journal", "--journal", path, "--json", "--since",
                                     "2024-03-01T08:00:00.000Z"},
                                    out, err),
                  0);
        const QJsonArray rows =
            QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).array();
        ASSERT_EQ(rows.size(), 3);
        EXPECT_TRUE(rows[0]["ended_at"].isNull() && rows[0]["bytes"].isNull());
        QJsonObject o1 = rows[2].toObject();
        EXPECT_EQ(o1.take("host"), ThisProcess().host);
        EXPECT_EQ(o1.take("pid").toInteger(), ::getpid());
        EXPECT_EQ(o1.take("process_start").toInteger(), ThisProcess().start);
        // clang-format off
    EXPECT_EQ(QJsonDocument(o1).toJson(QJsonDocument::Compact).toStdString(),
              R"({"bytes":1234,"direction":"send","document_name":"O1","document_path":"/home/op/O1.txt","ended_at":"2024-03-01T08:00:02.500Z","id":1,"machine":"","message":"Program sent.\nsecond line",)"
              R"("model":"R40/R60","outcome":"done","port":"/dev/ttyS0","sha256":"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855","started_at":"2024-03-01T08:00:00.000Z","trace_path":"/tmp/t.trace"})");
        // clang-format on
    }
    // clang-format off
    struct Case { const char* name; QStringList args; int code; std::string out; const char* err; };
    const Case cases[] = {
        {"every transfer", {}, 0, R"(Started                Duration  Machine  Port        Model    Direction  Outcome      Bytes  Document  Message
2024-03-02 10:00:00                       /dev/ttyS0  R80      send       started             O3
2024-03-01 09:00:00  1 min 15 s  Mill 1   COM3        R80      receive    no response      0  O22       No.
2024-03-01 08:00:00       2.5 s           /dev/ttyS0  R40/R60  send       done          1234  O1        Program sent.
)", ""},
        {"since a day, one machine, the newest", {"--since", "2024-03-01", "--machine", "Mill 1", "--limit", "1"}, 0, R"(Started                Duration  Machine  Port  Model  Direction  Outcome      Bytes  Document  Message
2024-03-01 09:00:00  1 min 15 s  Mill 1   COM3  R80    receive    no response      0  O22       No.
)", ""},
        {"no machine named, no machine column", {"--since", "2024-03-02"}, 0, R"(Started              Duration  Port        Model  Direction  Outcome  Bytes  Document  Message
2024-03-02 10:00:00            /dev/ttyS0  R80    send       started         O3
)", ""},
        {"machines", {"--machines"}, 0, "Machine  State  Since                Updated\nMill 1   alarm  2024-03-01 07:00:00  20", ""},
        {"a date that is none", {"--since", "2024-02-30"}, 1, "", "--since takes YYYY-MM-DD or an ISO 8601 date and time, not 2024-02-30"},
        {"an option that is none", {"--colour"}, 1, "", "Unknown option 'colour'"},
        {"a word too many", {"O1"}, 1, "", "unexpected O1"},
        {"no journal there", {"--journal", "/no/j"}, 2, "", "Cannot open the journal SQLite /no/j: the folder /no does not exist"},
        {"no journal kept", {"--journal", "none"}, 2, "", "no journal is kept"},
        {"a document, byte for byte", {"--get", "1", "-o", "-"}, 0, {"%01\r\n\0\xff", 7}, ""},
        {"a document to a file", {"--get", "1", "-o", dir.filePath("o1")}, 0, "", ""},
        {"a transfer without its document", {"--get", "3", "-o", "-"}, 2, "", "reading the document of transfer 3: it keeps no document"},
        {"no such transfer", {"--get", "9", "-o", "-"}, 2, "", "there is no transfer 9"},
        {"a document to nowhere", {"--get", "1"}, 1, "", "--get needs -o FILE"},
        {"a document where none can be written", {"--get", "1", "-o", dir.filePath("no/o1")}, 1, "", "cannot write"},
        {"old transfers, none that old", {"--prune", "--keep-days", "36500"}, 0, "0 transfer(s) ended before 1", ""},
        {"old transfers, those ended", {"--prune"}, 0, "2 transfer(s) ended before 20", ""},
        {"and their documents", {"--get", "1", "-o", "-"}, 2, "", "there is no transfer 1"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out, err;
        EXPECT_EQ(RunJournalListing(QStringList{"journal", "--journal", path} + c.args, out, err),
                  c.code);
        EXPECT_EQ(out.str().substr(0, c.out.size()), c.out);
        EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
    }
    QFile o1(dir.filePath("o1"));
    EXPECT_TRUE(o1.open(QIODevice::ReadOnly));
    EXPECT_EQ(o1.readAll(), QByteArray("%01\r\n\0\xff", 7));

    // Machines of stations: one whose process has gone, one that runs.
    const pid_t gone = Child([] { return true; });
    EXPECT_EQ(Wait(gone), 0);
    QString why;
    auto dead = Journal::Open(path, &why), live = Journal::Open(path, &why);
    Holder h;
    ASSERT_EQ(dead->Join("floor-2", 60000, {"pc-2", gone, 1}, ThisBoot(), &h), Claim::Granted);
    ASSERT_EQ(live->Join("floor-1", 60000, &h), Claim::Granted);
    ASSERT_EQ(dead->ClaimMachine("Mill 2", "COM4", &h), Claim::Granted);
    ASSERT_EQ(live->ClaimMachine("Mill 3", "COM5", &h), Claim::Granted);
    live->SetMachineState("Mill 3", "idle", At("2024-03-01T06:00:00.000Z"));
    dead->SetMachineState("Mill 2", "waiting for the controller to output",
                          At("2024-03-01T06:00:00.000Z"));
    QDateTime seen;
    for (const StationRow& s : live->Stations())
        if (s.name == "floor-2") seen = s.lastSeen;
    std::ostringstream text, json, err;
    const QString at = seen.toLocalTime().toString("yyyy-MM-dd HH:mm:ss");
    ASSERT_EQ(RunJournalListing({"journal", "--journal", path, "--machines"}, text, err), 0);
    // Since when: since it was last seen.
    EXPECT_NE(
        text.str().find(
            ("\nMill 2   floor-2  station not running, last seen " + at + "  " + at).toStdString()),
        std::string::npos)
        << text.str();
    ASSERT_EQ(RunJournalListing({"journal", "--journal", path, "--machines", "--json"}, json, err),
              0);
    const QJsonArray machines =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.str())).array();
    ASSERT_EQ(machines.size(), 3);
    QStringList stations;
    for (const QJsonValue& m : machines) {
        stations << QStringList{m["name"].toString(),
                                m["state"].toString(),
                                m["station"].toString(),
                                m["station_host"].toString(),
                                m["station_running"].toVariant().toString(),
                                m["station_last_seen"].toString()}
                        .join('|');
    }
    EXPECT_EQ(stations.join('\n').toStdString(),
              QStringList({"Mill 1|alarm||||",
                           "Mill 2|waiting for the controller to output|floor-2|pc-2|false|" +
                               seen.toString(Qt::ISODateWithMs),
                           "Mill 3|idle|floor-1|" + ThisProcess().host + "|true|" +
                               machines[2]["station_last_seen"].toString()})
                  .join('\n')
                  .toStdString());
}

}  // namespace
}  // namespace taplink
