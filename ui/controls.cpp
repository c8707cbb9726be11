// Resolves the control table into the 57 controls of the main window, in creation order.
#include "ui/controls.h"

#include <utility>

#include "project/project.h"
#include "project/value_lists.h"

namespace kerno {
namespace {

// The kinds are listed in enum order so kind_info can index them.
constexpr bool kinds_in_order() {
    // With the static_assert below, a moved entry in control_kinds fails the build rather than
    // letting kind_info give a control another kind's class and style.
    for (std::size_t i = 0; i < control_kinds.size(); ++i)
        if (static_cast<std::size_t>(control_kinds[i].kind) != i) return false;
    return true;
}
static_assert(kinds_in_order());
// The 36 table rows plus the permission boxes must make CONTROL_COUNT, the count
// main_window_controls reserves.
static_assert(fixed_controls.size() + PERMISSION_COUNT == CONTROL_COUNT);

// The caption comes apart from the row so a permission box can take a made one; tab_stop follows
// the kind's style, and disabled stays a flag, not a style bit.
ControlSpec spec_of(const ControlRow& row, std::string caption) {
    const KindInfo& kind = kind_info(row.kind);
    return ControlSpec{row.id,          row.kind,       kind.class_name, kind.style,
                       kind.ex_style,   std::move(caption), row.x,       row.y,
                       row.w,           row.h,          row.text_colour, row.back_colour,
                       row.bold(),      row.disabled(), (kind.style & STYLE_TABSTOP) != 0};
}

}  // namespace

std::string main_window_title() { return std::string(PRODUCT_NAME) + " " + std::string(APP_VERSION); }

PixelRect permission_rect(int i) {
    // Boxes run down the columns: i / 7 picks the column, i % 7 the row. For i = 9: x 147, w 105,
    // y = 289 + 14 * 2 = 317.
    const PermissionColumn& column = permission_columns[static_cast<std::size_t>(i / PERMISSION_ROWS)];
    return {column.x, PERMISSION_TOP + PERMISSION_PITCH * (i % PERMISSION_ROWS), column.w, PERMISSION_BOX_HEIGHT};
}

ControlSpec permission_box(std::span<const std::string> permission_names, int i) {
    const PixelRect r = permission_rect(i);
    const ControlRow row{IDC_PERMISSION_FIRST + i, ControlKind::check_box, "", r.x, r.y, r.w, r.h};
    return spec_of(row, permission_caption(permission_names, i));
}

std::optional<PixelRect> control_rect(int id) {
    if (const ControlRow* row = find_fixed_control(id)) return PixelRect{row->x, row->y, row->w, row->h};
    if (id >= IDC_PERMISSION_FIRST && id < IDC_PERMISSION_FIRST + PERMISSION_COUNT)
        return permission_rect(id - IDC_PERMISSION_FIRST);
    return std::nullopt;
}

int list_box_height(const ControlRow& row, int dpi) {
    int bottom = row.y + row.h;
    for (const ControlRow& other : fixed_controls)
        if (other.y > row.y && other.y < bottom && other.x < row.x + row.w && row.x < other.x + other.w)
            bottom = other.y;
    // Edges are scaled, not the height. The resource list (94 to 280) is cut to 274 by the
    // Permissions group, which overlaps it sideways; at 144 DPI that gives 411 - 141 = 270.
    return scale_to_dpi(bottom, dpi) - scale_to_dpi(row.y, dpi);
}

std::vector<ControlSpec> main_window_controls(std::span<const std::string> permission_names) {
    std::vector<ControlSpec> controls;
    controls.reserve(CONTROL_COUNT);
    for (const ControlRow& row : fixed_controls) {
        controls.push_back(spec_of(row, std::string(row.caption)));
        // Boxes go right after their group box, so they follow it in creation and tab order.
        if (row.id == IDC_PERMISSIONS_FRAME)
            for (int i = 0; i < PERMISSION_COUNT; ++i) controls.push_back(permission_box(permission_names, i));
    }
    return controls;
}

const ControlRow* find_fixed_control(int id) {
    for (const ControlRow& row : fixed_controls)
        if (row.id == id) return &row;
    return nullptr;
}

}  // namespace kerno
