// The keyed tables are templates; this unit anchors the library.
#include "game/data/userdata/KeyedTable.h"
