#include "Corvane/Store/Reducer/ClipHandlers.h"
