#pragma once

#include "Corvane/Store/Actions/FolderActions.h"
#include "Corvane/Store/Actions/TrackActions.h"

namespace CorvaneStore::Handlers
{
} // namespace CorvaneStore::Handlers
