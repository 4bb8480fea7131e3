#include "Corvane/Store/Reducer/FolderHandlers.h"
