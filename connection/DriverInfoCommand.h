#pragma once
// The program as client of the driver-information component: it makes sure the component is
// registered, creates its class, has it show the sheet for a window's connection and lets it
// go again.
#include <optional>
#include <stdexcept>
#include <string>

// The link the component's Functions page opens for the scalar functions: the readme beside
// the program at its scalar-functions anchor, as a fully encoded file URL in double quotes.
std::string DriverInfoReadmeLink(const std::string& programFolder);

// The first line of the message when the component could not be created because it could not
// be registered; the reason and the creation's own error follow.
inline constexpr const char* kDriverInfoNotRegisteredText =
    "The ODBC driver information component could not be registered:";

// Raised instead of the creation's CComError when the registration failed: what() is the whole
// message for the user.
class DriverInfoNotRegistered : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Shows the driver-information sheet for a connection and returns when the user has closed
// it. `connect` is the connection's string without "ODBC;" (nothing lets the component ask
// for a data source); `catalog` the database to make current (nothing for none). Throws
// CComError (with the component's error information) when the component cannot be created or
// reports a failure, DriverInfoNotRegistered when it cannot be created for want of a
// registration. Afterwards the components no longer in use are let go, on every path.
void ShowDriverInformation(const std::optional<std::string>& connect, const std::optional<std::string>& catalog,
                           const std::string& programFolder);
