// The connection of the dialogs to the list under them.
#include "dialogs/list_view.h"

#include "dialogs/dialog_state.h"

ListView& list_view = dialog_state.list_view;
