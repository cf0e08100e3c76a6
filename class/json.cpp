// JSON for the class (see json.hpp).
#include "json.hpp"

#include "lib/utf8.hpp"

#include <sqlite3.h>

#include <stdexcept>

// Reads JSON by running three prepared SQLite statements: one checks for an object, one fetches a
// member, one lists an array's elements. Each lookup takes its thread's Reader, binds the caller's
// strings through a Bound, steps the statement and copies the columns out before the Bound resets
// it. Threads share no connection, so no lock is taken. The UTF-8 check stands apart and uses no
// SQLite.
bool isUtf8(const std::string& text) {
    char32_t code = 0;
    // A length of 0 must end the loop, as `at` would no longer advance; empty text passes.
    for (std::size_t at = 0, length = 0; at < text.size(); at += length)
        if ((length = utf8::next(text, at, code)) == 0) return false;
    return true;
}

namespace {

// A thread's connection to an in-memory database, with the statements that
// read JSON prepared once.
struct Reader {
    sqlite3* db = nullptr;
    sqlite3_stmt* object = nullptr;
    sqlite3_stmt* field = nullptr;
    sqlite3_stmt* elements = nullptr;

    Reader() {
        // NOMUTEX drops SQLite's own locking, so a connection must stay with the thread that
        // opened it.
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX, nullptr) !=
                SQLITE_OK ||
            !prepare("SELECT CASE WHEN json_valid(?1) THEN json_type(?1) END", &object) ||
            !prepare("SELECT json_type(?1, ?2), json_extract(?1, ?2)", &field) ||
            !prepare("SELECT json_quote(value) FROM json_each(?1, ?2)", &elements))
            throw std::runtime_error(std::string("SQLite cannot read JSON: ") + sqlite3_errmsg(db));
    }
    ~Reader() {
        // Statements go before the connection: sqlite3_close refuses while one is still open.
        for (sqlite3_stmt* s : {object, field, elements}) sqlite3_finalize(s);
        sqlite3_close(db);
    }
    bool prepare(const char* sql, sqlite3_stmt** statement) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) == SQLITE_OK;
    }
};

Reader& reader() {
    thread_local Reader here;
    return here;
}

// Binds text and path to statement, ready to step; reset when done with.
struct Bound {
    sqlite3_stmt* statement;
    Bound(sqlite3_stmt* s, const std::string& text, const std::string* path) : statement(s) {
        // SQLITE_STATIC makes SQLite keep the pointer and copy nothing: text and path must outlive
        // this Bound.
        sqlite3_bind_text(s, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        if (path) sqlite3_bind_text(s, 2, path->data(), static_cast<int>(path->size()), SQLITE_STATIC);
    }
    ~Bound() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    std::string text(int column) const {
        // The text is fetched before its size, so that the size counts UTF-8 bytes; a NULL column
        // becomes an empty string.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : std::string();
    }
};

}  // namespace

bool isJsonObject(const std::string& text) {
    // Malformed text yields NULL from the CASE, not an error, and so compares unequal to "object".
    Bound row(reader().object, text, nullptr);
    return sqlite3_step(row.statement) == SQLITE_ROW && row.text(0) == "object";
}

JsonField jsonField(const std::string& json, const std::string& path) {
    JsonField field;
    Bound row(reader().field, json, &path);
    // A path that leads nowhere has SQL NULL as its type and stays Missing; a JSON null has the
    // type "null".
    if (sqlite3_step(row.statement) != SQLITE_ROW || sqlite3_column_type(row.statement, 0) == SQLITE_NULL) return field;
    const std::string type = row.text(0);
    field.kind = type == "null"      ? JsonField::Null
                 : type == "true"    ? JsonField::True
                 : type == "false"   ? JsonField::False
                 : type == "integer" ? JsonField::Integer
                 : type == "real"    ? JsonField::Real
                 : type == "text"    ? JsonField::Text
                 : type == "array"   ? JsonField::Array
                                     : JsonField::Object;
    // 2.0 is Real, so integer stays 0.
    if (field.kind == JsonField::Integer) field.integer = sqlite3_column_int64(row.statement, 1);
    if (field.kind == JsonField::Text || field.kind == JsonField::Array || field.kind == JsonField::Object)
        field.text = row.text(1);
    return field;
}

// With most = 2 and five elements, three come back.
std::vector<std::string> jsonElements(const std::string& json, const std::string& path, std::size_t most) {
    std::vector<std::string> elements;
    Bound rows(reader().elements, json, &path);
    // json_quote leaves an object or an array as it is and quotes a string.
    while (elements.size() <= most && sqlite3_step(rows.statement) == SQLITE_ROW) elements.push_back(rows.text(0));
    return elements;
}
