#include "game/match/fielding/FieldManager.h"
