#include "Corvane/Store/Folders/FolderBuses.h"
