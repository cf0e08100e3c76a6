// The class's one SQLite file: the class (its code, the teacher's key, its
// problem and tour, the stop it is held at), its students and every answer,
// in WAL mode with full sync, so that a write acknowledged is on the disk.
//
// One connection writes, on a thread of its own: the writes that wait are
// made in one transaction (each inside a savepoint of its own), committed
// together, and only then does each writer hear that it is done, so that an
// answer is acknowledged only once it is committed, and a full disk loses
// nothing that was acknowledged.  Another connection reads (WAL lets it read
// the last commit while the next is written).
#pragma once

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

// A connection, with its statements prepared once.
class Db {
public:
    explicit Db(sqlite3* db) : db_(db) {}
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // A statement of this connection, bound to args and ready to step, reset
    // when the Row goes.
    class Row {
    public:
        Row(Db& db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
        ~Row() {
            sqlite3_reset(statement_);
            sqlite3_clear_bindings(statement_);
        }
        Row(const Row&) = delete;
        // The next row: false at the end.  Throws DbFailure on an error.
        bool next();
        long long integer(int column) const { return sqlite3_column_int64(statement_, column); }
        bool null(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
        std::string text(int column) const;

    private:
        Db& db_;
        sqlite3_stmt* statement_;
    };

    // sql with its parameters (std::string, long long, int, bool or
    // std::nullopt), ready to step.
    template <class... Args>
    Row query(const char* sql, const Args&... args) {
        sqlite3_stmt* statement = prepared(sql);
        int at = 0;
        (bind(statement, ++at, args), ...);
        return Row(*this, statement);
    }
    // Runs sql, which returns no row.
    template <class... Args>
    void run(const char* sql, const Args&... args) {
        Row row = query(sql, args...);
        while (row.next()) {
        }
    }
    void exec(const char* sql);
    long long lastId() const { return sqlite3_last_insert_rowid(db_); }
    int changes() const { return sqlite3_changes(db_); }
    sqlite3* handle() const { return db_; }
    [[noreturn]] void fail(int code) const;

private:
    sqlite3_stmt* prepared(const char* sql);
    static void bind(sqlite3_stmt* s, int at, const std::string& v);
    static void bind(sqlite3_stmt* s, int at, long long v) { sqlite3_bind_int64(s, at, v); }
    static void bind(sqlite3_stmt* s, int at, int v) { sqlite3_bind_int64(s, at, v); }
    static void bind(sqlite3_stmt* s, int at, bool v) { sqlite3_bind_int64(s, at, v ? 1 : 0); }
    static void bind(sqlite3_stmt* s, int at, std::nullopt_t) { sqlite3_bind_null(s, at); }
    template <class T>
    static void bind(sqlite3_stmt* s, int at, const std::optional<T>& v) {
        if (v) bind(s, at, *v);
        else sqlite3_bind_null(s, at);
    }

    sqlite3* db_;
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

// An error of SQLite's, with its code and its message.
struct DbFailure {
    int code;
    bool diskFull;
    std::string message;
};

// How a write ended: committed, or not at all (the disk full, or another
// failure), nothing of it kept.
enum class Commit { Done, DiskFull, Failed };

// The class as its file holds it.
struct ClassRecord {
    std::string code, key, problem, tour;
    long long created = 0;
    std::optional<int> held;  // the stop the class is held at
};

class Store {
public:
    // Opens the file, made with its tables where it is new.  Throws
    // DbFailure, its message saying why, where it cannot be opened or is
    // not a class's file.
    explicit Store(const std::string& path);
    ~Store();

    // The class the file holds; made from fresh where it holds none yet
    // (made true then).
    ClassRecord open(const ClassRecord& fresh, bool& made);

    // Runs write on the writing connection, inside a transaction with the
    // other writes that wait, and returns once it has committed (or not).
    // write throws DbFailure for an error of SQLite's; whatever it found
    // out is the caller's to read once the write is Done.
    Commit write(const std::function<void(Db&)>& write);
    // Runs read on the reading connection, in a transaction of its own: it
    // sees the last commit whole.
    void read(const std::function<void(Db&)>& read);

    // What the last commit said: the number of commits so far (a view made
    // of what the file holds is the same until it changes), and whether
    // the last write found the disk full.
    long long commits() const { return commits_; }
    bool diskFull() const { return diskFull_; }
    std::string lastFailure() const;

private:
    struct Job {
        const std::function<void(Db&)>* write;
        Commit result = Commit::Failed;
        bool done = false;
    };
    void writeBatches();
    Commit commitBatch(const std::vector<Job*>& batch);

    std::unique_ptr<Db> writer_, reader_;
    std::mutex readMutex_;
    mutable std::mutex queueMutex_;
    std::condition_variable queued_, finished_;
    std::deque<Job*> queue_;
    bool stopping_ = false;
    std::atomic<long long> commits_{0};
    std::atomic<bool> diskFull_{false};
    std::string lastFailure_;
    std::thread thread_;
};
