// The journal: one row for every transfer from every front end, in a SQLite
// file or a PostgreSQL database, written so that a killed program leaves
// either a started row (marked interrupted at the next start on its host) or
// a complete one, never half of one.
//
// A Journal owns one database connection and is used from the thread that
// opened it, as Qt's SQL connections must be.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "journal_text.h"

namespace taplink {

enum class Outcome {
    Started,
    Done,
    Refused,
    NotReady,
    NoResponse,
    PortFailure,
    WrongData,
    VerifiedIdentical,
    VerifiedDifferent,
    Interrupted,
    Stopped,          // by the operator, in the window
    NotFiled,         // received whole, kept in the journal until its folder takes it
    EndedUnrecorded,  // its program ended it, but no result of it reached the journal
};
// The stable text of each outcome, as stored and printed ("not ready", ...).
std::string OutcomeText(Outcome);
std::optional<Outcome> OutcomeFromText(std::string_view);

struct TransferStart {
    QDateTime start;                 // UTC; an invalid time means now
    QString port, model, direction;  // model: "R40/R60", "R80", "Memory"; direction: "send",
                                     // "receive", "verify"
    QString documentPath, documentName;
    QString machine;    // empty for the window and the command line; the station names machines
    QString tracePath;  // empty when no trace is written
};

struct TransferEnd {
    QDateTime end;  // UTC; an invalid time means now
    Outcome outcome = Outcome::Done;
    QString message;            // the message shown
    qint64 bytes = 0;           // size of the document as sent or received
    QByteArray sha256;          // hex, of the same bytes (empty when there was no document)
    QString documentPath = {};  // where a received document was kept; empty: as begun
    QByteArray document = {};   // the bytes themselves, kept by the journal (empty: none)
    // The message in no language; message is its original words. No key:
    // message alone (a row written before keys).
    JournalText text = {};
};

// Who writes a row: the host, the pid, and the process's start time in clock
// ticks since boot (field 22 of /proc/PID/stat), which tells a reused pid
// from the process that wrote the row.
struct ProcessId {
    QString host;
    qint64 pid = 0;
    qint64 start = 0;
};
ProcessId ThisProcess();
// Another process of this host; nullopt once it has gone.
std::optional<ProcessId> ProcessOnThisHost(qint64 pid);

struct JournalRow {
    qint64 id = 0;
    TransferStart start;
    std::optional<TransferEnd> end;  // absent while the row is started
    QString host;
    qint64 pid = 0;
    qint64 processStart = 0;
};

struct JournalFilter {
    std::optional<QDateTime> since = {};  // rows started at or after
    QString port = {};                    // empty: any
    QString machine = {};                 // empty: any
    int limit = 0;                        // 0 = all
    std::optional<Outcome> outcome = {};  // rows of this outcome only
    // The floor's history: a direction ("send", ...; empty: any), rows
    // started before until, document names holding this text (empty: any),
    // and the rows older than row before (0: from the newest), so that a
    // page of a million rows is found by the index, not by an offset.
    QString direction = {};
    std::optional<QDateTime> until = {};
    QString document = {};
    qint64 before = 0;
    qint64 id = 0;      // that row alone (0: any)
    qint64 fromId = 0;  // rows of this id and later ones, by id (0: any)
};

// When a machine's state became of another kind ("idle", "sending", "port
// lost", ...): what a day's strip is drawn from.
struct StateChange {
    QString machine, kind;
    QDateTime at;  // UTC
};

struct MachineState {
    QString name, state;
    QDateTime since, updatedAt;  // UTC
    QString station;             // the station that serves it; empty: none
};

// The boot of this host (/proc/sys/kernel/random/boot_id): a pid and start
// time name one process only together with it, whatever the host is called.
QString ThisBoot();

// A station that writes to the journal, and when it last said it runs.
struct StationRow {
    QString name;
    ProcessId process;
    QString boot;                   // see ThisBoot
    QDateTime startedAt, lastSeen;  // UTC, by the journal's clock
    qint64 beatMs = 0;              // how often it says it runs
    bool stopped = false;           // it stopped, and its machines are free
    bool running = false;           // as judged when read, see StationRunning
};
// Whether a station runs: it has not stopped, it has said so within its
// last three beats, and, on this host's boot, its process is still there.
bool StationRunning(const StationRow& station, const QDateTime& journalNow);

// What another station holds of what was asked for: the name it serves the
// machine under, and the station.
struct Holder {
    QString machine;
    StationRow station;
};
enum class Claim {
    Granted,
    Held,   // by a running station, in the Holder
    Failed  // LastError says why
};

// What the program writes for a row its process left started.
extern const char* const kInterruptedMessage;
// What an end written after its transfer, from memory or from this host's
// kept ends, adds to its message.
extern const char* const kRecordedLateNote;
// The message of a row whose program left word that it ended, and nothing more.
extern const char* const kEndedUnrecordedMessage;

// The first wait before a lost journal is tried again, doubling up to the
// longest: a restarted server is found within that, and one that stays away
// costs a try (one connection attempt, off this thread) no more often.
inline constexpr int kJournalFirstRetryMs = 1000;
inline constexpr int kJournalLongestRetryMs = 10000;
// The SQLite log is folded back into the file once it is larger than this,
// and cut back to the smaller size when it starts over.
inline constexpr qint64 kFoldLogAboveBytes = 2 << 20;
inline constexpr qint64 kLogKeptBytes = 1 << 20;

class Journal {
  public:
    // where: "" = journal.sqlite in the data folder of the TapLink programs
    //       (created); "none" = no journal (nullptr, and no error); a file
    //       path = SQLite there; "postgresql://USER[:PASSWORD]@HOST[:PORT]/DB"
    //       or "postgresql://USER@/DB?host=/socket/dir" = PostgreSQL.
    // Creates or migrates the tables, then marks this host's started rows
    // whose process has gone as interrupted. Returns nullptr with *error set
    // (one line naming the journal and the reason) when it cannot be opened.
    static std::unique_ptr<Journal> Open(const QString& where, QString* error);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // "SQLite /path", or "PostgreSQL user@host/db" (a socket folder in
    // brackets: "PostgreSQL user@[/run/dir]/db"), for messages.
    QString Describe() const;
    // Rows that Open found left started by a process that has gone.
    int InterruptedAtOpen() const { return interruptedAtOpen_; }

    // Writes the row as started and commits before returning: a transfer
    // begins only after this. The row id, or 0 when the write failed.
    qint64 Begin(const TransferStart& start) { return Begin(start, ThisProcess()); }
    // The same on behalf of another process of this host.
    qint64 Begin(const TransferStart& start, const ProcessId& by);
    // Completes a started row in one statement. false on failure, or when the
    // row is not started (already complete, or found interrupted).
    bool Complete(qint64 id, const TransferEnd& end);
    // Newest first; empty with LastError() set when the read failed.
    std::vector<JournalRow> Rows(const JournalFilter& filter);
    // The bytes a row keeps; nullopt with LastError() set when there is no
    // such row, it keeps none, or the read failed.
    std::optional<QByteArray> Document(qint64 id);
    // A row received "not filed", once its document is in its folder: done,
    // kept at path, its message saying so.
    bool Filed(qint64 id, const QString& path);
    // Removes the rows (and their documents) that ended before the time;
    // rows still started and documents not yet filed stay. How many went, or
    // -1 with LastError() set.
    int Prune(const QDateTime& endedBefore);

    // An end that could not be written, kept in this host's data folder for
    // this journal (the row's process being this one) until a program opens
    // the journal again, which writes it with kRecordedLateNote. Should even
    // its bytes not fit, the word that it ended is kept and the row becomes
    // "ended, result not recorded", not interrupted. false when nothing could
    // be kept.
    bool KeepEnd(qint64 id, const TransferEnd& end);
    // Forgets a kept end once it is written.
    void ForgetKeptEnd(qint64 id);
    // Ends kept by this host's programs that Open (or a return) wrote.
    int KeptEndsWritten() const { return keptEndsWritten_; }

    // Once this journal serves a station (Join), a state is written only
    // for a machine the station holds.
    // kind: the state's first words ("port lost"); a change of kind is
    // kept in the state changes too (none when kind is empty).
    bool SetMachineState(const QString& name, const QString& state, const QDateTime& since,
                         const QString& kind = {});
    std::vector<MachineState> Machines();  // by name
    // The changes since the time, oldest first, with the last one before it
    // of each machine (the state the time began in).
    std::vector<StateChange> StateChanges(const QDateTime& since);

    // Several stations share one journal, each machine served by one of
    // them at a time. Join names the station this journal writes for;
    // Held while another station that runs has the name.
    Claim Join(const QString& station, qint64 beatMs, Holder* holder) {
        return Join(station, beatMs, ThisProcess(), ThisBoot(), holder);
    }
    // The same on behalf of another process, of this host or another.
    Claim Join(const QString& station, qint64 beatMs, const ProcessId& by, const QString& boot,
               Holder* holder);
    // The station runs on. Held when its name is another process's now (it
    // was taken as not running, and another station took the name).
    Claim Beat(Holder* holder);
    // The station stops: every machine it held is free at once.
    bool Leave();
    // The machine, to be served by this station. Held while a station that
    // runs serves one of the same name, or one whose portKey is the same.
    // Granted in one transaction, so that of two stations asking at once
    // one only has it; a machine of the same port held by a station that
    // has gone is taken from it. The Holder on Granted: the station that
    // held it before, if any.
    Claim ClaimMachine(const QString& machine, const QString& portKey, Holder* holder);
    // The machines this station holds, by name.
    QStringList HeldMachines() const;
    // Rows of this station's machines (and of no station's) not in keep
    // leave the machine table.
    bool ForgetMachines(const QStringList& keep);
    std::vector<StationRow> Stations() const;  // by name

    // Why the last call failed; empty after one that succeeded.
    QString LastError() const { return lastError_; }

    // A journal that has failed a write (a server gone, a full disk) is
    // unavailable until one succeeds: its calls fail at once meanwhile,
    // without touching the connection, and it is tried again after
    // kJournalFirstRetryMs, then twice as long each time. Available() never
    // waits: it says whether a write may be tried now (a lost server is
    // tried off this thread, and reconnected once it answers).
    bool Available();
    // Tries a lost connection again now, waiting for it; for a program with
    // nothing else to do meanwhile. Whether a write may be tried.
    bool Reconnect();
    // Since when, and why, while it is unavailable.
    std::optional<std::pair<QDateTime, QString>> Unavailable() const;
    // Told once when the journal becomes unavailable, once when it returns.
    void SetOnNotice(std::function<void(const QString&)> notice) { notice_ = std::move(notice); }

  private:
    enum class Engine { SQLite, PostgreSQL };
    struct Outage;
    Journal(Engine engine, QString connection, QString description);
    bool Prepare(QString* why);
    bool Migrate(QString* why);
    void MarkInterrupted();
    bool Fail(const QString& what, const QString& why) const;
    Claim Failed(const QString& what, const QString& why);
    bool FailedStations(const QString& what, const QString& why);
    // A transaction of the stations' tables: one at a time across every
    // program of the journal.
    bool BeginStations(QString* why);
    void EndStations(bool commit, QString* why);
    std::optional<QDateTime> Now(QString* why) const;  // by the journal's clock
    bool ReadStations(QSqlQuery& q, const QDateTime& now, std::vector<Holder>* into,
                      QString* why) const;
    // Binds the station's name and process after the rest, and runs q: false
    // when it failed, or changed no row (q.numRowsAffected() is 0).
    bool ForThisStation(QSqlQuery& q, QString* why);
    // A statement failed: whether the journal is now unavailable (said once).
    bool Lost(const QString& why);
    void Returned();
    // While unavailable and not yet to be tried again: fails the call.
    bool Held(const QString& what, bool write);
    // The same for a reader that tries nothing: fails while a server is lost.
    bool Away(const QString& what) const;
    // After every write that went: a return, and the log's size.
    void Wrote();
    void Committed();
    void Fold();
    bool KeepKind(const QString& name, const QString& kind, const QDateTime& since,
                  const QString& what);
    bool WriteEnd(qint64 id, const TransferEnd& end, const ProcessId* by, int* rows, QString* why);
    int WriteKeptEnds();
    QString KeptFolder() const;

    Engine engine_;
    QString connection_;
    QString description_;
    QSqlDatabase db_;
    QString station_;  // see Join
    ProcessId stationProcess_;
    QString stationBoot_;
    int interruptedAtOpen_ = 0;
    int keptEndsWritten_ = 0;
    mutable QString lastError_;
    std::unique_ptr<Outage> outage_;
    std::function<void(const QString&)> notice_;
    bool foldPosted_ = false;
    QHash<QString, QString> lastKind_;  // by machine: the kind last kept
    std::unique_ptr<QObject> foldContext_;
};

// Hex SHA-256 of the bytes, for TransferEnd::sha256.
QByteArray Sha256Hex(const QByteArray& bytes);

}  // namespace taplink
