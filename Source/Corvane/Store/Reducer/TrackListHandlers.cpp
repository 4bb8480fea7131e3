#include "Corvane/Store/Reducer/TrackListHandlers.h"
