// The list on a freshly powered-on drive A:: the program's key definitions loaded, the drive
// rows built, the root of A: current with the *.* mask, the full listing on 25 lines, no
// error and no repaint pending.
#pragma once

void prepare_list_on_drive_a();
