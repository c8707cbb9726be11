// Builds project files for tests, benchmarks and the example projects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "project/project.h"

namespace kerno::fixture {

// One resource entry as stored: length word (65535 + 32-bit length for long texts), text.
void append_entry(std::string& out, std::string_view text);

// The project file for a record: header, entries, revision, the revision's share of the
// main block, the console block.
std::string lum_bytes(const Project& p, std::uint8_t revision = 3);

// A record at its defaults, with the given texts set.
Project defaults();
// The smallest useful project: name, package, main program, version; nothing advanced.
Project minimal_project();
// A project using every feature: resources of all kinds, advanced look and feel,
// permissions, encryption, icon, certificate, progress box.
Project full_project();
// A project with n resource entries of about 40 characters, every second one selected.
Project many_resources_project(std::size_t n);

void write_file(const std::string& path, const std::string& bytes);
std::string read_file_or_empty(const std::string& path);

}  // namespace kerno::fixture
