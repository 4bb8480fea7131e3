#include "Corvane/Store/Reducer/BeatsHandlers.h"
