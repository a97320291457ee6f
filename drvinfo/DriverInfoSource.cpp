#include "drvinfo/DriverInfoSource.h"

#include <cstring>
#include <vector>

#include "connection/CatalogRecordsets.h"
#include "connection/KVDatabase.h"

bool OdbcDriverInfoSource::IsOpen() const { return m_db.IsOpen(); }

std::string OdbcDriverInfoSource::InfoString(SQLUSMALLINT item, size_t bufferBytes) {
  if (!m_db.IsOpen() || bufferBytes == 0) return {};
  std::vector<char> buffer(bufferBytes + 1, '\0');
  SQLSMALLINT length = 0;
  SQLRETURN rc = SQLGetInfo(m_db.m_hdbc, item, buffer.data(), static_cast<SQLSMALLINT>(bufferBytes), &length);
  if (!SQL_SUCCEEDED(rc)) return {};
  return std::string(buffer.data(), strnlen(buffer.data(), bufferBytes));
}

std::uint16_t OdbcDriverInfoSource::InfoU16(SQLUSMALLINT item) {
  if (!m_db.IsOpen()) return 0;
  SQLUSMALLINT value = 0;
  SQLRETURN rc = SQLGetInfo(m_db.m_hdbc, item, &value, sizeof value, nullptr);
  return SQL_SUCCEEDED(rc) ? value : 0;
}

std::uint32_t OdbcDriverInfoSource::InfoU32(SQLUSMALLINT item) {
  if (!m_db.IsOpen()) return 0;
  SQLUINTEGER value = 0;
  SQLRETURN rc = SQLGetInfo(m_db.m_hdbc, item, &value, sizeof value, nullptr);
  return SQL_SUCCEEDED(rc) ? value : 0;
}

void OdbcDriverInfoSource::Functions(SQLUSMALLINT (&bitmap)[SQL_API_ODBC3_ALL_FUNCTIONS_SIZE]) {
  std::memset(bitmap, 0, sizeof bitmap);
  if (!m_db.IsOpen()) return;
  if (!SQL_SUCCEEDED(SQLGetFunctions(m_db.m_hdbc, SQL_API_ODBC3_ALL_FUNCTIONS, bitmap)))
    std::memset(bitmap, 0, sizeof bitmap);
}

std::string OdbcDriverInfoSource::ConnectString() const { return m_db.GetConnect(); }

void OdbcDriverInfoSource::ForEachType(const std::function<void(const TypeInfoRow&)>& row) {
  CGetTypeInfo types(&m_db);
  if (!types.Open()) throw CDBException(SQL_ERROR);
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
    row(r);
    types.MoveNext();
  }
  types.Close();
}
