// The text "Make SQL" writes, line by line, for the shapes of query the builder makes.

#include "data/SqlBuilder.h"

#include <gtest/gtest.h>

using namespace quill::data;

namespace {

// Builds a ticked table. With sfAll, TickedFields is copied from Fields and the ticked argument is
// ignored; otherwise the given ticked list is used.
TSqlTable table(const char* name, TSqlTable::TFields state, QStringList fields, QStringList ticked = {}) {
    TSqlTable t;
    t.Name = QString::fromUtf8(name);
    t.Ticked = true;
    t.FieldState = state;
    t.Fields = std::move(fields);
    t.TickedFields = state == TSqlTable::sfAll ? t.Fields : std::move(ticked);
    return t;
}

} // namespace

TEST(MakeSql, WritesTheBuildersText) {
    const TSqlTable items = table("items", TSqlTable::sfAll, {"Name", "Code", "GroupId"});
    const TSqlTable groups = table("groups", TSqlTable::sfAll, {"Id", "Title"});
    TSqlTable someItems = table("items", TSqlTable::sfSome, items.Fields, {"Name", "Code"});
    TSqlTable unticked = table("stock", TSqlTable::sfNone, {"Qty"});
    unticked.Ticked = false;
    TSqlTable noFields = table("groups", TSqlTable::sfNone, groups.Fields);

    struct Case {
        const char* what;
        TSqlDesign design;
        QStringList lines;
    };
    std::vector<Case> cases;
    // An unticked table adds nothing. SELECT keeps the builder's double blanks around "items.*".
    cases.push_back({"one table, every field",
                     {{items, unticked}, {}, {}, {}, false},
                     {"SELECT  items.*  ", "FROM items"}});
    cases.push_back({"two tables, every field",
                     {{items, groups}, {}, {}, {}, false},
                     {"SELECT  items.* , groups.*  ", "FROM items, groups"}});
    // With sfNone, noFields adds no column to SELECT, but its table still appears in FROM.
    cases.push_back({"some fields; a table without fields is only in FROM",
                     {{someItems, noFields}, {}, {}, {}, false},
                     {"SELECT  items.Name, items.Code ", "FROM items, groups"}});
    cases.push_back({"distinct",
                     {{someItems}, {}, {}, {}, true},
                     {"SELECT DISTINCT items.Name, items.Code ", "FROM items"}});
    // Join rows come first inside WHERE, and conditions follow them joined by AND, each one in its
    // own brackets.
    cases.push_back({"a join and a condition",
                     {{items, groups},
                      {{"items.GroupId", "=", "groups.Id", ""}},
                      {{"groups.Title", "=", "'Tools'", ""}},
                      {},
                      false},
                     {"SELECT  items.* , groups.*  ", "FROM items, groups", "WHERE (",
                      " (items.GroupId=groups.Id) ", " AND  (groups.Title='Tools') ", ")"}});
    // The single empty join row writes nothing. Each condition row's fourth field joins it to the
    // next row, so the last row's OR has nothing to join and is dropped.
    cases.push_back({"conditions joined by AND and OR; the last row's AND/OR is left out",
                     {{items},
                      {{}},
                      {{"items.Code", ">", "'4'", "AND"},
                       {"items.Name", "<>", "'Nut'", "OR"},
                       {"items.Name", "=", "'Bolt'", "OR"}},
                      {},
                      false},
                     {"SELECT  items.*  ", "FROM items", "WHERE (",
                      " (items.Code>'4') AND (items.Name<>'Nut') OR (items.Name='Bolt') ", ")"}});
    // The first field of a sort row is the direction. " desc " is trimmed and matched in any case,
    // while ASC or an empty direction writes no keyword.
    cases.push_back(
        {"sorting with DESC in any case",
         {{items}, {}, {}, {{"ASC", "items.Name"}, {" desc ", "items.Code"}, {"", "items.GroupId"}}, false},
         {"SELECT  items.*  ", "FROM items", "ORDER BY items.Name, items.Code DESC, items.GroupId"}});
    // Because the first sort row is empty, the whole ORDER BY is left out, even though a later row
    // is filled.
    cases.push_back({"an empty first sorting row writes no ORDER BY",
                     {{items}, {}, {}, {{"", ""}, {"ASC", "items.Name"}}, false},
                     {"SELECT  items.*  ", "FROM items"}});

    // Names a database would refuse bare are quoted wherever the builder writes them; what the
    // user typed (criteria, unknown references) goes in as typed.
    const TSqlTable spaced = table("order lines", TSqlTable::sfSome, {"Unit Price", "Code", "select"},
                                   {"Unit Price", "Code", "select"});
    // "order lines", "Unit Price" and the keyword "select" are quoted, while Code, groups and Id
    // are not. The typed criterion 2 and the sort text "my own text" are not table.field names
    // from the design, so they are written as typed.
    cases.push_back(
        {"names that need quoting",
         {{spaced, table("groups", TSqlTable::sfAll, {"Id", "Title"})},
          {{"order lines.Code", "=", "groups.Id", ""}},
          {{"order lines.Unit Price", ">", "2", ""}},
          {{"DESC", "order lines.select"}, {"ASC", "my own text"}},
          false},
         {"SELECT  \"order lines\".\"Unit Price\", \"order lines\".Code, \"order lines\".\"select\", "
          "groups.*  ",
          "FROM \"order lines\", groups", "WHERE (", " (\"order lines\".Code=groups.Id) ",
          " AND  (\"order lines\".\"Unit Price\">2) ", ")",
          "ORDER BY \"order lines\".\"select\" DESC, my own text"}});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Joining the lines with '|' compares the whole text at once, so a failure shows every
        // line.
        EXPECT_EQ(MakeSql(c.design).join(u'|').toStdString(), c.lines.join(u'|').toStdString());
    }
}

TEST(MakeSql, QuotesWithTheDatabasesQuoting) {
    TSqlDesign design;
    design.Tables.push_back(table("My Items", TSqlTable::sfAll, {"a"}));
    const auto brackets = [](const QString& n) { return u'[' + n + u']'; };
    // The quoting function given to MakeSql replaces the standard double quotes wherever a name
    // needs quoting.
    EXPECT_EQ(MakeSql(design, brackets).join(u'|').toStdString(), "SELECT  [My Items].*  |FROM [My Items]");
}

TEST(MakeSql, NamesThatNeedQuoting) {
    const std::pair<const char*, bool> cases[] = {
        {"items", false},     {"_x9", false}, {"Order", true}, {"9lives", true},
        {"unit price", true}, {"a-b", true},  {"naïve", true}, {"", true}};
    for (const auto& [name, needs] : cases)
        EXPECT_EQ(NeedsQuoting(QString::fromUtf8(name)), needs) << name;
    // Inner double quotes are doubled, and the whole name is wrapped in double quotes.
    EXPECT_EQ(StandardQuote(QStringLiteral("say \"hi\"")), QStringLiteral("\"say \"\"hi\"\"\""));
}
