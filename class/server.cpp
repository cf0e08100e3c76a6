// The class's pages and API (see server.hpp).
#include "server.hpp"

#include "json.hpp"
#include "secret.hpp"
#include "views.hpp"

#include <algorithm>
#include <cmath>

namespace {

using Clock = std::chrono::steady_clock;
using httplib::Request;
using httplib::Response;

// Wall-clock milliseconds since the Unix epoch, for the times that are stored. The buckets measure
// with the steady Clock instead, which does not jump when the system's time is set.
long long now() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void sendJson(Response& res, const std::string& body) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(body, "application/json");
}

// The bearer of the request's Authorization header, or "".
std::string bearer(const Request& req) {
    const std::string header = req.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    // rfind from position 0 can match only at the start, so this is a prefix test. It is exact
    // about case and the single space: "bearer x" gives "".
    return header.rfind(prefix, 0) == 0 ? header.substr(prefix.size()) : std::string();
}

void servePage(Response& res, const ServedPage& page) {
    res.set_header("Content-Security-Policy", page.policy);
    // no-cache lets the browser keep the page but makes it ask again before using it, unlike the
    // no-store of the JSON answers.
    res.set_header("Cache-Control", "no-cache");
    res.set_content(page.html, "text/html; charset=utf-8");
}

// Only ASCII letters change, whatever the locale; other bytes, such as those of UTF-8 sequences,
// stay as they are.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

void refuse(Response& res, int status, const std::string& reason) {
    res.status = status;
    // httplib's set_header adds a header rather than replacing one, so a Cache-Control that a
    // handler has already set is left alone.
    if (!res.has_header("Cache-Control")) res.set_header("Cache-Control", "no-store");
    res.set_content(reason + "\n", "text/plain; charset=utf-8");
}

double Bucket::take(double cost, Clock::time_point now) {
    // A time of zero marks a bucket not used yet: it starts full and has nothing to refill. Later
    // calls first credit the time gone by, up to the capacity.
    if (at_ != Clock::time_point{})
        tokens_ = std::min(capacity_, tokens_ + std::chrono::duration<double>(now - at_).count() * rate_);
    // The time moves on even when the cost is then refused, since the refill up to now is already
    // in tokens_; otherwise it would be counted twice.
    at_ = now;
    if (tokens_ >= cost) {
        tokens_ -= cost;
        return 0;
    }
    // With a rate of 10 and 5 tokens left, a cost of 20 gives (20 - 5) / 10 = 1.5 seconds. A cost
    // above the capacity could not be met by waiting, so callers must stay below it: 20 answers at
    // most against 40.
    return (cost - tokens_) / rate_;
}

// held_ is read from record_, not from the parameter, which has been moved from by then; this
// relies on record_ being declared before held_. The students are loaded once here, and join adds
// the later ones, so checking a token needs no database read.
Room::Room(Store& store, ClassRecord record, RoomSetup setup)
    : store_(store), record_(std::move(record)), setup_(std::move(setup)), held_(record_.held) {
    store_.read([&](Db& db) {
        Db::Row row = db.query("SELECT id, verifier, name, number FROM students");
        while (row.next()) members_.emplace(row.integer(0), Member{row.text(1), row.text(2), row.text(3)});
    });
}

std::size_t Room::students() {
    std::lock_guard<std::mutex> lock(mutex_);
    return members_.size();
}

// The pointer returned is used after the lock is released. That holds because an unordered_map
// keeps its elements in place when it grows, and Room erases no member. Code that removes students
// or changes a name would have to rethink this.
Room::Member* Room::student(const Request& req, Response& res, long long& id) {
    const std::string token = bearer(req);
    if (token.empty()) {
        refuse(res, 401, "no student's token (Authorization: Bearer TOKEN): join the class first");
        return nullptr;
    }
    // TOKEN is the student's number, a dot and their secret, which is
    // compared in constant time; the number only finds whose it is.
    const std::size_t dot = token.find('.');
    id = 0;
    // At most nine digits are taken, so stoll cannot overflow, and the first character that is not
    // a digit must be the dot itself. "12.ab" gives 12, while "x.ab" or a token with no dot leaves
    // id at 0.
    if (dot > 0 && dot <= 9 && token.find_first_not_of("0123456789") == dot) id = std::stoll(token.substr(0, dot));
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = members_.find(id);
    const std::string secret = dot == std::string::npos ? std::string() : token.substr(dot + 1);
    if (found == members_.end() || !sameSecret(secret, found->second.verifier)) {
        refuse(res, 401, "this token is not a student's of this class: join again");
        return nullptr;
    }
    return &found->second;
}

bool Room::charged(long long id, double cost, Response& res) {
    std::lock_guard<std::mutex> lock(mutex_);
    // at() throws for an unknown id, so student() must have accepted the request first. This locks
    // mutex_ itself, so the caller must not hold it.
    const double wait = members_.at(id).bucket.take(cost, Clock::now());
    if (wait <= 0) return true;
    // Retry-After takes whole seconds, and rounding up keeps the client from coming back too
    // early: 0.3 becomes 1.
    const long long seconds = static_cast<long long>(std::ceil(wait));
    res.set_header("Retry-After", std::to_string(seconds));
    refuse(res, 429, "too many answers at once (10 a second at most, 40 at once): send again in " +
                         std::to_string(seconds) + " s");
    return false;
}

bool Room::teacher(const Request& req, Response& res) {
    const std::string key = bearer(req);
    if (key.empty()) {
        refuse(res, 401, "no teacher's key (Authorization: Bearer KEY): open the teacher's link");
        return false;
    }
    // A missing key gets 401 and a wrong one 403. No lock is needed, as record_ does not change
    // after the constructor.
    if (!sameSecret(key, record_.key)) {
        refuse(res, 403, "this is not the teacher's key of this class");
        return false;
    }
    return true;
}

bool Room::jsonBody(const Request& req, Response& res) {
    const std::string type = req.get_header_value("Content-Type");
    // Only the start is compared, so "application/json; charset=utf-8" passes too.
    if (type.rfind("application/json", 0) != 0) {
        refuse(res, 415, "expected a JSON body (Content-Type: application/json), found " +
                             (type.empty() ? std::string("none") : jsonText(type.substr(0, 60))));
        return false;
    }
    // SQLite's JSON functions would end a text at a NUL: none is taken.
    if (req.body.find('\0') != std::string::npos || req.body.find("\\u0000") != std::string::npos) {
        refuse(res, 400, "expected no NUL character in the body");
        return false;
    }
    if (!isJsonObject(req.body)) {
        refuse(res, 400, "expected a JSON object as the body, found " +
                             (req.body.empty() ? std::string("nothing") : "text that is not one"));
        return false;
    }
    return true;
}

// To be called only when the commit was not Done. The two cases differ in status, 507 for a full
// disk and 503 for the rest, but both ask the client to send again.
void Room::stored(Commit commit, Response& res) {
    if (commit == Commit::DiskFull)
        refuse(res, 507, "the class's server cannot store it: its disk is full (nothing sent is lost; send again)");
    else
        refuse(res, 503, "the class's server cannot store it now: " + store_.lastFailure() + " (send again)");
}

void Room::join(const Request& req, Response& res) {
    if (!jsonBody(req, res)) return;
    const JsonField code = jsonField(req.body, "$.code"), name = jsonField(req.body, "$.name"),
                    number = jsonField(req.body, "$.number");
    // The code is made upper case before it is compared, so students may type it in small letters.
    if (code.kind != JsonField::Text || !sameSecret(upper(code.text), record_.code))
        return refuse(res, 403, "this is not the code of this class");
    if (name.kind != JsonField::Text) return refuse(res, 400, "expected \"name\", the student's name, as a string");
    if (number.kind != JsonField::Text && number.kind != JsonField::Missing && number.kind != JsonField::Null)
        return refuse(res, 400, "expected \"number\", the student's number, as a string or nothing");
    Member member;
    if (auto r = readName(name.text, "a name", 80, true, member.name)) return refuse(res, r->status, r->reason);
    if (auto r = readName(number.text, "a student number", 40, false, member.number))
        return refuse(res, r->status, r->reason);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (members_.size() >= studentsMost)
            return refuse(res, 403, "the class is full: it takes " + std::to_string(studentsMost) + " students");
        // One bucket serves the whole class: 300 may join at once, then 10 a second. The full
        // class is tested before it, so that refusal takes no token.
        const double wait = joins_.take(1, Clock::now());
        if (wait > 0) {
            res.set_header("Retry-After", std::to_string(static_cast<long long>(std::ceil(wait))));
            return refuse(res, 429, "too many students are joining at once: join again in a moment");
        }
    }
    // 16 bytes give 32 hex digits. The verifier is stored as it is, and the token is the id, a dot
    // and these digits, which student() takes apart again.
    member.verifier = randomHex(16);
    long long id = 0;
    const long long joined = now();
    // mutex_ is not held during the write, so other requests need not wait for the disk.
    const Commit commit = store_.write([&](Db& db) {
        db.run("INSERT INTO students (verifier, name, number, joined) VALUES (?, ?, ?, ?)", member.verifier,
               member.name, member.number, joined);
        // The id is read inside the write, right after the insert, before another student's insert
        // can change what the last id is.
        id = db.lastId();
    });
    if (commit != Commit::Done) return stored(commit, res);
    const std::string token = std::to_string(id) + "." + member.verifier;
    // The body is made before the member is moved into the map below, since its name and number
    // are gone from here afterwards.
    const std::string body = "{\"token\":" + jsonText(token) + ",\"id\":" + std::to_string(id) + ",\"name\":" +
                             jsonText(member.name) + ",\"number\":" + jsonText(member.number) + "}";
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The member is added only after the commit, so a token that is accepted belongs to a
        // student who is also in the database after a restart.
        members_.emplace(id, std::move(member));
    }
    sendJson(res, body);
}

void Room::answers(const Request& req, Response& res) {
    long long id = 0;
    // The token is checked before the body, and student() fills in id, which the charge and the
    // inserts below use.
    if (!student(req, res, id) || !jsonBody(req, res)) return;
    const JsonField list = jsonField(req.body, "$.answers");
    if (list.kind != JsonField::Array) return refuse(res, 400, "expected \"answers\", a list of answers");
    const std::vector<std::string> items = jsonElements(req.body, "$.answers", answersMost);
    if (items.empty()) return refuse(res, 400, "expected at least one answer in \"answers\"");
    if (items.size() > answersMost)
        return refuse(res, 413, "expected at most " + std::to_string(answersMost) + " answers at once");
    std::vector<Answer> read(items.size());
    // Every answer is read before one is charged for or written, so a single bad answer refuses
    // the whole request. The message counts from 1, as a person would.
    for (std::size_t k = 0; k < items.size(); ++k)
        if (auto r = readAnswer(items[k], setup_.lesson, read[k]))
            return refuse(res, r->status, "answer " + std::to_string(k + 1) + ": " + r->reason);
    // Each answer costs one token, so a full request of 20 takes half of a full bucket of 40.
    // Requests refused above cost nothing.
    if (!charged(id, static_cast<double>(items.size()), res)) return;
    // What each answer became: recorded now or before (the same id sent
    // again), or a question of the tour that the student answered before
    // with another answer, which stands.
    struct Result {
        std::string status, given, words;
        bool correct = false;
    };
    std::vector<Result> results(read.size());
    const long long received = now();
    const Commit commit = store_.write([&](Db& db) {
        for (std::size_t k = 0; k < read.size(); ++k) {
            const Answer& a = read[k];
            db.run("INSERT OR IGNORE INTO answers (student, made_id, kind, question, stop, key, began, given, words, "
                   "correct, line, made, received, problem, prompt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   id, a.madeId, a.kind, a.question, a.stop, a.key, a.began, a.given, a.words, a.correct, a.line, a.made,
                   received, a.problem, a.prompt);
            Result& r = results[k];
            // An insert that is ignored changes no row, so a count of 1 means that this answer is
            // new and can be reported as it was sent.
            if (db.changes() == 1) {
                r = {"recorded", a.given, a.words, a.correct};
                continue;
            }
            // The search by id must come first. A tour answer sent again would match the query by
            // question as well, and would then be reported as "answered before" instead of
            // "recorded". The stored values are returned, not those just sent.
            Db::Row same = db.query("SELECT given, words, correct FROM answers WHERE student = ? AND made_id = ?", id,
                                    a.madeId);
            if (same.next()) {
                r = {"recorded", same.text(0), same.text(1), same.integer(2) != 0};
                continue;
            }
            // Reached when the id is new but the insert was ignored. If a student gave "a" to a
            // tour question and now sends "b" under another id, the reply carries "a" and whether
            // "a" was correct.
            Db::Row before = db.query(
                "SELECT given, words, correct FROM answers WHERE student = ? AND kind = 'tour' AND question = ?", id,
                a.question);
            if (before.next()) r = {"answered before", before.text(0), before.text(1), before.integer(2) != 0};
        }
    });
    if (commit != Commit::Done) return stored(commit, res);
    std::string body;
    // The reply is made only after the commit, in the order the answers were sent. given, words
    // and correct come from the row that stands, while right comes from the answer as read now and
    // is null where it has none.
    for (std::size_t k = 0; k < read.size(); ++k) {
        const Result& r = results[k];
        body += std::string(k > 0 ? "," : "") + "{\"id\":" + jsonText(read[k].madeId) + ",\"status\":" + jsonText(r.status) +
                ",\"given\":" + jsonText(r.given) + ",\"words\":" + jsonText(r.words) +
                ",\"correct\":" + (r.correct ? "true" : "false") + ",\"right\":" +
                (read[k].right ? std::to_string(*read[k].right) : std::string("null")) + "}";
    }
    sendJson(res, "{\"results\":[" + body + "]}");
}

void Room::hold(const Request& req, Response& res) {
    if (!jsonBody(req, res)) return;
    const JsonField stop = jsonField(req.body, "$.stop");
    const long long stops = static_cast<long long>(setup_.lesson.stops.size());
    // A missing "stop" is not the same as null and is refused, so an incomplete body cannot
    // release the class by accident. Stops count from 1.
    if (stop.kind != JsonField::Null && (stop.kind != JsonField::Integer || stop.integer < 1 || stop.integer > stops))
        return refuse(res, 422, "expected \"stop\", the stop to hold the class at (1 to " + std::to_string(stops) +
                                    "), or null to release it");
    const std::optional<int> held =
        stop.kind == JsonField::Integer ? std::optional<int>(static_cast<int>(stop.integer)) : std::nullopt;
    // class keeps the present hold and holds gains a row for each change; both go in one write, so
    // that they agree.
    const Commit commit = store_.write([&](Db& db) {
        db.run("UPDATE class SET held = ?", held);
        db.run("INSERT INTO holds (stop, at) VALUES (?, ?)", held, now());
    });
    if (commit != Commit::Done) return stored(commit, res);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // held_ follows the commit, so students are not told of a hold that the database failed to
        // store.
        held_ = held;
    }
    sendJson(res, std::string("{\"held\":") + (held ? std::to_string(*held) : "null") + "}");
}

void Room::state(Response& res) {
    // The count is read before the view is made. A commit that lands in between leaves the older
    // number in viewCommits_, so the next request makes the view again; read afterwards, the count
    // could mark a stale view as current.
    const long long commits = store_.commits();
    const bool full = store_.diskFull();
    std::unique_lock<std::mutex> lock(mutex_);
    const std::optional<int> held = held_;
    if (commits != viewCommits_ || held != viewHeld_ || full != viewFull_) {
        // The lock is released while the database is read, so students' requests go on meanwhile.
        // Two requests may then both make the view, which costs time but does no harm.
        lock.unlock();
        std::string view;
        ClassView of{record_.code, setup_.title, &setup_.lesson, held, full, commits};
        store_.read([&](Db& db) { view = teacherView(db, of); });
        lock.lock();
        view_ = view;
        viewCommits_ = commits;
        viewHeld_ = held;
        viewFull_ = full;
    }
    // Both paths arrive here with the lock held, which view_ needs because another request may be
    // replacing it.
    sendJson(res, view_);
}

// The handlers keep this, so the Room must outlive the server's use of them. httplib runs them on
// several threads, hence mutex_ around the shared members.
void Room::serve(httplib::Server& server) {
    // This route must be added before the pattern for class codes: httplib tries routes in the
    // order they were added, and "teacher" is seven letters, which that pattern would match. The
    // page itself asks for no key; teacher() checks it on the /api/teacher routes.
    server.Get("/teacher", [this](const Request&, Response& res) { servePage(res, setup_.teacher); });
    // A browser asks for it of every page: nothing, rather than a failure.
    server.Get("/favicon.ico", [](const Request&, Response& res) { res.status = 204; });
    server.Get(R"(/([A-Za-z0-9]{4,12}))", [this](const Request& req, Response& res) {
        if (upper(req.matches[1]) != record_.code) return refuse(res, 404, "no class has this code here");
        servePage(res, setup_.student);
    });
    server.Post("/api/join", [this](const Request& req, Response& res) { join(req, res); });
    server.Get("/api/me", [this](const Request& req, Response& res) {
        long long id = 0;
        Member* member = student(req, res, id);
        // Reading costs one token from the same bucket as answering, so frequent polling leaves
        // less for answers.
        if (!member || !charged(id, 1, res)) return;
        std::string answers;
        store_.read([&](Db& db) { answers = studentAnswers(db, id, setup_.lesson); });
        // Taken only now because student() and charged() lock mutex_ themselves and a std::mutex
        // cannot be locked twice by one thread. It also keeps the database read outside the lock.
        std::lock_guard<std::mutex> lock(mutex_);
        sendJson(res, "{\"id\":" + std::to_string(id) + ",\"name\":" + jsonText(member->name) + ",\"number\":" +
                          jsonText(member->number) + ",\"held\":" + (held_ ? std::to_string(*held_) : "null") +
                          ",\"diskFull\":" + (store_.diskFull() ? "true" : "false") + ",\"answers\":" + answers + "}");
    });
    server.Get("/api/class", [this](const Request& req, Response& res) {
        long long id = 0;
        if (!student(req, res, id) || !charged(id, 1, res)) return;
        // Unlike /api/me, this reply reads no answers from the database, which suits a page that
        // asks often.
        std::lock_guard<std::mutex> lock(mutex_);
        sendJson(res, std::string("{\"held\":") + (held_ ? std::to_string(*held_) : "null") +
                          ",\"diskFull\":" + (store_.diskFull() ? "true" : "false") + "}");
    });
    server.Post("/api/answers", [this](const Request& req, Response& res) { answers(req, res); });
    server.Get("/api/teacher/state", [this](const Request& req, Response& res) {
        if (teacher(req, res)) state(res);
    });
    server.Post("/api/teacher/hold", [this](const Request& req, Response& res) {
        if (teacher(req, res)) hold(req, res);
    });
    // The handlers below capture this lambda by copy, since the local one is gone once serve
    // returns.
    const auto download = [this](Response& res, const std::string& body, const char* type, const std::string& name) {
        res.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
        res.set_header("Cache-Control", "no-store");
        res.set_content(body, type);
    };
    server.Get("/api/teacher/export.csv", [this, download](const Request& req, Response& res) {
        if (!teacher(req, res)) return;
        std::string csv;
        // The whole export is built in memory inside the read and sent after it has ended, so a
        // slow download does not prolong the read.
        store_.read([&](Db& db) { csv = csvExport(db, setup_.lesson); });
        download(res, csv, "text/csv; charset=utf-8", "class-" + record_.code + ".csv");
    });
    server.Get("/api/teacher/log.jsonl", [this, download](const Request& req, Response& res) {
        if (!teacher(req, res)) return;
        std::string log;
        store_.read([&](Db& db) { log = logExport(db); });
        download(res, log, "application/x-ndjson; charset=utf-8", "class-" + record_.code + ".jsonl");
    });
    // What the routes above do not take: a method they do not answer, or a
    // path of none.
    server.set_error_handler(httplib::Server::HandlerWithResponse([](const Request& req, Response& res) {
        // httplib calls this handler for every error status, including those set by refuse. A body
        // means that the reason has been given, and it is left as it is.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        static const char* const posts[] = {"/api/join", "/api/answers", "/api/teacher/hold"};
        static const char* const gets[] = {"/api/me", "/api/class", "/api/teacher/state", "/api/teacher/export.csv",
                                           "/api/teacher/log.jsonl", "/teacher"};
        const auto known = [&](const auto& paths) {
            return std::find(std::begin(paths), std::end(paths), req.path) != std::end(paths);
        };
        // httplib answers 404 also where only the method is wrong. A GET of /api/join is found in
        // posts and becomes 405 with "expected POST", so a new fixed route belongs in one of these
        // lists too.
        if (res.status == 404 && (known(posts) || known(gets)))
            refuse(res, 405, std::string("expected ") + (known(posts) ? "POST" : "GET") + " for " + req.path);
        else if (res.status == 413)
            refuse(res, 413, "expected a body of at most " + std::to_string(bodyMost / 1024) + " KB");
        else if (res.status == 404)
            refuse(res, 404, "no such page: ask the teacher for the class's link");
        else
            refuse(res, res.status, "the request cannot be read (HTTP " + std::to_string(res.status) + ")");
        return httplib::Server::HandlerResponse::Handled;
    }));
    server.set_exception_handler([](const Request&, Response& res, std::exception_ptr failure) {
        std::string what = "unknown";
        // Rethrowing is the way to learn the type behind an exception_ptr. A type caught by
        // neither named clause leaves "unknown" as the reason.
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (const DbFailure& f) {
            what = f.message;
        } catch (...) {
        }
        refuse(res, 500, "the class's server failed on this request: " + what);
    });
    // httplib itself refuses a longer body with 413 before a handler sees it; the error handler
    // above then adds the reason, with 65536 / 1024 = 64 KB.
    server.set_payload_max_length(bodyMost);
    // These go with every response: browsers must not guess another content type, send the address
    // on as a referrer, or show the page inside a frame.
    server.set_default_headers({{"X-Content-Type-Options", "nosniff"},
                                {"Referrer-Policy", "no-referrer"},
                                {"X-Frame-Options", "DENY"}});
}
