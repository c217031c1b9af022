#pragma once
// SQLite files for the tests of query mode, written through a connection of their own.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace quill::test {

// Runs statements over an open connection; the first failure fails the test.
inline void ExecAll(QSqlDatabase& db, const QStringList& statements) {
    QSqlQuery q(db);
    for (const QString& s : statements)
        ASSERT_TRUE(q.exec(s)) << s.toStdString() << ": " << q.lastError().text().toStdString();
    q.finish();
}

inline void WriteSqlite(const QString& path, const QStringList& statements) {
    const QString name = QStringLiteral("test-writer:") + path;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        ExecAll(db, statements);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Three items with EAN-13 codes and a quantity column ("TAG-QTY" when selected as such).
inline void WriteItemsDatabase(const QString& path) {
    WriteSqlite(path, {"CREATE TABLE items (Name TEXT, Code TEXT, Qty INTEGER, Photo BLOB)",
                       "INSERT INTO items VALUES ('Bolt', '4006381333931', 2, x'00ff10')",
                       "INSERT INTO items VALUES ('Nut', '4006381333948', NULL, NULL)",
                       "INSERT INTO items VALUES ('Washer', '4006381333955', 1, NULL)"});
}

} // namespace quill::test
