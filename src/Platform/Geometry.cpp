#include "Platform/Geometry.h"
