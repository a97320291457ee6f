// The component's calls on the real driver manager, without windows: failures come back as
// DISP_E_EXCEPTION with error information naming the component, as the program shows them.
#include <gtest/gtest.h>

#include "common/ErrorText.h"
#include "connection/DriverInfoCommand.h"
#include "platform/paths/UserFolders.h"
#include "support/DrvinfoObject.h"
#include "support/TestEnv.h"

using namespace kv::com;

namespace {

class DrvinfoDisplay : public kvtest::DrvinfoObjectTest {
 protected:
  // The thread's error information as "source|description".
  static std::string TakeError() {
    auto e = TakeComErrorInfo();
    return e ? e->source + "|" + e->description : "<none>";
  }
};

}  // namespace

TEST_F(DrvinfoDisplay, ARefusedConnectionReportsTheDriverManagersTextsAsTheComponentsError) {
  Bstr connect("DRIVER={No Such Driver};Database=x");
  Bstr link(DriverInfoReadmeLink(kv::paths::ProgramFolder()));
  EXPECT_EQ(info->Display1(connect.Get(), nullptr, 0, link.Get()), DISP_E_EXCEPTION);
  // The error text, then the tidied state text, trimmed.
  EXPECT_EQ(TakeError(),
            "Drvinfo.ODBCDriverInfo61.1|Can't open lib 'No Such Driver' : file not found\n"
            "State: 01000; Native: 0; Origin: [unixODBC][Driver Manager]");

  // Display (no link) fails alike; the strings stay the caller's.
  EXPECT_EQ(info->Display(connect.Get(), nullptr, 1), DISP_E_EXCEPTION);
  EXPECT_NE(TakeError().find("No Such Driver"), std::string::npos);
  EXPECT_EQ(connect.Utf8(), "DRIVER={No Such Driver};Database=x");

  // Through late binding the error travels in the exception record.
  ComPtr<IDispatch> dispatch;
  ASSERT_EQ(info.As(IID_IDispatch, dispatch), S_OK);
  VARIANT args[4];
  for (auto& a : args) VariantInit(&a);
  args[3].vt = VT_BSTR;
  args[3].bstrVal = connect.Get();
  args[2].vt = VT_NULL;
  args[1].vt = VT_I4;
  args[1].lVal = 0;
  args[0].vt = VT_ERROR;
  args[0].scode = DISP_E_PARAMNOTFOUND;
  DISPPARAMS params{args, nullptr, 4, 0};
  EXCEPINFO excep;
  EXPECT_EQ(dispatch->Invoke(2, GUID_NULL, 0x409, DISPATCH_METHOD, &params, nullptr, &excep, nullptr),
            DISP_E_EXCEPTION);
  EXPECT_EQ(excep.scode, DISP_E_EXCEPTION);
  EXPECT_EQ(Utf8FromBstr(excep.bstrSource), "Drvinfo.ODBCDriverInfo61.1");
  EXPECT_NE(Utf8FromBstr(excep.bstrDescription).find("No Such Driver"), std::string::npos);
  SysFreeString(excep.bstrSource);
  SysFreeString(excep.bstrDescription);
}

TEST_F(DrvinfoDisplay, TheProgramShowsTheFailureWithItsCodeSourceAndDescription) {
  info.Reset();
  try {
    ShowDriverInformation("DSN=KvNoSuchSource", std::nullopt, kv::paths::ProgramFolder());
    FAIL() << "no failure";
  } catch (const CComError& e) {
    EXPECT_EQ(GetComErrorMessage(e),
              "HRESULT: 0x80020009; Error: Exception occurred.\n"
              "Source: Drvinfo.ODBCDriverInfo61.1; Description: Data source name not found and no default driver "
              "specified\nState: IM002; Native: 0; Origin: [unixODBC][Driver Manager]");
  }
  // Nothing holds the component afterwards.
  EXPECT_EQ(LoadedServerCount(), 0u);
}

TEST_F(DrvinfoDisplay, WithoutWindowsAnOpenedConnectionCannotBeShown) {
  // The connection opens (through the cursor library as asked); only the sheet is missing.
  Bstr connect(kvtest::SqliteConnectString(kvtest::MakeTempDir("drvinfo") + "/t.db"));
  EXPECT_EQ(info->Display(connect.Get(), nullptr, 1), DISP_E_EXCEPTION);
  EXPECT_EQ(TakeError(),
            "Drvinfo.ODBCDriverInfo61.1|The driver information sheet cannot be shown without the program's windows.");
}
