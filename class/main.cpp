// hozzarendeles-class: a class in one room.  It makes the page of a
// problem's search with its tour, serves it to the students (who give a
// name once, and whose every answer it keeps), and gives the teacher a page
// of the class's answers as they come, stop by stop, with the exports.  One
// SQLite file keeps the class: started again on the same file, the class
// goes on where it was.
//
//   hozzarendeles-class [--tour FILE] [--db FILE] [--listen ADDR] [--port N] PROBLEM
//
// The server is cpp-httplib's, the file SQLite's (store.hpp); the page is
// the companion's (page.hpp); the routes are in server.hpp.
#include "json.hpp"
#include "page.hpp"
#include "secret.hpp"
#include "server.hpp"
#include "store.hpp"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

const char* const usage =
    "usage: hozzarendeles-class [--tour FILE] [--db FILE] [--listen ADDR] [--port N] PROBLEM\n"
    "\n"
    "Runs a class: serves the page of PROBLEM's search (its tour from --tour) to\n"
    "the students, keeps every answer they give, and shows the teacher the\n"
    "class's answers as they come.  It prints the students' link (with the\n"
    "class's code) and the teacher's (with the teacher's key).\n"
    "\n"
    "  --tour FILE    the tour the students walk (as hozzarendeles-fa --tour reads it)\n"
    "  --db FILE      the class's SQLite file (default: NAME-class.sqlite here,\n"
    "                 NAME the tour's file name, or the problem's); started again\n"
    "                 on the same file, the class goes on\n"
    "  --listen ADDR  the address to listen on (default 127.0.0.1, this computer\n"
    "                 only; 0.0.0.0 for the room's network, :: for IPv6 as well)\n"
    "  --port N       the port (default 8080; 0: one the system gives)\n"
    "  --help         this text\n"
    "  --version      the version\n"
    "\n"
    "Ctrl-C ends the class.  Exit status 0 when the class ended, 1 when it could\n"
    "not start (the problem, the tour or the file refused, the port taken), 2\n"
    "for a bad argument.\n";

[[noreturn]] void fail(const std::string& message, int status) {
    std::cerr << "hozzarendeles-class: " << message << "\n";
    std::exit(status);
}

[[noreturn]] void badArgument(const std::string& message) {
    fail(message + " (see hozzarendeles-class --help)", 2);
}

struct Options {
    std::string tour, db, listen = "127.0.0.1", problem;
    int port = 8080;
};

Options parse(int argc, char** argv) {
    Options o;
    bool problemGiven = false;
    for (int k = 1; k < argc; ++k) {
        std::string arg = argv[k];
        if (arg == "--help") {
            std::cout << usage;
            std::exit(0);
        }
        if (arg == "--version") {
            std::cout << "hozzarendeles-class " HOZZA_VERSION "\n";
            std::exit(0);
        }
        std::string name = arg, value;
        const bool joined = arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos;
        if (joined) {
            name = arg.substr(0, arg.find('='));
            value = arg.substr(arg.find('=') + 1);
        }
        const auto valueOf = [&]() {
            if (joined) return value;
            if (k + 1 >= argc) badArgument(name + " needs a value");
            return std::string(argv[++k]);
        };
        if (name == "--tour" || name == "--db" || name == "--listen") {
            const std::string v = valueOf();
            if (v.empty()) badArgument(name + " needs a value");
            (name == "--tour" ? o.tour : name == "--db" ? o.db : o.listen) = v;
        } else if (name == "--port") {
            const std::string v = valueOf();
            if (v.empty() || v.size() > 5 || v.find_first_not_of("0123456789") != std::string::npos ||
                std::stoi(v) > 65535)
                badArgument("--port needs a port number (0 to 65535), found \"" + v + "\"");
            o.port = std::stoi(v);
        } else if (arg.size() > 1 && arg[0] == '-') {
            badArgument("unknown option \"" + arg + "\"");
        } else if (problemGiven) {
            badArgument("expected one problem, found a second: \"" + arg + "\"");
        } else {
            o.problem = arg;
            problemGiven = true;
        }
    }
    if (!problemGiven) badArgument("expected the problem's file");
    return o;
}

// A file's text, at most most bytes.
std::string readFile(const std::string& path, std::size_t most, const std::string& what) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail(what + " " + path + ": cannot read it: " + std::strerror(errno), 1);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) fail(what + " " + path + ": cannot read it: " + std::strerror(errno), 1);
    if (text.str().size() > most) fail(what + " " + path + ": expected at most " + std::to_string(most) + " bytes", 1);
    return text.str();
}

// A file's name without its folder and its extension.
std::string stem(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name.empty() ? "class" : name;
}

// Where the room's computers reach this one: each address of its own but
// the loopback's, of the families that ADDR listens on.
std::vector<std::string> roomAddresses(bool ipv6) {
    std::vector<std::string> found;
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) != 0) return found;
    for (ifaddrs* a = all; a; a = a->ifa_next) {
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP)) continue;
        char text[INET6_ADDRSTRLEN] = "";
        if (a->ifa_addr->sa_family == AF_INET) {
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
            found.push_back(text);
        } else if (ipv6 && a->ifa_addr->sa_family == AF_INET6) {
            const in6_addr& six = reinterpret_cast<sockaddr_in6*>(a->ifa_addr)->sin6_addr;
            if (IN6_IS_ADDR_LINKLOCAL(&six)) continue;  // a link needs its interface named: not for a student to type
            inet_ntop(AF_INET6, &six, text, sizeof text);
            found.push_back("[" + std::string(text) + "]");
        }
    }
    freeifaddrs(all);
    return found;
}

std::string hostOf(const std::string& address) {
    return address.find(':') != std::string::npos && address.front() != '[' ? "[" + address + "]" : address;
}

// cpp-httplib's server, with the listening socket's queue made as long as
// the system allows: a room whose students all press at once should not
// wait for their connections to be tried again.
class ClassServer : public httplib::Server {
public:
    void longQueue() { ::listen(svr_sock_, SOMAXCONN); }
};

}  // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    const std::string name = stem(options.tour.empty() ? options.problem : options.tour);
    const std::string dbPath = options.db.empty() ? name + "-class.sqlite" : options.db;

    // The problem, the tour and the page, made before anything listens.
    const std::string problem = readFile(options.problem, 1 << 20, "the problem");
    std::string tourText, tourTitle;
    Lesson lesson;
    if (!options.tour.empty()) {
        tourText = readFile(options.tour, 1 << 20, "--tour");
        try {
            lesson.stops = readTour(tourText, options.tour, &tourTitle);
        } catch (const TourRefusal& refusal) {
            fail(refusal.message, 1);
        }
    }
    std::string companion;
    try {
        companion = companionPage(options.problem, options.tour);
        lesson.lines = pageLines(companion);
    } catch (const PageFailure& failure) {
        fail(failure.message, 1);
    }

    // From here on, the signals that end the class go to one thread, which
    // stops the server; nobody reading a response that goes away ends it.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGINT);
    sigaddset(&ending, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<Store> store;
    ClassRecord record;
    bool made = false;
    try {
        store = std::make_unique<Store>(dbPath);
        const long long now =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        record = store->open(ClassRecord{classCode(6), randomHex(16), problem, tourText, now, std::nullopt}, made);
    } catch (const DbFailure& failure) {
        fail(dbPath + ": " + failure.message, 1);
    }
    if (record.problem != problem || record.tour != tourText)
        fail(dbPath + ": this file holds the class of another " + (record.problem != problem ? "problem" : "tour") +
                 ": give another --db for this one, or the problem and the tour of that class",
             1);

    const bool everywhere = options.listen == "0.0.0.0" || options.listen == "::";
    const bool loopback = options.listen == "127.0.0.1" || options.listen == "::1" || options.listen == "localhost";
    ClassServer server;
    const int port = options.port == 0 ? server.bind_to_any_port(options.listen)
                                       : (server.bind_to_port(options.listen, options.port) ? options.port : -1);
    if (port < 0)
        fail("cannot listen on " + hostOf(options.listen) + ":" + std::to_string(options.port) + ": " +
                 (errno != 0 ? std::strerror(errno) : "the address is not this computer's") +
                 (options.port != 0 ? " (--port 0 takes a port the system gives)" : ""),
             1);
    server.longQueue();

    const std::string at = ":" + std::to_string(port);
    const std::string here = everywhere ? (options.listen == "::" ? "[::1]" : "127.0.0.1") : hostOf(options.listen);
    std::vector<std::string> links;
    if (everywhere)
        for (const std::string& address : roomAddresses(options.listen == "::")) links.push_back("http://" + address + at + "/" + record.code);
    else if (!loopback)
        links.push_back("http://" + here + at + "/" + record.code);
    std::string linkList;
    for (const std::string& l : links) linkList += (linkList.empty() ? "" : ",") + jsonText(l);
    // The class is the tour's, and called by its title where it has one.
    const std::string title = tourTitle.empty() ? name : tourTitle;
    const std::string classData = "{\"code\":" + jsonText(record.code) + ",\"title\":" + jsonText(title) +
                                  ",\"stops\":" + std::to_string(lesson.stops.size()) + ",\"links\":[" + linkList + "]}";
    RoomSetup setup;
    try {
        setup = RoomSetup{title, lesson, studentPage(std::move(companion), lesson.stops, classData), teacherPage(classData)};
    } catch (const PageFailure& failure) {
        fail(failure.message, 1);
    }
    Room room(*store, record, std::move(setup));
    room.serve(server);
    server.new_task_queue = [] { return new httplib::ThreadPool(96); };
    // A request, a connection: a thread waits for no connection kept open.
    server.set_keep_alive_max_count(1);
    server.set_read_timeout(5);
    server.set_write_timeout(10);

    std::cout << "The class \"" << title << "\""
              << (lesson.stops.empty() ? "" : ", its tour of " + std::to_string(lesson.stops.size()) + " stops,")
              << " in " << dbPath << " (" << (made ? "new" : "resumed, " + std::to_string(room.students()) + " students so far")
              << ").\n"
              << "Students: http://" << here << at << "/" << record.code << "\n"
              << "Teacher:  http://" << here << at << "/teacher#" << record.key
              << "  (the key opens every answer: keep it to yourself)\n";
    if (everywhere) {
        for (const std::string& l : links) std::cout << "Students in the room: " << l << "\n";
        if (links.empty()) std::cout << "This computer has no address on a network yet: only it can open the links.\n";
        else std::cout << "Where a student's computer cannot open it, this one's firewall may close port " << port << ".\n";
    } else if (loopback) {
        std::cout << "Only this computer can open these links: to let the room's computers in, start the class with\n"
                     "--listen 0.0.0.0, which gives the students' link at this computer's address in the room.\n";
    }
    std::cout << "Ctrl-C ends the class; started again on the same file, it goes on where it was." << std::endl;

    std::thread stopper([&] {
        int signal = 0;
        sigwait(&ending, &signal);
        server.stop();
    });
    const bool listened = server.listen_after_bind();
    if (stopper.joinable()) {
        // Ended otherwise than by a signal: the thread waits for one.
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    }
    std::cout << "The class is closed: " << room.students() << " students, their answers in " << dbPath << "."
              << std::endl;
    return listened ? 0 : 1;
}
