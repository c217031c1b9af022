#pragma once
// The text "Make SQL" writes from the query builder's tree and grids, as a pure function so that
// the window only gathers what the user ticked and typed.

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace quill::data {

// A table of the builder's tree as the user ticked it.
struct TSqlTable {
    // The select-all child: 3 every field ticked, 4 some, 2 none (the tree's state images).
    enum TFields { sfNone = 2, sfAll = 3, sfSome = 4 };
    QString Name;
    bool Ticked = false;
    TFields FieldState = sfNone;
    QStringList Fields;       // every field of the table, in tree order
    QStringList TickedFields; // in tree order
};

// A row of the "Jions", "Where" or "Sorting" grid. Field references are "table.field" as the
// drag and drop writes them, or whatever the user typed.
struct TSqlJoinRow {
    QString LeftField, Equate, RightField, AndOr;
};
struct TSqlWhereRow {
    QString Field, Equate, Criteria, AndOr;
};
struct TSqlSortRow {
    QString AscDesc, Field;
};

struct TSqlDesign {
    std::vector<TSqlTable> Tables; // tree order
    std::vector<TSqlJoinRow> Joins;
    std::vector<TSqlWhereRow> Conditions;
    std::vector<TSqlSortRow> Sorting;
    bool Distinct = false;
};

// Quotes one identifier the way the database does (e.g. QSqlDriver::escapeIdentifier).
using TIdentifierQuote = std::function<QString(const QString&)>;

// Standard SQL quoting: the name in double quotes, a double quote inside it doubled.
QString StandardQuote(const QString& name);
// Whether a table or field name must be quoted to reach the database as written: anything but
// letters, digits and '_' not starting with a digit, or an SQL keyword.
bool NeedsQuoting(const QString& name);

// The lines of the SQL text. Names that need quoting are quoted with `quote` wherever the builder
// writes them: the select list, FROM, and every grid cell that is exactly a "table.field"
// reference of a table in the design. Anything else typed into the grids goes in as typed.
QStringList MakeSql(const TSqlDesign& design, const TIdentifierQuote& quote = StandardQuote);

} // namespace quill::data
