#include "VyrIQelTopSelectedVertex.h"

#include "VyrFillDictionary.h"

VYR_DEFINE_INTERFACE(VyrIQelTopSelectedVertex, "{FC2C4FB2-58CD-41F2-8BC7-DA913E065A85}");
