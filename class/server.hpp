// The class's HTTP side: its pages and its API, on cpp-httplib.
//
//   GET  /CODE                 the students' page (the class code, in any case)
//   GET  /teacher              the teacher's page (its key in the address's #)
//   POST /api/join             {code, name, number}: a student joins; their token
//   GET  /api/me               the student's own answers, the stop held
//   GET  /api/class            the stop held, whether the disk is full
//   POST /api/answers          {answers: [...]}: answers, each acknowledged once committed
//   GET  /api/teacher/state    the teacher's view
//   POST /api/teacher/hold     {stop}: hold the class at a stop, or release it (null)
//   GET  /api/teacher/export.csv, /api/teacher/log.jsonl
//
// A student's requests carry "Authorization: Bearer TOKEN", the teacher's
// "Authorization: Bearer KEY".  Every request is bounded (its body at most
// 64 KB, 20 answers at once, a name at most 80 characters) and checked
// before anything is written; a refused one gets a 4xx status and one line
// that says why.  A student is slowed past 10 answers a second (40 at
// once): a request is refused then with 429 and Retry-After.
#pragma once

#include "answers.hpp"
#include "page.hpp"
#include "store.hpp"

#include <httplib.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

// A token bucket: capacity at once, rate a second after that.
class Bucket {
public:
    Bucket(double capacity, double rate) : capacity_(capacity), rate_(rate), tokens_(capacity) {}
    // Takes cost, returning 0; or, where there is not enough, the seconds
    // until there is, taking nothing.
    double take(double cost, std::chrono::steady_clock::time_point now);

private:
    double capacity_, rate_, tokens_;
    std::chrono::steady_clock::time_point at_{};
};

struct RoomSetup {
    std::string title;
    Lesson lesson;
    ServedPage student, teacher;
};

class Room {
public:
    Room(Store& store, ClassRecord record, RoomSetup setup);
    // Adds the pages and the API to server.
    void serve(httplib::Server& server);
    std::size_t students();

    // The limits, as docs/usage.md gives them.
    static constexpr std::size_t bodyMost = 64 * 1024;
    static constexpr std::size_t answersMost = 20;
    static constexpr double answersBurst = 40, answersRate = 10;
    static constexpr double joinsBurst = 300, joinsRate = 10;
    static constexpr std::size_t studentsMost = 2000;

private:
    struct Member {
        std::string verifier, name, number;
        Bucket bucket{answersBurst, answersRate};
    };
    // The student whose token the request carries, or null (res says why);
    // and whether the cost of their request is within their rate (else res
    // says when to send again).
    Member* student(const httplib::Request& req, httplib::Response& res, long long& id);
    bool charged(long long id, double cost, httplib::Response& res);
    bool teacher(const httplib::Request& req, httplib::Response& res);
    // The body of a POST, a JSON object, or "" (res says why).
    bool jsonBody(const httplib::Request& req, httplib::Response& res);
    void stored(Commit commit, httplib::Response& res);

    void join(const httplib::Request& req, httplib::Response& res);
    void answers(const httplib::Request& req, httplib::Response& res);
    void hold(const httplib::Request& req, httplib::Response& res);
    void state(httplib::Response& res);

    Store& store_;
    ClassRecord record_;
    RoomSetup setup_;
    std::mutex mutex_;  // guards what follows
    std::unordered_map<long long, Member> members_;
    Bucket joins_{joinsBurst, joinsRate};
    std::optional<int> held_;
    // The teacher's view last made, and what it was made of.
    std::string view_;
    long long viewCommits_ = -1;
    std::optional<int> viewHeld_;
    bool viewFull_ = false;
};

// A refused request: its status and its one line.
void refuse(httplib::Response& res, int status, const std::string& reason);
