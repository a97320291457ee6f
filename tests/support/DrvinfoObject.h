#pragma once
// A test with one driver-information object: the component beside the test program,
// registered in the test's classes store and created through the runtime.
#include <gtest/gtest.h>

#include "common/ComServer.h"
#include "common/DrvinfoLib.h"
#include "platform/com/ComPtr.h"

namespace kvtest {

class DrvinfoObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterComServer(kDrvinfoVersionIndependentProgId, kDrvinfoServerFile));
    ASSERT_EQ(kv::com::CoCreateInstance(CLSID_ODBCDriverInfo61, nullptr, kv::com::CLSCTX_INPROC_SERVER,
                                        IID_IODBCDriverInfo61, info.OutVoid()),
              kv::com::S_OK);
  }
  void TearDown() override {
    info.Reset();
    kv::com::CoFreeUnusedLibraries();
    kv::com::SetErrorInfo(0, nullptr);
  }

  kv::com::ComPtr<IODBCDriverInfo61> info;
};

}  // namespace kvtest
