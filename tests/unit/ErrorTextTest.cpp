/*
 * Checks the texts shown to the user for system error numbers, failure codes, COM errors, file
 * errors and database errors. Most cases feed a number in and compare the whole text, so a changed
 * wording or separator fails here. The COM test swaps the process-wide source of error information
 * and must put the real one back before it ends.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "common/ComServer.h"
#include "common/ErrorText.h"

TEST(ErrorText, SystemErrorNumbers) {
  errno = 0;
  EXPECT_EQ(GetErrorText(0), "");
  EXPECT_EQ(GetErrorText(ENOENT), "No such file or directory");
  // A failed call leaves its errno for GetLastErrorMessage.
  EXPECT_EQ(std::fopen("/nonexistent-folder/x", "r"), nullptr);
  // Reads the errno left by fopen, so no other system call may come between them.
  EXPECT_EQ(GetLastErrorMessage(), "No such file or directory");
  std::string out;
  EXPECT_EQ(GetErrorText(EACCES, out), "Permission denied");
  EXPECT_EQ(out, "Permission denied");
  // A number the system does not know reads as the failure code it maps to.
  EXPECT_EQ(GetErrorText(9999), "Unknown error 0x8007270F");
}

TEST(ErrorText, FailureCodes) {
  // Going through KvResult first gives the long the same value that a caller's real result code
  // would have.
  EXPECT_EQ(GetErrorText(static_cast<long>(static_cast<KvResult>(0x80004005u))),
            "Unspecified error");
  EXPECT_EQ(GetErrorText(static_cast<long>(static_cast<KvResult>(0x80040154u))),
            "Class not registered");
  EXPECT_EQ(GetErrorText(static_cast<long>(ResultFromErrno(ENOENT))), "No such file or directory");
  // The number shown is the distance from 0x80040200, here 5.
  EXPECT_EQ(GetErrorText(static_cast<long>(static_cast<KvResult>(0x80040205u))),
            "IDispatch error #5");
  EXPECT_EQ(GetErrorText(static_cast<long>(static_cast<KvResult>(0x80AB0001u))),
            "Unknown error 0x80AB0001");
  EXPECT_EQ(ResultFromErrno(2), static_cast<KvResult>(0x80070002u));
}

namespace {
std::optional<ComErrorInfo> FakeThreadInfo() { return ComErrorInfo{"Drvinfo.Server", "No driver"}; }
}  // namespace

TEST(ErrorText, ComErrorsWithAndWithoutErrorInformation) {
  const CComError plain(static_cast<KvResult>(0x80004005u));
  EXPECT_EQ(GetComErrorMessage(plain), "HRESULT: 0x80004005; Error: Unspecified error");
  // Information that is present but empty still adds the second line, without a blank at its end.
  EXPECT_EQ(GetComErrorMessage(CComError(static_cast<KvResult>(0x80070057u), ComErrorInfo{"", ""})),
            "HRESULT: 0x80070057; Error: The parameter is incorrect.\nSource: ; Description:");

  SetComErrorInfoSource(&FakeThreadInfo);
  try {
    // The source is asked during the throw, so its answer travels inside the exception.
    ThrowComError(static_cast<KvResult>(0x80020009u));
    FAIL() << "ThrowComError returned";
  } catch (const CComError& e) {
    EXPECT_EQ(e.Error(), static_cast<KvResult>(0x80020009u));
    EXPECT_EQ(GetComErrorMessage(e),
              "HRESULT: 0x80020009; Error: Exception occurred.\n"
              "Source: Drvinfo.Server; Description: No driver");
  }
  SetComErrorInfoSource(nullptr);
  try {
    ThrowComError(static_cast<KvResult>(0x80004001u));
  } catch (const CComError& e) {
    EXPECT_FALSE(e.ErrorInfo().has_value());
    EXPECT_STREQ(e.what(), "Not implemented");
  }
  // Without this, later tests in the same process would get no error information.
  SetComErrorInfoSource(&TakeComErrorInfo);
}

TEST(ErrorText, FileCauses) {
  EXPECT_EQ(GetFileExceptionMessage(0), "An unspecified error occurred.");
  EXPECT_EQ(GetFileExceptionMessage(1), "An unspecified error occurred.");
  EXPECT_EQ(GetFileExceptionMessage(99), "An unspecified error occurred.");
  EXPECT_EQ(FileExceptionText(2), "The file could not be located.");
  EXPECT_EQ(FileExceptionText(13), "The disk is full.");
  EXPECT_EQ(FileExceptionText(14), "The end of file was reached.");
  // Each errno goes through a cause number to its text; EACCES and EROFS end at the same one.
  struct {
    int err;
    const char* text;
  } cases[] = {
      {ENOENT, "The file could not be located."},
      {ENOTDIR, "All or part of the path is invalid."},
      {EMFILE, "The permitted number of open files was exceeded."},
      {EACCES, "The file could not be accessed."},
      {EROFS, "The file could not be accessed."},
      {ENOSPC, "The disk is full."},
      {EIO, "There was a hardware error."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileExceptionText(FileErrorCauseFromErrno(c.err)), c.text) << c.err;
  }
}

namespace {
// The pointer form of TidyDBErrorText works on members with these names, so they must stay as
// spelled.
struct FakeDbException {
  std::string m_strError;
  std::string m_strStateNativeOrigin;
};
}  // namespace

TEST(ErrorText, DatabaseErrorsAreTidied) {
  FakeDbException e{"  [unixODBC][Driver]no such table: t \r\n",
                    "State:S1000,Native:0,Origin:[x]\n"};
  TidyDBErrorText(&e);
  // Only white space at the end goes; the leading blanks stay.
  EXPECT_EQ(e.m_strError, "  [unixODBC][Driver]no such table: t");
  EXPECT_EQ(e.m_strStateNativeOrigin, "State: S1000; Native: 0; Origin: [x]");
  // A null pointer must be accepted and do nothing.
  TidyDBErrorText(static_cast<FakeDbException*>(nullptr));

  std::string err = "e", state = "State:42P01,Native:7,Origin:[a]\nState:01000,Native:-1,Origin:[b]\n";
  TidyDBErrorText(err, state);
  // The line break between two records stays, the last one goes.
  EXPECT_EQ(state,
            "State: 42P01; Native: 7; Origin: [a]\nState: 01000; Native: -1; Origin: [b]");

  EXPECT_EQ(FormatDBErrorMessage("e", "s"), "e\ns");
  // An empty part takes its line break with it.
  EXPECT_EQ(FormatDBErrorMessage("", "s"), "s");
  EXPECT_EQ(FormatDBErrorMessage("", ""), "An unknown error has occurred.");
}
