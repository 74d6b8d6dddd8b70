#include "bandscore/command_words.h"
