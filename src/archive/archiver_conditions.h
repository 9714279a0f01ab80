// The "Archiver Condition Change" dialog (^A).
#pragma once

constexpr int CONDITIONS_BOX_WIDTH = 35;
constexpr int CONDITIONS_BOX_HEIGHT = 9;

// Edits restore_by_maj, high_speed_pkzip, lha_header_level and ish_volume_size in a box;
// RETURN stores them and applies them to the templates, ESC leaves everything as it was.
void archiver_conditions_menu();
