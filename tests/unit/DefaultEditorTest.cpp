/*
 * Checks registering and removing the program as the default editor for SQL files. The test seeds
 * a mimeapps.list, registers, compares the files, then unregisters and compares again; the second
 * half depends on what the first wrote. Files are found through the XDG configuration and data
 * directories.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/DefaultEditor.h"

namespace {
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

TEST(DefaultEditor, RegistersAndRemovesOnlyItsOwnEntries) {
  std::string config = std::getenv("XDG_CONFIG_HOME");
  std::string data = std::getenv("XDG_DATA_HOME");
  std::string mimeApps = config + "/mimeapps.list";
  std::ofstream(mimeApps) << "[Default Applications]\n"
                             "text/plain=editor.desktop\n"
                             "application/sql=other.desktop\n"
                             "\n"
                             "[Added Associations]\n"
                             "application/sql=other.desktop;\n";

  ASSERT_TRUE(kv::SetDefaultEditor(true, "/opt/My Apps/KVODBC61"));
  std::string entry = ReadText(data + "/applications/kvodbc61.desktop");
  EXPECT_NE(entry.find("Exec=\"/opt/My Apps/KVODBC61\" %f\n"), std::string::npos);
  EXPECT_NE(entry.find("MimeType=application/sql;text/x-sql;\n"), std::string::npos);
  // The old application/sql default is replaced, not doubled, and the new lines go in at the end
  // of their section. The entry under Added Associations must survive.
  EXPECT_EQ(ReadText(mimeApps),
            "[Default Applications]\n"
            "text/plain=editor.desktop\n"
            "\n"
            "application/sql=kvodbc61.desktop\n"
            "text/x-sql=kvodbc61.desktop\n"
            "[Added Associations]\n"
            "application/sql=other.desktop;\n");

  ASSERT_TRUE(kv::SetDefaultEditor(false, "/opt/My Apps/KVODBC61"));
  EXPECT_FALSE(std::filesystem::exists(data + "/applications/kvodbc61.desktop"));
  // Removal takes out only the program's own lines; the earlier default, other.desktop, does not
  // come back.
  EXPECT_EQ(ReadText(mimeApps),
            "[Default Applications]\n"
            "text/plain=editor.desktop\n"
            "\n"
            "[Added Associations]\n"
            "application/sql=other.desktop;\n");
}

TEST(DefaultEditor, ExecLineEscapesWhatTheDesktopFormatReserves) {
  EXPECT_EQ(kv::DesktopExecLine("/a/b"), "\"/a/b\" %f");
  // Escaping happens twice: a quote, dollar or backtick gets two backslashes in front, a backslash
  // becomes four, and a percent sign is doubled.
  EXPECT_EQ(kv::DesktopExecLine("/a\"b$c`d\\e%f"), "\"/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e%%f\" %f");
}
