// Writes docs/checks.md from the check's rule table: make_checks_doc FILE ("-" for standard
// output).
#include <cstdio>
#include <string>

#include "export/check_rules.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_checks_doc FILE|-\n");
        return 2;
    }
    const std::string document = kerno::rules_markdown_document();
    const std::string target = argv[1];
    // "-" selects standard output; any other argument is opened in binary mode, so the Markdown's
    // bytes, line ends included, reach the file as they are.
    std::FILE* out = target == "-" ? stdout : std::fopen(argv[1], "wb");
    // Three failures give status 1: the open fails, fewer bytes are written than the document
    // holds, or closing the file (which flushes it) fails; standard output is never closed.
    if (!out || std::fwrite(document.data(), 1, document.size(), out) != document.size() ||
        (out != stdout && std::fclose(out) != 0)) {
        std::fprintf(stderr, "make_checks_doc: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
