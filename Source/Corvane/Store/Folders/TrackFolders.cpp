#include "Corvane/Store/Folders/TrackFolders.h"
