/*
 * Answers the pages' questions from a live ODBC connection. The queries to the driver pass through
 * Call, which runs them on the connection off the UI thread and turns a cancel into a lasting
 * closed state. After that IsOpen is false, so later queries return empty or zero values without
 * reaching the driver, except ForEachType, which throws. The lambdas return their results by
 * value, and the caller's own buffers and callbacks are used only after Call is back.
 */
#include "drvinfo/DriverInfoSource.h"

#include <array>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "connection/CatalogRecordsets.h"
#include "connection/KVDatabase.h"
#include "connection/ServerCall.h"

namespace {

constexpr const char* kReading = "Reading the information of the ODBC driver...";

}  // namespace

bool OdbcDriverInfoSource::IsOpen() const { return m_db.IsOpen() && !m_bCanceled; }

template <class Fn>
auto OdbcDriverInfoSource::Call(Fn body) {
  // Only a cancel is translated; other exceptions from the body, such as the CDBException of
  // ForEachType, pass through unchanged.
  try {
    // Off the UI thread: a driver that asks its server keeps the program painting, with Cancel.
    return CallOnConnectionFor(m_db, kReading, std::move(body), nullptr);
  } catch (const ServerCallCanceled&) {
    // Nothing more is asked of the connection (a connection that was left is closed already):
    // the sheet is not shown.
    m_bCanceled = true;
    throw std::runtime_error("Reading the information of the ODBC driver was canceled.");
  }
}

std::string OdbcDriverInfoSource::InfoString(SQLUSMALLINT item, size_t bufferBytes) {
  if (!IsOpen() || bufferBytes == 0) return {};
  return Call([item, bufferBytes](CKVDatabase& db) {
    // The extra zero byte lies beyond the size told to the driver, so the buffer ends in a zero
    // whatever the driver writes within its limit.
    std::vector<char> buffer(bufferBytes + 1, '\0');
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetInfo(db.m_hdbc, item, buffer.data(), static_cast<SQLSMALLINT>(bufferBytes), &length);
    if (!SQL_SUCCEEDED(rc)) return std::string();
    // The returned length is not used, because for a truncated answer ODBC reports the full
    // length, which may exceed the buffer. Truncation is SQL_SUCCESS_WITH_INFO and so counts as
    // success here.
    return std::string(buffer.data(), strnlen(buffer.data(), bufferBytes));
  });
}

std::uint16_t OdbcDriverInfoSource::InfoU16(SQLUSMALLINT item) {
  if (!IsOpen()) return 0;
  return Call([item](CKVDatabase& db) -> std::uint16_t {
    SQLUSMALLINT value = 0;
    SQLRETURN rc = SQLGetInfo(db.m_hdbc, item, &value, sizeof value, nullptr);
    return SQL_SUCCEEDED(rc) ? value : 0;
  });
}

std::uint32_t OdbcDriverInfoSource::InfoU32(SQLUSMALLINT item) {
  if (!IsOpen()) return 0;
  return Call([item](CKVDatabase& db) -> std::uint32_t {
    SQLUINTEGER value = 0;
    SQLRETURN rc = SQLGetInfo(db.m_hdbc, item, &value, sizeof value, nullptr);
    return SQL_SUCCEEDED(rc) ? value : 0;
  });
}

void OdbcDriverInfoSource::Functions(SQLUSMALLINT (&bitmap)[SQL_API_ODBC3_ALL_FUNCTIONS_SIZE]) {
  // Zeroed before the first return, so the caller never reads old bits when the source is closed
  // or the call throws.
  std::memset(bitmap, 0, sizeof bitmap);
  if (!IsOpen()) return;
  using Bitmap = std::array<SQLUSMALLINT, SQL_API_ODBC3_ALL_FUNCTIONS_SIZE>;
  // A std::array is used because a plain array cannot be returned from the lambda.
  const Bitmap read = Call([](CKVDatabase& db) {
    Bitmap b{};
    if (!SQL_SUCCEEDED(SQLGetFunctions(db.m_hdbc, SQL_API_ODBC3_ALL_FUNCTIONS, b.data()))) b.fill(0);
    return b;
  });
  std::memcpy(bitmap, read.data(), sizeof bitmap);
}

std::string OdbcDriverInfoSource::ConnectString() const { return m_db.GetConnect(); }

void OdbcDriverInfoSource::ForEachType(const std::function<void(const TypeInfoRow&)>& row) {
  // A closed source is an error here and not an empty list, so callers test IsOpen first.
  if (!IsOpen()) throw CDBException(SQL_ERROR);
  // The rows are read whole off the UI thread, then handed on here.
  const std::vector<TypeInfoRow> rows = Call([](CKVDatabase& db) {
    std::vector<TypeInfoRow> all;
    CGetTypeInfo types(&db);
    if (!types.Open()) throw CDBException(SQL_ERROR);
    // The recordset finds a field by the address of its member, so both helpers must take the
    // field by reference; the address of a copy would match nothing.
    auto text = [&](const std::string& field) -> std::optional<std::string> {
      if (types.IsFieldNull(&field)) return std::nullopt;
      return field;
    };
    auto number = [&](const auto& field) -> std::optional<std::decay_t<decltype(field)>> {
      if (types.IsFieldNull(&field)) return std::nullopt;
      return field;
    };
    while (!types.IsEOF()) {
      TypeInfoRow r;
      r.name = types.m_strTypeName;
      r.dataType = types.m_nDataType;
      r.precision = number(types.m_nPrecision);
      r.literalPrefix = text(types.m_strLiteralPrefix);
      r.literalSuffix = text(types.m_strLiteralSuffix);
      r.createParams = text(types.m_strCreateParams);
      r.nullable = types.m_nNullable;
      r.caseSensitive = types.m_nCaseSensitive;
      r.searchable = types.m_nSearchable;
      r.unsignedAttribute = number(types.m_nUnsignedAttribute);
      r.money = types.m_nMoney;
      r.autoIncrement = number(types.m_nAutoIncrement);
      r.minimumScale = number(types.m_nMinimumScale);
      r.maximumScale = number(types.m_nMaximumScale);
      all.push_back(std::move(r));
      types.MoveNext();
    }
    types.Close();
    return all;
  });
  // By now the recordset is closed, so a callback may query the connection again or throw without
  // leaving a statement open.
  for (const TypeInfoRow& r : rows) row(r);
}
