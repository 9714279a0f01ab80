// Detab and entab: the marked files (or the cursor file) rewritten in place with the
// configured tab width; each file first moves to the backup name NAME.$D0-9 or NAME.$E0-9.
#pragma once

enum TabKind : int {
    TAB_DETAB = 1,   // tabs to spaces
    TAB_ENTAB = 2,   // runs of spaces to tabs
};

constexpr int TAB_BACKUP_NAMES = 10;   // digits 0-9

// kind is a TabKind.
void tab_command(int kind);
