// The project file reader: fills a project record from a ".lum" file of revision 1, 2 or 3.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "project/project.h"

namespace kerno {

// The file the reader opens for a given path: the path itself when it ends in ".lum"
// (any case), otherwise the path with ".lum" appended.
std::string lum_file_name(std::string_view path);

// The bytes of the main settings block that a file of this revision holds (the fields
// behind them keep their defaults); 0 for a revision whose settings the reader does not know.
std::size_t main_settings_bytes(std::uint8_t revision);

// Where the parts of a project file lie, as far as the record does not tell.
struct FileLayout {
    std::uint64_t size = 0;             // the file's length in bytes
    std::uint64_t revision_offset = 0;  // the revision byte, behind the entries (at or past
                                        // the end of a file cut before it)
    // How many bytes the file lacks against the whole layout it names: its entries as their
    // length words say (an entry whose length word is cut off counts that word alone, and
    // each entry behind it two bytes), the revision byte, and the settings blocks of a known
    // revision. 0 for a whole file, for bytes behind the settings and for an unknown
    // revision with nothing behind it. The reader loads such a file all the same (the
    // missing bytes read as zeros); this tells that it did.
    std::uint64_t missing = 0;
    // The part of the layout that the file ends in (an entry, the revision byte, a settings
    // block), as far as the file holds it: where a cut file stops making sense.
    ByteSpan cut;
};

// The sentence that tells a cut file: "the file ends N bytes before its settings end; the
// missing bytes read as zeros".
std::string truncation_message(std::uint64_t missing);

// Parses a whole project file held in memory into out (reset first). Returns false, with
// the reason, when the data is shorter than the sizes its header and revision call for.
// Never allocates more than the data can back. layout, when given, gets where the parts lie.
bool parse_project(const unsigned char* data, std::size_t size, Project& out, std::string* reason = nullptr,
                   FileLayout* layout = nullptr);

// Where the file that p was read from (with this layout) holds a settings field (its slot
// for the file's revision) and the revision byte; p.resources.stored_span tells it for the
// entries. Nothing where the file does not hold it: a field that its revision lacks, every
// setting of an unknown revision, bytes behind the file's end. A slot cut off by the end
// gives the bytes there are.
std::optional<ByteSpan> field_span(const Project& p, const FileLayout& layout, Field f);
std::optional<ByteSpan> revision_span(const FileLayout& layout);

struct LoadResult {
    bool ok = false;
    std::string opened_path;  // the file actually opened (see lum_file_name)
    std::string reason;       // why the file was refused; empty on success
    bool read = false;        // the file's bytes were read (layout.size holds), even if refused
    FileLayout layout;        // revision_offset only on success
};

// A refusal of the file at opened_path, for the reason, before its bytes were read.
inline LoadResult load_refusal(std::string opened_path, std::string reason) {
    LoadResult r;
    r.opened_path = std::move(opened_path);
    r.reason = std::move(reason);
    return r;
}

// Reads the bytes of a project file (UTF-8 path, no ".lum" added) as read_file does, and
// waits out a save under way: a file that reads as cut short or too short and was modified
// within the last 0.3 s (a save that truncates first shows such a file for a moment) is read
// again once it has been quiet that long, until two reads agree. Files that have been quiet
// are read once.
bool read_settled_project(const std::string& file, std::string& bytes, std::string& reason);

// Loads the project file named by path (UTF-8) into a fresh record and hands it over to
// record only on success: a refused file leaves record untouched. The file is opened
// read-only and never created.
LoadResult load_project(std::string_view path, Project& record);
// The same for bytes read elsewhere (standard input); name is what opened_path reports.
LoadResult load_project_bytes(std::string bytes, std::string name, Project& record);

}  // namespace kerno
