#include "Corvane/Store/Folders/TrackReferences.h"
