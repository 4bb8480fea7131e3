#include "Corvane/Store/Reducer/ContentHandlers.h"
