/*
 * Turns a TSqlDesign into the lines of a SELECT statement. Ticked tables give the select list and
 * FROM, the join and where grids are merged into one WHERE block, and the sorting grid gives ORDER
 * BY. Every identifier goes through Writer, which applies the caller's quote function only to
 * names that NeedsQuoting flags. Writer keeps references to the design and the quote function, so
 * it lives only inside the MakeSql call that creates it.
 */
#include "data/SqlBuilder.h"

#include <QRegularExpression>
#include <QSet>

namespace quill::data {

namespace {

// Words that the common databases (SQLite, PostgreSQL, the ODBC grammar) reserve.
const QSet<QString>& keywords() {
    // A function-local static, so the set is built once on first use; callers compare upper-cased
    // names against it.
    static const QSet<QString> words = {
        "ADD",     "ALL",     "ALTER",        "AND",          "ANY",
        "AS",      "ASC",     "BETWEEN",      "BY",           "CASE",
        "CAST",    "CHECK",   "COLUMN",       "CONSTRAINT",   "CREATE",
        "CROSS",   "CURRENT", "CURRENT_DATE", "CURRENT_TIME", "CURRENT_TIMESTAMP",
        "DEFAULT", "DELETE",  "DESC",         "DISTINCT",     "DROP",
        "ELSE",    "END",     "EXCEPT",       "EXISTS",       "FALSE",
        "FETCH",   "FOR",     "FOREIGN",      "FROM",         "FULL",
        "GRANT",   "GROUP",   "HAVING",       "IN",           "INDEX",
        "INNER",   "INSERT",  "INTERSECT",    "INTO",         "IS",
        "JOIN",    "KEY",     "LEFT",         "LIKE",         "LIMIT",
        "NATURAL", "NOT",     "NULL",         "OFFSET",       "ON",
        "OR",      "ORDER",   "OUTER",        "PRIMARY",      "REFERENCES",
        "RIGHT",   "SELECT",  "SET",          "SOME",         "TABLE",
        "THEN",    "TO",      "TRUE",         "UNION",        "UNIQUE",
        "UPDATE",  "USER",    "USING",        "VALUES",       "WHEN",
        "WHERE",   "WITH"};
    return words;
}

bool blank(const QString& s) {
    return s.trimmed().isEmpty();
}

class Writer {
public:
    Writer(const TSqlDesign& design, const TIdentifierQuote& quote) : m_design(design), m_quote(quote) {}

    // For example "order" upper-cases to the keyword ORDER and "my field" fails the pattern, so
    // both get quoted, while "Price" goes through unchanged.
    QString name(const QString& n) const { return NeedsQuoting(n) ? m_quote(n) : n; }
    QString ref(const QString& table, const QString& field) const { return name(table) + u'.' + name(field); }

    // A grid cell: a "table.field" reference of the design gets its names quoted; the first
    // table whose name and a field of it make up the text wins.
    QString cell(const QString& text) const {
        for (const TSqlTable& t : m_design.Tables) {
            // The dot is part of the prefix test, so table "Order" does not match the text
            // "Orders.Id".
            if (!text.startsWith(t.Name + u'.')) continue;
            const QString field = text.mid(t.Name.size() + 1);
            // A field that is not in the table's Fields list makes the loop try the next table; if
            // none matches, the text is returned as typed.
            if (t.Fields.contains(field)) return ref(t.Name, field);
        }
        return text;
    }

private:
    const TSqlDesign& m_design;
    const TIdentifierQuote& m_quote;
};

} // namespace

QString StandardQuote(const QString& name) {
    QString inner = name;
    // For example a"b becomes "a""b" once the outer quotes are added.
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

bool NeedsQuoting(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // Either test alone forces quoting: "2nd" fails the pattern, and "select" passes it but is a
    // keyword.
    return !plain.match(name).hasMatch() || keywords().contains(name.toUpper());
}

QStringList MakeSql(const TSqlDesign& design, const TIdentifierQuote& quote) {
    const Writer w(design, quote);
    QStringList lines;

    QStringList items, from;
    for (const TSqlTable& t : design.Tables) {
        // An unticked table appears neither in FROM nor in the select list; a ticked table in
        // state sfNone appears in FROM but adds no select item.
        if (!t.Ticked) continue;
        from << w.name(t.Name);
        if (t.FieldState == TSqlTable::sfAll)
            items << w.name(t.Name) + QStringLiteral(".* ");
        else if (t.FieldState == TSqlTable::sfSome)
            for (const QString& f : t.TickedFields)
                items << w.ref(t.Name, f);
    }
    lines << (design.Distinct ? QStringLiteral("SELECT DISTINCT") : QStringLiteral("SELECT ")) + u' ' +
                 items.join(QStringLiteral(", ")) + u' ';
    lines << QStringLiteral("FROM ") + from.join(QStringLiteral(", "));

    QString joins;
    for (std::size_t i = 0; i < design.Joins.size(); ++i) {
        const TSqlJoinRow& r = design.Joins[i];
        // A row whose four cells are all blank adds nothing, not even its connector.
        if (blank(r.LeftField) && blank(r.Equate) && blank(r.RightField) && blank(r.AndOr)) continue;
        joins += QStringLiteral(" (") + w.cell(r.LeftField) + r.Equate + w.cell(r.RightField) +
                 QStringLiteral(") ");
        // The last row's AndOr is never written, so a trailing connector cannot end the clause.
        if (i + 1 < design.Joins.size()) joins += r.AndOr;
    }
    QString conditions;
    for (std::size_t i = 0; i < design.Conditions.size(); ++i) {
        const TSqlWhereRow& r = design.Conditions[i];
        if (blank(r.Field) && blank(r.Equate) && blank(r.Criteria) && blank(r.AndOr)) continue;
        conditions += QStringLiteral(" (") + w.cell(r.Field) + r.Equate + r.Criteria + QStringLiteral(") ");
        if (i + 1 < design.Conditions.size()) conditions += r.AndOr;
    }
    // Joins and conditions share one bracketed WHERE and are joined with AND only when both hold
    // text.
    if (!blank(joins) || !blank(conditions)) {
        lines << QStringLiteral("WHERE (");
        if (!blank(joins)) lines << joins;
        if (!blank(joins) && !blank(conditions))
            lines << QStringLiteral(" AND ") + conditions;
        else if (!blank(conditions))
            lines << conditions;
        lines << QStringLiteral(")");
    }

    // Whether ORDER BY is written depends only on the first sorting row; once it is, every row of
    // the grid becomes a key.
    if (!design.Sorting.empty() && (!blank(design.Sorting[0].Field) || !blank(design.Sorting[0].AscDesc))) {
        QStringList keys;
        for (const TSqlSortRow& r : design.Sorting)
            keys << w.cell(r.Field) +
                        (r.AscDesc.trimmed().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0
                             ? QStringLiteral(" DESC")
                             : QString());
        lines << QStringLiteral("ORDER BY ") + keys.join(QStringLiteral(", "));
    }
    return lines;
}

} // namespace quill::data
