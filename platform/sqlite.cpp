/*
 * Wraps SQLite's C API. Database owns a connection and Statement owns a statement prepared on it,
 * and every result code other than the expected one becomes a DatabaseError. A Statement keeps
 * only the raw connection handle, so the Database must outlive its statements. addRanking
 * registers an FTS5 function, rank, for each matched row. On a query's first row it counts the
 * rows holding each phrase and caches them on the query; on each row it counts the phrase hits per
 * column and passes both to the caller's Ranking.
 */
#include "sqlite.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <algorithm>
#include <memory>
#include <utility>

namespace platform::sqlite {

namespace {

// With a connection the message is that connection's latest error text; with none only the
// library's generic text for the code exists. For example, "prepare" and "no such table: t" give
// "prepare: no such table: t".
[[noreturn]] void throwError(sqlite3* db, int code, const char* what)
{
    const char* message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    throw DatabaseError(QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromUtf8(message), code);
}

void check(sqlite3* db, int code, const char* what)
{
    if (code != SQLITE_OK)
        throwError(db, code, what);
}

}  // namespace

bool looksLikeDatabase(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    static const char kHeader[] = "SQLite format 3";  // and its NUL
    return file.read(16) == QByteArray(kHeader, sizeof kHeader);
}

Database::Database(const QString& path, Mode mode)
{
    // ReadOnly never creates a file. NOMUTEX leaves the connection unserialized by the library, so
    // it is used from one thread at a time; interrupt is the exception. EXRESCODE makes codes come
    // back as extended codes, such as an I/O error with its detail, so callers comparing code()
    // see those.
    const int flags = (mode == Mode::Create ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY)
                      | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    const int code = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, flags, nullptr);
    if (code != SQLITE_OK) {
        // The message is read before close, because close frees the handle the message lives in.
        const DatabaseError error(QStringLiteral("Cannot open file %1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(db_))), code);
        close();
        throw error;
    }
    try {
        // These settings apply in both modes and to in-memory databases, not only to read-only
        // files.
        check(db_, sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr), "defensive");
        check(db_, sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr), "trusted_schema");
        // Triggers and views stored in the file are not run.
        check(db_, sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr), "triggers");
        check(db_, sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr), "views");
        // A memory map of zero makes every page go through the library's ordinary reads.
        exec("PRAGMA cell_size_check=ON; PRAGMA mmap_size=0");
    } catch (...) {
        // A constructor that throws gets no destructor call, so the handle is closed here before
        // the error goes on.
        close();
        throw;
    }
}

Database Database::inMemory()
{
    // Each call makes a new, separate database with the same settings as a file.
    return Database(QStringLiteral(":memory:"), Mode::Create);
}

Database::~Database()
{
    close();
}

// The moved-from object holds null, so its destructor's close does nothing.
Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr))
{
}

Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        close();
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

void Database::close() noexcept
{
    // Every statement is closed by its owner first; v2 would keep a
    // connection open behind one left over rather than fail.
    sqlite3_close_v2(db_);
    // Nulled so that a second close, or one on a moved-from object, does nothing.
    db_ = nullptr;
}

void Database::exec(const char* sql)
{
    char* message = nullptr;
    // sqlite3_exec runs the statements in order and stops at the first that fails; earlier ones
    // stay done.
    const int code = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        // The message is copied before it is freed. When the library gave none, the generic text
        // for the code stands in.
        const QString text = QString::fromUtf8(message ? message : sqlite3_errstr(code));
        sqlite3_free(message);
        throw DatabaseError(text, code);
    }
}

void Database::interrupt()
{
    sqlite3_interrupt(db_);
}

namespace {

// The phrase counts a ranking needs at every row, found at the query's
// first row and kept for the rest.
struct PhraseRows {
    // One entry per phrase of the query. rowsWith is filled once per query, and inColumn is
    // refilled for every row.
    std::vector<Database::PhraseHits> phrases;
};

// Called once for each row that holds the phrase; `count` is that phrase's rowsWith.
int countRow(const Fts5ExtensionApi*, Fts5Context*, void* count)
{
    ++*static_cast<qint64*>(count);
    return SQLITE_OK;
}

// The rows holding each phrase, when not yet known for this query.
int phraseRows(const Fts5ExtensionApi* api, Fts5Context* fts, PhraseRows** found)
{
    *found = static_cast<PhraseRows*>(api->xGetAuxdata(fts, 0));
    // The auxiliary data lives for one query, so only the query's first row pays for the phrase
    // scans.
    if (*found)
        return SQLITE_OK;
    // Held by a unique_ptr until it is handed over, so an error from a scan frees it.
    auto made = std::make_unique<PhraseRows>();
    made->phrases.resize(size_t(api->xPhraseCount(fts)));
    for (size_t p = 0; p < made->phrases.size(); ++p) {
        made->phrases[p].inColumn.resize(size_t(api->xColumnCount(fts)));
        if (const int code = api->xQueryPhrase(fts, int(p), &made->phrases[p].rowsWith, countRow); code != SQLITE_OK)
            return code;
    }
    *found = made.get();
    // From here FTS5 owns the counts and runs the deleter when the query ends.
    return api->xSetAuxdata(fts, made.release(), [](void* data) { delete static_cast<PhraseRows*>(data); });
}

void rank(const Fts5ExtensionApi* api, Fts5Context* fts, sqlite3_context* context, int, sqlite3_value**)
{
    PhraseRows* rows = nullptr;
    if (const int code = phraseRows(api, fts, &rows); code != SQLITE_OK) {
        sqlite3_result_error_code(context, code);
        return;
    }
    // inColumn persists across rows, so it is zeroed before this row's hits are counted.
    for (size_t p = 0; p < rows->phrases.size(); ++p) {
        std::vector<int>& inColumn = rows->phrases[p].inColumn;
        std::fill(inColumn.begin(), inColumn.end(), 0);
        Fts5PhraseIter at;
        int column = 0;
        int offset = 0;
        // xPhraseFirst and xPhraseNext report a column below zero once the phrase has no more hits
        // in the row. For example, hits in columns 1, 1 and 0 give {1, 2}.
        for (api->xPhraseFirst(fts, int(p), &at, &column, &offset); column >= 0;
             api->xPhraseNext(fts, &at, &column, &offset)) {
            if (size_t(column) < inColumn.size())
                ++inColumn[size_t(column)];
        }
    }
    sqlite3_int64 rowCount = 0;
    if (const int code = api->xRowCount(fts, &rowCount); code != SQLITE_OK) {
        sqlite3_result_error_code(context, code);
        return;
    }
    // This is the Ranking handed to xCreateFunction as user data in addRanking.
    const auto& ranking = *static_cast<const Database::Ranking*>(api->xUserData(fts));
    const std::optional<double> score = ranking(api->xRowid(fts), rowCount, rows->phrases);
    if (score)
        sqlite3_result_double(context, *score);
    else
        sqlite3_result_error_code(context, SQLITE_CORRUPT);
}

}  // namespace

void Database::addRanking(const char* name, Ranking ranking)
{
    // The module hands its interface out through a pointer bound to "SELECT fts5(?1)".
    fts5_api* api = nullptr;
    {
        // The scope finalizes the statement before the connection is used further.
        Statement query(*this, "SELECT fts5(?1)");
        // The pointer is only passed when its type string matches the one the module expects;
        // otherwise api stays null.
        check(db_, sqlite3_bind_pointer(query.stmt_, 1, &api, "fts5_api_ptr", nullptr), "fts5");
        query.step();
    }
    if (!api)
        throw DatabaseError(QStringLiteral("no full-text module"), SQLITE_ERROR);
    // `owned` stays responsible for the ranking until check confirms the registration.
    auto owned = std::make_unique<Ranking>(std::move(ranking));
    // Once added, the connection deletes it when it closes.
    const int code = api->xCreateFunction(api, name, owned.get(), rank,
                                          [](void* data) { delete static_cast<Ranking*>(data); });
    check(db_, code, "fts5 function");
    owned.release();
}

Statement::Statement(const Database& db, const char* sql)
    : db_(db.handle())
{
    // A length of -1 reads the SQL up to its terminating NUL. Only the first statement is
    // prepared, and any text after it is ignored.
    check(db_, sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr), "prepare");
}

Statement::~Statement()
{
    // stmt_ is null after a move, and finalizing null does nothing.
    sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_)
    , stmt_(std::exchange(other.stmt_, nullptr))
{
}

void Statement::fail(int code) const
{
    throwError(db_, code, "query");
}

Statement& Statement::bind(int parameter, qint64 value)
{
    if (const int code = sqlite3_bind_int64(stmt_, parameter, value); code != SQLITE_OK)
        fail(code);
    return *this;
}

Statement& Statement::bind(int parameter, double value)
{
    if (const int code = sqlite3_bind_double(stmt_, parameter, value); code != SQLITE_OK)
        fail(code);
    return *this;
}

Statement& Statement::bind(int parameter, const QByteArray& value)
{
    // SQLITE_TRANSIENT makes the library copy the bytes now, so `value` may go away after bind.
    // The size is passed, so no NUL is needed.
    if (const int code = sqlite3_bind_text64(stmt_, parameter, value.constData(), sqlite3_uint64(value.size()),
                                             SQLITE_TRANSIENT, SQLITE_UTF8);
        code != SQLITE_OK)
        fail(code);
    return *this;
}

Statement& Statement::bindBlob(int parameter, const QByteArray& value)
{
    if (const int code = sqlite3_bind_blob64(stmt_, parameter, value.constData(), sqlite3_uint64(value.size()), SQLITE_TRANSIENT);
        code != SQLITE_OK)
        fail(code);
    return *this;
}

// Any code other than a row or done throws through fail, which never returns.
bool Statement::step()
{
    const int code = sqlite3_step(stmt_);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    fail(code);
}

void Statement::run()
{
    while (step()) {
    }
}

void Statement::reset()
{
    // The return value of sqlite3_reset only repeats the last step's error, so it is not checked.
    // Clearing the bindings sets every parameter to NULL, so each use binds all of them again.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

// Meaningful only after step returned true.
qint64 Statement::intAt(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

double Statement::doubleAt(int column) const
{
    return sqlite3_column_double(stmt_, column);
}

QByteArray Statement::bytesAt(int column) const
{
    // The pointer is taken before the size, the order the library needs for blobs. A NULL column
    // gives an empty array.
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    return QByteArray(data, sqlite3_column_bytes(stmt_, column));
}

}  // namespace platform::sqlite
