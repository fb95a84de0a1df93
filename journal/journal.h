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
#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    Stopped  // by the operator, in the window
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
};

struct MachineState {
    QString name, state;
    QDateTime since, updatedAt;  // UTC
};

// What the program writes for a row its process left started.
extern const char* const kInterruptedMessage;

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
    std::vector<JournalRow> Rows(const JournalFilter& filter) const;

    bool SetMachineState(const QString& name, const QString& state, const QDateTime& since);
    std::vector<MachineState> Machines() const;  // by name

    // Why the last call failed; empty after one that succeeded.
    QString LastError() const { return lastError_; }

  private:
    enum class Engine { SQLite, PostgreSQL };
    Journal(Engine engine, QString connection, QString description);
    bool Prepare(QString* why);
    bool Migrate(QString* why);
    void MarkInterrupted();
    bool Fail(const QString& what, const QString& why) const;

    Engine engine_;
    QString connection_;
    QString description_;
    QSqlDatabase db_;
    int interruptedAtOpen_ = 0;
    mutable QString lastError_;
};

// Hex SHA-256 of the bytes, for TransferEnd::sha256.
QByteArray Sha256Hex(const QByteArray& bytes);

}  // namespace taplink
