#include "bandscore/run_pool.h"
