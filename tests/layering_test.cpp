// The library's folders are layers: a file includes headers of its own folder or of a
// lower layer, never of a higher one nor of another folder on its own layer, and only
// platform/ includes operating-system headers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lowest first. common holds what several layers need and is no OS call (the wiping of
// secrets, the integer reader of received text). xml lies below net, since the login
// handler reads the XML of its reply; xml includes nothing of net. managers and audio share
// a layer and include nothing of each other. The exported header at the top of the tree
// holds only C declarations and may be included from anywhere.
const std::map<std::string, int> kLayers = {
    {"platform", 0}, {"common", 1}, {"xml", 2},   {"net", 3},
    {"managers", 4}, {"audio", 4},  {"media", 5}, {"center", 6},
};

const char* const kOsHeaders[] = {"unistd.h", "pthread.h", "windows.h", "winsock2.h", "poll.h",  "fcntl.h",
                                  "netdb.h",  "signal.h",  "dlfcn.h",   "spawn.h",    "ifaddrs.h"};

fs::path LibraryRoot() { return fs::path(MC_SOURCE_DIR) / "managercenterlib"; }

int LayerOf(const std::string& folder) {
  auto it = kLayers.find(folder);
  return it == kLayers.end() ? -1 : it->second;
}

struct Include {
  std::string file;
  std::string header;
};

std::vector<Include> IncludesOfLibrary() {
  std::vector<Include> found;
  const std::regex include(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])");
  for (const auto& entry : fs::recursive_directory_iterator(LibraryRoot())) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    std::ifstream in(entry.path());
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
      if (std::regex_search(line, m, include))
        found.push_back({fs::relative(entry.path(), LibraryRoot()).generic_string(), m[1]});
    }
  }
  return found;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

TEST(Layering, EveryLibraryFileLiesInAKnownLayer) {
  for (const Include& inc : IncludesOfLibrary()) {
    const std::string folder = FolderOf(inc.file);
    if (folder.empty()) continue;  // the exported header
    EXPECT_NE(LayerOf(folder), -1) << inc.file;
  }
}

TEST(Layering, IncludesPointOnlyDownOrWithinTheirFolder) {
  int checked = 0;
  for (const Include& inc : IncludesOfLibrary()) {
    const std::string from = FolderOf(inc.file);
    const std::string to = FolderOf(inc.header);
    if (LayerOf(from) < 0 || LayerOf(to) < 0) continue;
    ++checked;
    if (from != to) {
      EXPECT_LT(LayerOf(to), LayerOf(from)) << inc.file << " includes " << inc.header;
    }
  }
  EXPECT_GT(checked, 50);  // the scan found the tree
}

TEST(Layering, OnlyThePlatformLayerIncludesOperatingSystemHeaders) {
  for (const Include& inc : IncludesOfLibrary()) {
    if (FolderOf(inc.file) == "platform") continue;
    const bool system = inc.header.rfind("sys/", 0) == 0 || inc.header.rfind("arpa/", 0) == 0 ||
                        inc.header.rfind("netinet/", 0) == 0;
    EXPECT_FALSE(system) << inc.file << " includes " << inc.header;
    for (const char* os : kOsHeaders) EXPECT_NE(inc.header, os) << inc.file;
  }
}

}  // namespace
