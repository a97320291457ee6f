#pragma once
// What the driver information pages ask of a connection: SQLGetInfo answers, the function
// bitmap, the completed connect string and the rows of SQLGetTypeInfo. The live connection
// implements it; everything the pages show and report is computed over it without a window.
#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class CKVDatabase;

// One row of SQLGetTypeInfo, NULLs kept apart where the pages tell them apart.
struct TypeInfoRow {
  std::string name;                         // TYPE_NAME
  int dataType = 0;                         // DATA_TYPE
  std::optional<long> precision;            // COLUMN_SIZE
  std::optional<std::string> literalPrefix;
  std::optional<std::string> literalSuffix;
  std::optional<std::string> createParams;
  int nullable = 0;
  int caseSensitive = 0;
  int searchable = 0;
  std::optional<int> unsignedAttribute;
  int money = 0;
  std::optional<int> autoIncrement;
  std::optional<int> minimumScale;
  std::optional<int> maximumScale;
};

class DriverInfoSource {
 public:
  virtual ~DriverInfoSource() = default;

  // A connection handle exists; when not, the pages load and write nothing.
  virtual bool IsOpen() const = 0;
  // A string item read into a buffer of `bufferBytes` bytes (the driver cuts longer answers);
  // empty when the call fails.
  virtual std::string InfoString(SQLUSMALLINT item, size_t bufferBytes) = 0;
  // A 16-bit or 32-bit item; 0 when the call fails.
  virtual std::uint16_t InfoU16(SQLUSMALLINT item) = 0;
  virtual std::uint32_t InfoU32(SQLUSMALLINT item) = 0;
  // SQLGetFunctions(SQL_API_ODBC3_ALL_FUNCTIONS); all zero when the call fails.
  virtual void Functions(SQLUSMALLINT (&bitmap)[SQL_API_ODBC3_ALL_FUNCTIONS_SIZE]) = 0;
  // The connect string kept after connecting ("ODBC;" and what the driver completed).
  virtual std::string ConnectString() const = 0;
  // Every row of SQLGetTypeInfo(SQL_ALL_TYPES) in row order, each pass on a statement of its
  // own. Throws CDBException on a driver error and kDriverNotCapableText (const char*) when
  // the driver lacks the function.
  virtual void ForEachType(const std::function<void(const TypeInfoRow&)>& row) = 0;
};

// The live connection as a source. The database is not owned and must outlive the source. Each
// question goes to the driver off the UI thread (a driver may ask its server); once the user has
// canceled one, the source is closed and the call that was canceled throws std::runtime_error.
class OdbcDriverInfoSource : public DriverInfoSource {
 public:
  explicit OdbcDriverInfoSource(CKVDatabase& database) : m_db(database) {}
  bool IsOpen() const override;
  std::string InfoString(SQLUSMALLINT item, size_t bufferBytes) override;
  std::uint16_t InfoU16(SQLUSMALLINT item) override;
  std::uint32_t InfoU32(SQLUSMALLINT item) override;
  void Functions(SQLUSMALLINT (&bitmap)[SQL_API_ODBC3_ALL_FUNCTIONS_SIZE]) override;
  std::string ConnectString() const override;
  void ForEachType(const std::function<void(const TypeInfoRow&)>& row) override;

 private:
  template <class Fn>
  auto Call(Fn body);

  CKVDatabase& m_db;
  bool m_bCanceled = false;
};
