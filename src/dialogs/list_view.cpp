// The connection of the dialogs to the list under them.
#include "dialogs/list_view.h"

ListView list_view = {};
