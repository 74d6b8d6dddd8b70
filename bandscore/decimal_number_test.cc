#include "bandscore/decimal_number.h"
