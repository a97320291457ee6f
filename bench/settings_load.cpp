// Reading a settings file whose one key holds many values, value by value as the program's
// start reads a section: the times for 2,000 and 20,000 values should grow ten-fold, not a
// hundred-fold.
#include <cstdio>
#include <string>

#include "BenchSupport.h"
#include "platform/fs/AtomicFile.h"
#include "platform/registry/RegistryStore.h"

int main() {
  const std::string folder = bench::MakeBenchFolder();
  if (folder.empty()) return 1;
  std::printf("settings key of N values: load, then read every value by name\n");
  for (int n : {2000, 20000}) {
    std::string text = "; Korvane settings store (UTF-8)\n\n[Software\\Marlowen\\Many]\n";
    for (int i = 0; i < n; ++i)
      text += "\"Server_" + std::to_string(i) + "\"=\"/srv/folder/" + std::to_string(i) + "\"\n";
    const std::string file = folder + "/user" + std::to_string(n) + ".reg";
    kv::fs::WriteFileAtomically(file, text, 0600);
    const auto start = bench::Clock::now();
    kv::reg::RegistryStore store(file);
    const auto names = store.ValueNames("Software\\Marlowen\\Many");
    size_t bytes = 0;
    for (const std::string& name : names)
      if (auto v = store.GetValue("Software\\Marlowen\\Many", name)) bytes += v->text.size();
    std::printf("%7d values  %9.1f ms  (%zu bytes read)\n", n, bench::Seconds(start) * 1000.0, bytes);
  }
  return 0;
}
