#include "bandscore/running_groups.h"
