/*
 * Sends window placements and fonts through the profile and back, and works out where a stored
 * window opens on given screens. The placement and font tests pair a writer with its reader, and
 * also spell out stored values, so a change made to both sides alike still shows. They share the
 * process's profile: the placement test deletes its entry at the end, and the font test expects
 * its section to hold nothing at the start. FitToWorkArea gets the screens as an argument, so its
 * cases do not depend on the machine's desktop.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/WindowPlacement.h"
#include "common/LogFont.h"
#include "platform/registry/Profile.h"

TEST(WindowPlacementValue, RoundTripsAndRefusesAnythingButTenNumbers) {
  kv::WindowPlacement wp;
  wp.flags = kv::WPF_RESTORETOMAXIMIZED;
  wp.showCmd = kv::SW_SHOWMAXIMIZED;
  wp.left = -1200;  // a place off the current screens is stored as it is; opening brings it on
  wp.top = 40;
  wp.right = -200;
  wp.bottom = 840;
  ASSERT_TRUE(kv::WriteWindowPlacement(wp));
  // The order is flags, show command, two pairs left at their default of -1, then left, top, right
  // and bottom.
  EXPECT_EQ(kv::GetProfileString("Settings", "WindowPos"), "2,3,-1,-1,-1,-1,-1200,40,-200,840");
  kv::WindowPlacement back;
  ASSERT_TRUE(kv::ReadWindowPlacement(back));
  EXPECT_EQ(kv::FormatWindowPlacement(back), kv::FormatWindowPlacement(wp));

  // Nine numbers, eleven, no number, a letter as the tenth, an empty text, and a tenth field with
  // nothing in it.
  for (const char* bad : {"0,1,-1,-1,-1,-1,10,10,500", "0,1,-1,-1,-1,-1,10,10,500,400,7", "text",
                          "0,1,-1,-1,-1,-1,10,10,500,x", "", "0,1,-1,-1,-1,-1,10,10,500,"}) {
    kv::WindowPlacement untouched;
    // The 77 shows that a refused text leaves the caller's placement alone instead of half filled.
    untouched.left = 77;
    EXPECT_FALSE(kv::ParseWindowPlacement(bad, untouched)) << bad;
    EXPECT_EQ(untouched.left, 77);
  }
  kv::DeleteProfileEntry("Settings", "WindowPos");
  EXPECT_FALSE(kv::ReadWindowPlacement(back));
}

// A stored place opens on today's desktop: on the work area it overlaps most (the primary one
// when it overlaps none), at most that area's size and wholly inside it.
TEST(WindowPlacementValue, AStoredPlaceIsBroughtOntoTheWorkArea) {
  using R = kv::ScreenRect;
  // The primary screen has a panel along its top; a second screen stands to its right.
  const std::vector<R> areas = {{0, 30, 1600, 1170}, {1600, 0, 1280, 1024}};
  struct Case {
    const char* what;
    int left, top, right, bottom;
    std::optional<R> opens;
  };
  // For "past the right edge", 1200..1800 by 600..1100 overlaps the first area by 400 x 500 and
  // the second by 200 x 424, so the first wins; at width 600 the left edge moves back to 1600 -
  // 600 = 1000. "The widest numbers" span 4294967295, more than an int holds, so the size has to
  // be computed in a wider type.
  const std::vector<Case> cases = {
      {"inside", 100, 100, 900, 700, R{100, 100, 800, 600}},
      {"wholly off the screens", -5000, -5000, -4000, -4000, R{0, 30, 1000, 1000}},
      {"far larger than a screen", 99999999, 99999999, 199999999, 199999999, R{0, 30, 1600, 1170}},
      {"under the panel", 100, 0, 900, 600, R{100, 30, 800, 600}},
      {"past the right edge", 1200, 600, 1600 + 200, 1100, R{1000, 600, 600, 500}},
      {"wider than its screen", 0, 300, 2000, 800, R{0, 300, 1600, 500}},
      {"on the second screen", 2000, 100, 2600, 500, R{2000, 100, 600, 400}},
      {"mostly on the second screen", 1500, 100, 2500, 500, R{1600, 100, 1000, 400}},
      {"beyond the second screen (a monitor since removed)", 3000, 100, 3800, 700, R{800, 100, 800, 600}},
      {"the widest numbers", -2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647, R{0, 30, 1600, 1170}},
      {"no width", 100, 100, 100, 700, std::nullopt},
      {"right of its right edge", 900, 100, 100, 700, std::nullopt},
  };
  for (const Case& c : cases) {
    kv::WindowPlacement wp;
    wp.left = c.left;
    wp.top = c.top;
    wp.right = c.right;
    wp.bottom = c.bottom;
    EXPECT_EQ(kv::FitToWorkArea(wp, areas, 0), c.opens) << c.what;
  }
  kv::WindowPlacement wp;
  wp.left = 100;
  wp.top = 100;
  wp.right = 900;
  wp.bottom = 700;
  EXPECT_EQ(kv::FitToWorkArea(wp, {}, 0), std::nullopt) << "no screen at all";
}

TEST(LogFontValues, DefaultsTruncationAndBoldAndSize) {
  const std::string section = "Options\\Results\\Grid\\Font";
  kv::LogFont empty;
  // Starting at 9 shows that missing entries set both to 0 rather than leave them as they were.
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
  // Differs from the 1 that a missing entry gives, so reading 0 back proves it was stored.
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
  // 20 + 2 + 9 = 31 characters, but 33 bytes, as each accented letter takes two; a cut at 31 bytes
  // would keep only seven of the b's.
  EXPECT_EQ(back.faceName, std::string(20, 'a') + "\xC3\xA9\xC3\xA9" + std::string(9, 'b'));
}
