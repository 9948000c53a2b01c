// The packed keys are inline; this unit anchors the library.
#include "game/presentation/PackedCellKey.h"
