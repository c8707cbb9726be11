// show's and diff's outputs, in their text and JSON forms, written into a sink as they go.
#pragma once

#include <vector>

#include "export/project_diff.h"
#include "project/project.h"
#include "project/sink.h"
#include "project/text.h"

namespace kerno {

// Every field; a secret field (the certificate password) as hidden_value gives it unless
// show_secrets.
void show_text(Sink& out, const Project& project, const AnsiDecoder& decoder, bool show_secrets);
void show_json(Sink& out, const Project& project, const AnsiDecoder& decoder, bool show_secrets);

// The changes as "FIELD: OLD -> NEW" lines (values as show_text shows them), or a JSON list
// of {"field", "old", "new"}.
void write_diff(Sink& out, const std::vector<FieldChange>& changes, bool json);

}  // namespace kerno
