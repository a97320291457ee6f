#include <gtest/gtest.h>

#include "app/WindowPlacement.h"
#include "common/LogFont.h"
#include "platform/registry/Profile.h"

TEST(WindowPlacementValue, RoundTripsAndRefusesAnythingButTenNumbers) {
  kv::WindowPlacement wp;
  wp.flags = kv::WPF_RESTORETOMAXIMIZED;
  wp.showCmd = kv::SW_SHOWMAXIMIZED;
  wp.left = -1200;  // a place off the current screens is kept as it is
  wp.top = 40;
  wp.right = -200;
  wp.bottom = 840;
  ASSERT_TRUE(kv::WriteWindowPlacement(wp));
  EXPECT_EQ(kv::GetProfileString("Settings", "WindowPos"), "2,3,-1,-1,-1,-1,-1200,40,-200,840");
  kv::WindowPlacement back;
  ASSERT_TRUE(kv::ReadWindowPlacement(back));
  EXPECT_EQ(kv::FormatWindowPlacement(back), kv::FormatWindowPlacement(wp));

  for (const char* bad : {"0,1,-1,-1,-1,-1,10,10,500", "0,1,-1,-1,-1,-1,10,10,500,400,7", "text",
                          "0,1,-1,-1,-1,-1,10,10,500,x", "", "0,1,-1,-1,-1,-1,10,10,500,"}) {
    kv::WindowPlacement untouched;
    untouched.left = 77;
    EXPECT_FALSE(kv::ParseWindowPlacement(bad, untouched)) << bad;
    EXPECT_EQ(untouched.left, 77);
  }
  kv::DeleteProfileEntry("Settings", "WindowPos");
  EXPECT_FALSE(kv::ReadWindowPlacement(back));
}

TEST(LogFontValues, DefaultsTruncationAndBoldAndSize) {
  const std::string section = "Options\\Results\\Grid\\Font";
  kv::LogFont empty;
  int bold = 9, size = 9;
  kv::ReadLogFont(section, empty, true, &bold, &size);
  EXPECT_EQ(empty.charSet, 1);
  EXPECT_EQ(empty.faceName, "System");
  EXPECT_EQ(bold, 0);
  EXPECT_EQ(size, 0);

  kv::LogFont lf;
  lf.height = -13;
  lf.weight = 700;
  lf.italic = 1;
  lf.pitchAndFamily = 0x31;
  lf.charSet = 0;
  lf.faceName = "DejaVu Sans Mono";
  ASSERT_TRUE(kv::WriteLogFont(lf, section, true, 1, 90000));
  EXPECT_EQ(kv::GetProfileInt(section, "Height", 0), -13);
  kv::LogFont back;
  kv::ReadLogFont(section, back, true, &bold, &size);
  EXPECT_EQ(back.weight, 700);
  EXPECT_EQ(back.italic, 1);
  EXPECT_EQ(back.pitchAndFamily, 0x31);
  EXPECT_EQ(back.charSet, 0);
  EXPECT_EQ(back.faceName, "DejaVu Sans Mono");
  EXPECT_EQ(bold, 1);
  EXPECT_EQ(size, 90000);
  EXPECT_EQ(back.height, 0);  // the caller reads "Height" itself

  // A face name of 40 characters reads as its first 31 (characters, not bytes).
  std::string longFace = std::string(20, 'a') + "\xC3\xA9\xC3\xA9" + std::string(18, 'b');
  kv::WriteProfileString(section, "FaceName", longFace);
  kv::ReadLogFont(section, back);
  EXPECT_EQ(back.faceName, std::string(20, 'a') + "\xC3\xA9\xC3\xA9" + std::string(9, 'b'));
}
