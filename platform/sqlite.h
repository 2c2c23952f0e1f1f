#pragma once
// SQLite through its C API, each handle owned by an object that closes it
// whatever path an error took. Every failure throws DatabaseError with the
// library's message; nothing here shows anything.
//
// A database file is input like any content file: it may be cut short,
// overwritten with garbage or made by someone else. A connection opened
// read-only is set up so that such a file can give errors but no more: the
// defensive mode (no writes to the schema or the database's own pages through
// SQL), no functions or virtual tables run from the file's schema, and page
// cells checked as they are read.

#include "errors.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <vector>


struct sqlite3;
struct sqlite3_stmt;

namespace platform::sqlite {

class DatabaseError : public Error {
public:
    DatabaseError(const QString& message, int code) : Error(message), code_(code) {}
    // The library's result code (SQLITE_CORRUPT, SQLITE_NOTADB...).
    int code() const noexcept { return code_; }

private:
    int code_;
};

// Whether the file's first bytes are those of an SQLite database; a cheap
// test before handing a file to the library. Only a regular file passes
// (links followed): a FIFO or a device would hold the opening.
bool looksLikeDatabase(const QString& path);

class Database {
public:
    enum class Mode { ReadOnly, Create };
    // Opens the file; Create makes it when missing and allows writing.
    Database(const QString& path, Mode mode);
    // A private database in memory.
    static Database inMemory();
    ~Database();
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* handle() const { return db_; }
    // Runs one or more statements that give no rows.
    void exec(const char* sql);
    // Asks a statement running on another thread to stop (it fails with
    // SQLITE_INTERRUPT).
    void interrupt();
    // Adds `name(table)` for ordering the rows of a full-text (FTS5) query:
    // `ranking` gets each matched row's number, how many rows the table
    // holds, and for each phrase of the query how many rows hold it and how
    // many times it is in each column of the row. A score of nullopt fails
    // the query with SQLITE_CORRUPT (a row the caller knows nothing of).
    struct PhraseHits {
        qint64 rowsWith = 0;
        std::vector<int> inColumn;
    };
    using Ranking = std::function<std::optional<double>(qint64 row, qint64 rows, const std::vector<PhraseHits>& phrases)>;
    void addRanking(const char* name, Ranking ranking);

private:
    Database() = default;
    void close() noexcept;
    sqlite3* db_ = nullptr;
};

// A prepared statement, reset and bound again for each use.
class Statement {
public:
    Statement(const Database& db, const char* sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;

    // Parameters are numbered from 1, as in the SQL.
    Statement& bind(int parameter, qint64 value);
    Statement& bind(int parameter, double value);
    Statement& bind(int parameter, const QByteArray& value);  // as text, the bytes as they are
    Statement& bindBlob(int parameter, const QByteArray& value);
    // The next row: true while there is one, false when done.
    bool step();
    // Runs it to its end.
    void run();
    // Ready to be bound and run again.
    void reset();

    // Columns of the current row, numbered from 0.
    qint64 intAt(int column) const;
    double doubleAt(int column) const;
    QByteArray bytesAt(int column) const;

private:
    friend class Database;
    [[noreturn]] void fail(int code) const;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace platform::sqlite
