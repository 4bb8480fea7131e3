#include "Corvane/Store/Reducer/ContentEditingHandlers.h"
