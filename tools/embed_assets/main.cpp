// zorvik-embed-assets <dist folder> <output .cpp>
//
// Turns the front end's build output into a C++ source: each file Brotli-compressed, keyed by
// its path below the folder ("/index.html", "/assets/..."), placed by a perfect hash, with its
// media type. Every stream is decoded again and every key looked up before anything is
// written, so a table that compiles is a table that serves. The output is rewritten only when
// its text changes, which keeps rebuilds of the library to real changes.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "embed_assets/source_writer.hpp"
#include "embed_assets/table_builder.hpp"

namespace fs = std::filesystem;
using namespace zorvik::embed_assets;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("cannot read " + path.string());
  std::ostringstream content;
  content << in.rdbuf();
  return std::move(content).str();
}

std::vector<SourceFile> collect(const fs::path& root) {
  std::vector<SourceFile> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file())
      continue;
    std::string key = "/" + entry.path().lexically_relative(root).generic_string();
    files.push_back(SourceFile{std::move(key), read_file(entry.path())});
  }
  return files;
}

void write_if_changed(const fs::path& output, const std::string& text) {
  std::error_code error;
  if (fs::exists(output, error) && read_file(output) == text)
    return;
  fs::create_directories(output.parent_path());
  const fs::path temporary = output.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush())
      throw std::runtime_error("cannot write " + temporary.string());
  }
  fs::rename(temporary, output);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <dist folder> <output .cpp>\n", argv[0]);
    return 2;
  }
  try {
    const fs::path root = argv[1];
    if (!fs::is_directory(root))
      throw std::runtime_error(root.string() + " is not a folder");
    std::vector<SourceFile> files = collect(root);
    const Table table = build_table(std::move(files));
    write_if_changed(argv[2], write_source(table));
    std::printf("embedded %zu files from %s\n", table.entries.size(), root.string().c_str());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zorvik-embed-assets: %s\n", error.what());
    return 1;
  }
}
