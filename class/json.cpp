// JSON for the class (see json.hpp).
#include "json.hpp"

#include <sqlite3.h>

#include <cstdio>
#include <stdexcept>

std::string jsonQuoted(const std::string& text) {
    std::string json = "\"";
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || c == '"' || c == '\\' || c == '<' || c == '>' || c == '&' || b == 0x7f) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", b);
            json += escape;
        } else {
            json += c;
        }
    }
    return json + "\"";
}

bool isUtf8(const std::string& text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto b = static_cast<unsigned char>(text[at]);
        if (b < 0x80) {
            ++at;
            continue;
        }
        const int more = (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        if (more < 0 || at + static_cast<std::size_t>(more) >= text.size()) return false;
        unsigned code = b & (0x3f >> more);
        for (int k = 1; k <= more; ++k) {
            const auto c = static_cast<unsigned char>(text[at + static_cast<std::size_t>(k)]);
            if ((c >> 6) != 2) return false;
            code = code << 6 | (c & 0x3f);
        }
        const unsigned least[] = {0, 0x80, 0x800, 0x10000};
        if (code < least[more] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
        at += static_cast<std::size_t>(more) + 1;
    }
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
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX, nullptr) !=
                SQLITE_OK ||
            !prepare("SELECT CASE WHEN json_valid(?1) THEN json_type(?1) END", &object) ||
            !prepare("SELECT json_type(?1, ?2), json_extract(?1, ?2)", &field) ||
            !prepare("SELECT json_quote(value) FROM json_each(?1, ?2)", &elements))
            throw std::runtime_error(std::string("SQLite cannot read JSON: ") + sqlite3_errmsg(db));
    }
    ~Reader() {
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
        sqlite3_bind_text(s, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        if (path) sqlite3_bind_text(s, 2, path->data(), static_cast<int>(path->size()), SQLITE_STATIC);
    }
    ~Bound() {
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    std::string text(int column) const {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))) : std::string();
    }
};

}  // namespace

bool isJsonObject(const std::string& text) {
    Bound row(reader().object, text, nullptr);
    return sqlite3_step(row.statement) == SQLITE_ROW && row.text(0) == "object";
}

JsonField jsonField(const std::string& json, const std::string& path) {
    JsonField field;
    Bound row(reader().field, json, &path);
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
    if (field.kind == JsonField::Integer) field.integer = sqlite3_column_int64(row.statement, 1);
    if (field.kind == JsonField::Text || field.kind == JsonField::Array || field.kind == JsonField::Object)
        field.text = row.text(1);
    return field;
}

std::vector<std::string> jsonElements(const std::string& json, const std::string& path, std::size_t most) {
    std::vector<std::string> elements;
    Bound rows(reader().elements, json, &path);
    // json_quote leaves an object or an array as it is and quotes a string.
    while (elements.size() <= most && sqlite3_step(rows.statement) == SQLITE_ROW) elements.push_back(rows.text(0));
    return elements;
}
