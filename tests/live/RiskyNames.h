#pragma once
// Objects whose names break SQL that is not quoted and qualified right: a blank, a single and a
// double quote, a backquote, "]", a dot, mixed case; on PostgreSQL also a table in a
// mixed-case schema of its own. Each table has an integer id and a text column with an awkward
// name too, and a few rows. Made with SQL written here by hand, so that what the explorer
// generates is compared with what the server holds, not with itself.
#include <algorithm>
#include <string>
#include <vector>

#include "live/OdbcLiveCases.h"

namespace kvlive {

struct RiskyTable {
  std::string schema;  // empty: the connection's default
  std::string name;
  std::string column;  // the text column
  int rows = 0;
};

class RiskyNames {
 public:
  RiskyNames(CKVDatabase& db, const DriverCase& d, const std::string& prefix)
      : m_db(db), m_pg(std::string(d.name) == "PostgreSQL"), m_maria(std::string(d.name) == "MariaDB"), prefix(prefix) {
    const char* columns[] = {"Mixed Col", "c'ol", "c\"ol", "c`ol", "c]ol", "c.ol", "MixedCol"};
    const char* names[] = {" sp ace", "_q'uote", "_dq\"uote", "_back`tick", "_brack]et", "_dot.ted", "_MixedCase"};
    for (int i = 0; i < 7; ++i) tables.push_back({"", prefix + names[i], columns[i], 3 + i});
    if (m_pg) {
      otherSchema = prefix + "_Other Sch";
      Exec(m_db, "create schema " + Q(otherSchema));
      tables.push_back({otherSchema, "MixedCase", "Val", 4});
    }
    for (const RiskyTable& t : tables) {
      Exec(m_db, "create table " + Full(t) + " (id int primary key, " + Q(t.column) + " varchar(20))" +
                     std::string(d.tableOptions));
      for (int r = 1; r <= t.rows; ++r)
        Exec(m_db, "insert into " + Full(t) + " values (" + std::to_string(r) + ", 'v" + std::to_string(r) + "')");
    }
  }
  ~RiskyNames() {
    for (const RiskyTable& t : tables) Try("drop table " + Full(t));
    if (!otherSchema.empty()) Try("drop schema " + Q(otherSchema));
  }

  // An identifier in the driver's quotes, written by hand.
  std::string Q(const std::string& name) const {
    const std::string q = m_maria ? "`" : "\"";
    std::string out = q;
    for (char c : name) {
      out += c;
      if (std::string(1, c) == q) out += c;
    }
    return out + q;
  }
  std::string Full(const RiskyTable& t) const {
    std::string schema = t.schema.empty() && m_pg ? "public" : t.schema;
    return (schema.empty() ? "" : Q(schema) + ".") + Q(t.name);
  }
  // The rows as the server holds them, "id|text" by id.
  std::vector<std::string> ServerRows(const RiskyTable& t) const {
    CRecordsetEx rs(&m_db);
    rs.OpenQuery("select id, " + Q(t.column) + " from " + Full(t) + " order by id", 0);
    std::vector<std::string> out;
    for (; !rs.IsEOF(); rs.MoveNext()) {
      std::string a, b;
      rs.GetFieldValue(0, a);
      rs.GetFieldValue(1, b);
      out.push_back(a + "|" + b);
    }
    return out;
  }
  // The label the explorer shows for the table's node.
  std::string Label(const RiskyTable& t) const {
    std::string schema = t.schema.empty() && m_pg ? "public" : t.schema;
    return t.name + (schema.empty() ? "" : " (" + schema + ")");
  }

  std::vector<RiskyTable> tables;
  std::string otherSchema;

 private:
  void Try(const std::string& sql) {
    try {
      Exec(m_db, sql);
    } catch (...) {
    }
  }
  CKVDatabase& m_db;
  bool m_pg, m_maria;
  std::string prefix;
};

}  // namespace kvlive
