#pragma once
// The driver-information component as its clients see it: its identities, its one class and
// the class's dual interface. The program creates the class through the component runtime
// and never links the component.
#include <cstdint>

#include "platform/com/Com.h"

// The type library, the class, its interface and the component's AppID.
inline constexpr kv::com::GUID LIBID_DrvinfoLib = kv::com::MakeGuid("{D3792368-E0D5-4E96-B17D-04E76D312101}");
inline constexpr kv::com::CLSID CLSID_ODBCDriverInfo61 =
    kv::com::MakeGuid("{20D2D77F-D898-4203-A136-0F9BB2B428B4}");
inline constexpr kv::com::IID IID_IODBCDriverInfo61 = kv::com::MakeGuid("{BADB1714-9977-40B8-987A-9D3E42BBF1AD}");
inline constexpr kv::com::GUID APPID_Drvinfo = kv::com::MakeGuid("{22021D4C-2F2E-41C9-ACE8-E7B13D63039D}");

inline constexpr const char* kDrvinfoProgId = "Drvinfo.ODBCDriverInfo61.1";
inline constexpr const char* kDrvinfoVersionIndependentProgId = "Drvinfo.ODBCDriverInfo61";
// The component's file in the program's folder.
inline constexpr const char* kDrvinfoServerFile = "Drvinfo.so";

// The dual interface of ODBCDriverInfo61; dispatch ids 1 (Display) and 2 (Display1).
//
// Both methods open the component's own connection with the connection string (without
// "ODBC;"; null asks the user for a data source), make the catalog current when one is given,
// show the modal driver-information sheet and return when the user has closed it: S_OK,
// also when the user cancelled a connection dialog; DISP_E_EXCEPTION with the thread's error
// information on failure. The strings stay the caller's.
struct IODBCDriverInfo61 : kv::com::IDispatch {
  virtual kv::com::HRESULT Display(kv::com::BSTR bstrConnectString, kv::com::BSTR bstrInitialCatalog,
                                   std::int32_t bLoadCursorLib) = 0;
  // bstrScalarFuncsLink: the address the Functions page's scalar-functions label opens; null
  // or empty for the built-in one. One that points into the program's readme (its
  // "readme.htm#Scalar_Functions" anchor) also keeps every connection dialog away when a
  // connection string is given.
  virtual kv::com::HRESULT Display1(kv::com::BSTR bstrConnectString, kv::com::BSTR bstrInitialCatalog,
                                    std::int32_t bLoadCursorLib, kv::com::BSTR bstrScalarFuncsLink) = 0;
};
