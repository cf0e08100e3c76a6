// The class's SQLite file (see store.hpp).
#include "store.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// What a class's file says it is (PRAGMA application_id): "Hzcl".
constexpr long long applicationId = 0x487a636c;
// The writes committed together at most.
constexpr std::size_t batchMost = 512;

// The CHECK on one allows a single row in class, so a second insert fails. UNIQUE (student,
// made_id) refuses the same answer sent twice, and answers_tour_once lets a student answer each
// tour question once; the views count on this when they key tour answers by student and question.
const char* const schema = R"(
CREATE TABLE class (
  one INTEGER PRIMARY KEY CHECK (one = 1),
  code TEXT NOT NULL,
  key TEXT NOT NULL,
  problem TEXT NOT NULL,
  tour TEXT NOT NULL,
  created INTEGER NOT NULL,
  held INTEGER
);
CREATE TABLE students (
  id INTEGER PRIMARY KEY,
  verifier TEXT NOT NULL,
  name TEXT NOT NULL,
  number TEXT NOT NULL,
  joined INTEGER NOT NULL
);
CREATE TABLE answers (
  id INTEGER PRIMARY KEY,
  student INTEGER NOT NULL REFERENCES students (id),
  made_id TEXT NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('tour', 'exercise', 'perform')),
  question TEXT NOT NULL,
  stop INTEGER,
  key TEXT NOT NULL,
  began INTEGER,
  given TEXT NOT NULL,
  words TEXT NOT NULL,
  correct INTEGER NOT NULL CHECK (correct IN (0, 1)),
  line INTEGER NOT NULL,
  made INTEGER NOT NULL,
  received INTEGER NOT NULL,
  problem TEXT,
  prompt TEXT NOT NULL,
  UNIQUE (student, made_id)
);
CREATE UNIQUE INDEX answers_tour_once ON answers (student, question) WHERE kind = 'tour';
CREATE TABLE holds (
  id INTEGER PRIMARY KEY,
  stop INTEGER,
  at INTEGER NOT NULL
);
)";

// The low byte of an SQLite code is its primary code: 778 & 0xff is 10, SQLITE_IOERR. A full disk
// can also surface as an I/O error, so the system's errno is asked too. It must run before another
// call on db replaces the error.
DbFailure failureOf(sqlite3* db, int code) {
    const int extended = sqlite3_extended_errcode(db);
    const bool full = (code & 0xff) == SQLITE_FULL || sqlite3_system_errno(db) == ENOSPC;
    return DbFailure{extended, full, sqlite3_errmsg(db)};
}

// NOMUTEX leaves out SQLite's own locking, so a connection must be used by one thread at a time:
// writer_ by the writing thread once it runs, reader_ under readMutex_.
sqlite3* connect(const std::string& path) {
    sqlite3* db = nullptr;
    const int code = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                     nullptr);
    if (code != SQLITE_OK) {
        // A failed open usually still gives a handle, which holds the message and has to be
        // closed; it is null only when SQLite had no memory for it. The message is copied before
        // the close frees it.
        DbFailure failure{code, false, db ? sqlite3_errmsg(db) : sqlite3_errstr(code)};
        sqlite3_close(db);
        throw failure;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 10000);
    return db;
}

}  // namespace

// The statements go first: sqlite3_close refuses with SQLITE_BUSY while any is left, and the
// connection would stay open.
Db::~Db() {
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
}

void Db::fail(int code) const { throw failureOf(db_, code); }

// The cache is keyed by the pointer, not by the text, so sql must be a literal or otherwise keep
// its address and content as long as the Db lives. Two Rows of the same sql would share one
// statement, so one must be gone before the next is made.
sqlite3_stmt* Db::prepared(const char* sql) {
    auto found = statements_.find(sql);
    if (found != statements_.end()) return found->second;
    sqlite3_stmt* statement = nullptr;
    const int code = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (code != SQLITE_OK) fail(code);
    statements_.emplace(sql, statement);
    return statement;
}

void Db::bind(sqlite3_stmt* s, int at, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the argument may go before the statement is
    // stepped.
    sqlite3_bind_text(s, at, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

void Db::exec(const char* sql) {
    char* message = nullptr;
    const int code = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    // Freed before the throw so that it cannot leak; failureOf takes the text from the connection
    // instead.
    sqlite3_free(message);
    if (code != SQLITE_OK) fail(code);
}

bool Db::Row::next() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    db_.fail(code);
}

std::string Db::Row::text(int column) const {
    // The text is asked for before its length, since the conversion to UTF-8 may change the number
    // of bytes. A NULL column comes back as an empty string; use null() to tell them apart.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
}

Store::Store(const std::string& path) {
    // The file holds the teacher's key: only its owner reads it (SQLite
    // gives its -wal and -shm files the same mode).
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw DbFailure{SQLITE_CANTOPEN, false, std::string("cannot open it: ") + std::strerror(errno)};
    ::close(fd);
    writer_ = std::make_unique<Db>(connect(path));
    Db& db = *writer_;
    db.exec("PRAGMA journal_mode = WAL");
    {
        // SQLite reports a refused change of mode as the mode it stayed in, not as an error, so
        // the mode is read back.
        Db::Row mode = db.query("PRAGMA journal_mode");
        if (!mode.next() || mode.text(0) != "wal")
            throw DbFailure{SQLITE_ERROR, false, "SQLite cannot keep it in WAL mode (is it on a network file system?)"};
    }
    db.exec("PRAGMA synchronous = FULL");
    db.exec("PRAGMA foreign_keys = ON");
    // IMMEDIATE takes the write lock before looking, so two processes opening a new file cannot
    // both find it empty: the second waits, up to the busy timeout, and then sees the finished
    // tables.
    db.exec("BEGIN IMMEDIATE");
    long long id = 0, tables = 0;
    {
        Db::Row row = db.query("PRAGMA application_id");
        if (row.next()) id = row.integer(0);
    }
    {
        Db::Row row = db.query("SELECT count(*) FROM sqlite_schema");
        if (row.next()) tables = row.integer(0);
    }
    // Only a file with no id and no tables is new. A database with tables but id 0 goes on to the
    // next test and is refused; one with the right id takes neither branch.
    if (id == 0 && tables == 0) {
        db.exec(schema);
        db.exec("PRAGMA application_id = 1215980396");
    } else if (id != applicationId) {
        db.exec("ROLLBACK");
        throw DbFailure{SQLITE_ERROR, false, "it is not a class's file: it holds another database"};
    }
    db.exec("COMMIT");
    reader_ = std::make_unique<Db>(connect(path));
    thread_ = std::thread([this] { writeBatches(); });
}

// The flag is set under the mutex so that the thread cannot miss it between its test and its wait.
// Writes already queued are still committed before join returns, and only then do the connections
// close.
Store::~Store() {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    thread_.join();
}

ClassRecord Store::open(const ClassRecord& fresh, bool& made) {
    ClassRecord record;
    made = false;
    const auto load = [&](Db& db) {
        Db::Row row = db.query("SELECT code, key, problem, tour, created, held FROM class");
        if (!row.next()) return false;
        record = ClassRecord{row.text(0), row.text(1), row.text(2), row.text(3), row.integer(4), std::nullopt};
        if (!row.null(5)) record.held = static_cast<int>(row.integer(5));
        return true;
    };
    bool found = false;
    read([&](Db& db) { found = load(db); });
    if (found) return record;
    bool inserted = false;
    const Commit commit = write([&](Db& db) {
        // Looked for again inside the write transaction, as another process may have made the
        // class since the read above; then nothing is inserted and made stays false.
        if (load(db)) return;
        db.run("INSERT INTO class (one, code, key, problem, tour, created) VALUES (1, ?, ?, ?, ?, ?)", fresh.code,
               fresh.key, fresh.problem, fresh.tour, fresh.created);
        inserted = true;
    });
    if (commit != Commit::Done) throw DbFailure{SQLITE_ERROR, commit == Commit::DiskFull, lastFailure()};
    made = inserted;
    if (inserted) return fresh;
    read([&](Db& db) { load(db); });
    return record;
}

std::string Store::lastFailure() const {
    std::lock_guard<std::mutex> lock(queueMutex_);
    return lastFailure_;
}

// The queue points at job and write on this stack, which holds because the call returns only once
// done is set. A write must not call this again: it runs on the writing thread, which would wait
// for itself.
Commit Store::write(const std::function<void(Db&)>& write) {
    Job job{&write};
    std::unique_lock<std::mutex> lock(queueMutex_);
    queue_.push_back(&job);
    queued_.notify_one();
    finished_.wait(lock, [&] { return job.done; });
    return job.result;
}

// Readers take turns on one connection, so read must not call this again. The transaction makes
// all queries of one read see the same commit.
void Store::read(const std::function<void(Db&)>& read) {
    std::lock_guard<std::mutex> lock(readMutex_);
    Db& db = *reader_;
    db.exec("BEGIN");
    try {
        read(db);
    } catch (...) {
        // Run without Db::exec so that a failing rollback cannot throw in place of the first
        // exception.
        sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    db.exec("COMMIT");
}

void Store::writeBatches() {
    std::unique_lock<std::mutex> lock(queueMutex_);
    for (;;) {
        queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        // Woken with an empty queue means stopping_, so the thread ends only when nothing waits.
        if (queue_.empty()) return;
        std::vector<Job*> batch;
        while (!queue_.empty() && batch.size() < batchMost) {
            batch.push_back(queue_.front());
            queue_.pop_front();
        }
        // Unlocked while the disk works, so that new writes can queue for the next batch; 600
        // waiting make one of 512 and one of 88. commitBatch also takes this mutex itself when it
        // fails.
        lock.unlock();
        commitBatch(batch);
        lock.lock();
        for (Job* job : batch) job->done = true;
        finished_.notify_all();
    }
}

Commit Store::commitBatch(const std::vector<Job*>& batch) {
    Db& db = *writer_;
    const auto failed = [&](const std::string& message, bool full) {
        // SQLite rolls back by itself on some errors; autocommit is then on again and there is
        // nothing left to undo.
        if (!sqlite3_get_autocommit(db.handle())) sqlite3_exec(db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        {
            std::lock_guard<std::mutex> lock(queueMutex_);
            lastFailure_ = message;
        }
        diskFull_ = full;
        return full ? Commit::DiskFull : Commit::Failed;
    };
    try {
        db.exec("BEGIN IMMEDIATE");
        for (Job* job : batch) {
            db.exec("SAVEPOINT one");
            try {
                (*job->write)(db);
                job->result = Commit::Done;
            } catch (const DbFailure& failure) {
                // A write that SQLite refuses on its own (a constraint) is
                // undone alone; one that the disk or the file refuses ends
                // the transaction, and the batch with it.
                const int code = failure.code & 0xff;
                if (failure.diskFull || code == SQLITE_IOERR || code == SQLITE_CORRUPT || code == SQLITE_NOMEM ||
                    code == SQLITE_BUSY || code == SQLITE_READONLY || sqlite3_get_autocommit(db.handle()))
                    throw;
                db.exec("ROLLBACK TO one");
                job->result = Commit::Failed;
            }
            // ROLLBACK TO undoes the work but keeps the savepoint, so it is released on both paths
            // and its name can be used again.
            db.exec("RELEASE one");
        }
        db.exec("COMMIT");
    } catch (const DbFailure& failure) {
        const Commit all = failed(failure.message, failure.diskFull);
        // Overrides results already set: of three writes marked Done, Failed, Done, a failing
        // COMMIT keeps none.
        for (Job* job : batch) job->result = all;
        return all;
    } catch (const std::exception& e) {
        for (Job* job : batch) job->result = Commit::Failed;
        return failed(e.what(), false);
    }
    diskFull_ = false;
    // Counts transactions, not writes: a batch of 40 adds one.
    ++commits_;
    return Commit::Done;
}
