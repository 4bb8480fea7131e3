#include "Corvane/Store/Folders/TrackMoves.h"
